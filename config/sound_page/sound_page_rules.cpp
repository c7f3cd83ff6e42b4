/*
 * Translates between the settings record and a plain copy of the sound page's controls. Filling
 * derives selections and checks from the record, while reading rebuilds the options, GUIDs and
 * port index from the controls. In both directions the chosen MIDI port decides whether reverb and
 * chorus count.
 */
#include "config/sound_page/sound_page_rules.h"

#include "config/Sound/dx_sound/sound_driver_list.h"
#include "config/music/dx_music/sound_choices.h"

// The unsigned index makes a negative stored port number huge, so it falls back to 0, as index 5
// does in a list of 3. An empty list gives -1.
int32_t ListSelection(uint32_t index, int32_t count) {
  if (count <= 0) return -1;
  return index < (uint32_t)count ? (int32_t)index : 0;
}

void FillSoundControls(SettingsRecord &s, SoundPageControls &c) {
  c.driverSelection =
      ListSelection(SndDriverIndex(s.soundOptions), s.soundDriverCount);
  c.reverseChecked = (s.soundOptions & SND_REVERSE_SPEAKERS) != 0;
  c.eaxChecked = (s.soundOptions & SND_USE_EAX) != 0;
  c.portSelection = ListSelection((uint32_t)s.midiPortIndex, s.midiPortCount);
  const MidiPortEntry &port = MidiPortAt(s, s.midiPortIndex);
  if (!port.supportsDls) s.midiOptions &= ~(MIDI_XG_DATA | MIDI_PREFERRED_PORT);
  c.reverbEnabled = port.supportsReverb != 0;
  if (c.reverbEnabled) c.reverbChecked = (s.midiOptions & MIDI_REVERB) != 0;
  c.chorusEnabled = port.supportsChorus != 0;
  if (c.chorusEnabled) c.chorusChecked = (s.midiOptions & MIDI_CHORUS) != 0;
}

void ReadSoundControls(const SoundPageControls &c, SettingsRecord &s) {
  // Both option words start empty, so a cleared box loses its flag.
  s.soundOptions = 0;
  s.midiOptions = 0;
  const int32_t driver = c.driverSelection < 0 ? 0 : c.driverSelection;
  s.soundOptions = SetSndDriverIndex(s.soundOptions, (uint32_t)driver);
  s.soundGuid = SoundDriverGuid(
      SoundDriverAt(s.soundDrivers, s.soundDriverCount, (uint32_t)driver));
  if (c.reverseChecked) s.soundOptions |= SND_REVERSE_SPEAKERS;
  if (c.eaxChecked) s.soundOptions |= SND_USE_EAX;
  s.midiPortIndex = c.portSelection < 0 ? 0 : c.portSelection;
  const MidiPortEntry &port = MidiPortAt(s, s.midiPortIndex);
  s.midiGuid = port.portGuid;
  if (IsPreferredSynthPort(s.midiGuid)) s.midiOptions |= MIDI_PREFERRED_PORT;
  // A disabled box may still be checked, so the port's support is tested as well.
  if (c.reverbChecked && port.supportsReverb) s.midiOptions |= MIDI_REVERB;
  if (c.chorusChecked && port.supportsChorus) s.midiOptions |= MIDI_CHORUS;
}
