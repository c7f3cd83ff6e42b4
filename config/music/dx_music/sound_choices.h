// The stored sound and music choices: checks and defaults over the settings
// record. The EAX answer comes from the caller, who asks the driver.
#pragma once

#include "config/shell/guid.h"
#include "config/shell/settings_record.h"

// {84EBA200-4361-11D3-A28E-008029E7F1B5}: the synthesizer port the
// defaults prefer.
extern const GUID PreferredSynthGuid;

bool IsPreferredSynthPort(const GUID &guid);

// The port entry at index, or an empty entry (no abilities, zero GUID) when
// the index lies outside the table.
const MidiPortEntry &MidiPortAt(const SettingsRecord &s, int32_t index);

// True when the stored MIDI and EAX choices can stay; corrects the options
// that the present devices cannot use.
bool CheckSavedSound(SettingsRecord &s, bool eaxSupported);
// Chooses the port (the preferred one when present) and its options.
void ApplyDefaultSound(SettingsRecord &s, bool eaxSupported);
