/*
 * Matches the stored MIDI port against the ports present and withdraws options they cannot serve,
 * or picks a port and options afresh. Both paths set midiPortIndex first and then read the
 * abilities through MidiPortAt, so an empty table acts as a port without abilities.
 */
#include "config/music/dx_music/sound_choices.h"

const GUID PreferredSynthGuid = {
    0x84EBA200, 0x4361, 0x11D3, {0xA2, 0x8E, 0x00, 0x80, 0x29, 0xE7, 0xF1, 0xB5}};

bool IsPreferredSynthPort(const GUID &guid) {
  return GuidEqual(guid, PreferredSynthGuid);
}

const MidiPortEntry &MidiPortAt(const SettingsRecord &s, int32_t index) {
  static const MidiPortEntry none = {};
  if (index < 0 || index >= MAX_MIDI_PORTS) return none;
  return s.midiPorts[index];
}

// The count is clamped to the table: -1 gives 0 and 25 gives 20.
static int32_t PortCount(const SettingsRecord &s) {
  if (s.midiPortCount < 0) return 0;
  return s.midiPortCount < MAX_MIDI_PORTS ? s.midiPortCount : MAX_MIDI_PORTS;
}

bool CheckSavedSound(SettingsRecord &s, bool eaxSupported) {
  bool keep = false;
  s.midiPortIndex = 0;
  for (int32_t i = 0; i < PortCount(s); i++) {
    if (GuidEqual(s.midiPorts[i].portGuid, s.midiGuid)) {
      s.midiPortIndex = i;
      keep = true;
      break;
    }
  }
  // Without a match this tests port 0. Both flags go together, so 0x00100011 becomes 0x1, and the
  // answer is false even if the port was found.
  if (!MidiPortAt(s, s.midiPortIndex).supportsDls &&
      (s.midiOptions & MIDI_XG_DATA)) {
    s.midiOptions &= ~(MIDI_XG_DATA | MIDI_PREFERRED_PORT);
    keep = false;
  }
  if (!eaxSupported && (s.soundOptions & SND_USE_EAX)) {
    s.soundOptions &= ~SND_USE_EAX;
    keep = false;
  }
  return keep;
}

void ApplyDefaultSound(SettingsRecord &s, bool eaxSupported) {
  bool found = false;
  s.midiPortIndex = 0;
  for (int32_t i = 0; i < PortCount(s); i++) {
    if (IsPreferredSynthPort(s.midiPorts[i].portGuid)) {
      s.midiPortIndex = i;
      found = true;
      break;
    }
  }
  const MidiPortEntry &port = MidiPortAt(s, s.midiPortIndex);
  s.midiOptions = 0;
  s.midiGuid = port.portGuid;
  if (port.supportsReverb) s.midiOptions |= MIDI_REVERB;
  if (port.supportsChorus) s.midiOptions |= MIDI_CHORUS;
  if (found && port.supportsDls)
    s.midiOptions |= MIDI_PREFERRED_PORT | MIDI_XG_DATA;
  // Other sound options survive, whereas midiOptions was rebuilt from 0.
  if (eaxSupported) s.soundOptions |= SND_USE_EAX;
}
