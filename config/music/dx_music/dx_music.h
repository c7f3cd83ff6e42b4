// dx_music: the DirectMusic software synthesizer ports, and the checks and
// defaults of the stored sound and music choices.
#pragma once

#include <windows.h>
#include <dmusicc.h>

#include "config/music/dx_music/midi_port_entry.h"
#include "config/music/dx_music/sound_choices.h"
#include "config/shell/settings_record.h"

enum { MAX_PORT_CAPS = 16 };  // ports read from DirectMusic

int EnumerateDirectMusicPorts();
void FreePortCapabilities();
DMUS_PORTCAPS *GetPortCapabilities(int index);
GUID GetPortGuid(int index);
int EnumerateMidiPorts(MidiPortEntry *midiPorts);
// IsPreferredSynthPort and PreferredSynthGuid: sound_choices.h.

// True when the stored MIDI and EAX choices can stay as they are.
bool ValidateSavedSound(SettingsRecord &settings);
void ChooseDefaultSound(SettingsRecord &settings);

// Replaceable creation of the DirectMusic object; tests put fakes here.
typedef HRESULT (*DirectMusicCreateFunc)(IDirectMusic **music);
extern DirectMusicCreateFunc DirectMusicCreateFn;
