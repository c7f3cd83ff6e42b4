// What the sound page's controls show and what they mean for the settings,
// apart from the window calls.
#pragma once

#include <stdint.h>

#include "config/shell/settings_record.h"

// The state of the page's controls that the settings depend on.
struct SoundPageControls {
  int32_t driverSelection;  // -1: nothing selected
  bool reverseChecked;      // "Głośniki odwrotnie"
  bool eaxChecked;          // "EAX"
  int32_t portSelection;    // -1: nothing selected
  bool reverbEnabled;       // "Echo"
  bool reverbChecked;
  bool chorusEnabled;       // "Chór"
  bool chorusChecked;
};

// The list position that shows a stored index: the index itself when the
// list has such an entry, otherwise the first entry.
int32_t ListSelection(uint32_t index, int32_t count);

// Sets the controls from the settings. Clears MIDI_XG_DATA and
// MIDI_PREFERRED_PORT when the chosen port lacks DLS. A box that its port
// cannot use is disabled and keeps its check state.
void FillSoundControls(SettingsRecord &s, SoundPageControls &c);

// Rebuilds SoundOptions, SoundGUID, MidiOptions, MIDIGUID and midiPortIndex
// from the controls.
void ReadSoundControls(const SoundPageControls &c, SettingsRecord &s);
