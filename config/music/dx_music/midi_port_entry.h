// One DirectMusic software synthesizer port as the sound settings see it.
#pragma once

#include <stdint.h>

#include "config/shell/guid.h"

struct _DMUS_PORTCAPS;  // DMUS_PORTCAPS of dmusicc.h

struct MidiPortEntry {
  uint8_t supportsDls;     // DMUS_PC_DLS
  uint8_t supportsReverb;  // DMUS_EFFECT_REVERB
  uint8_t supportsChorus;  // DMUS_EFFECT_CHORUS
  GUID portGuid;
  struct _DMUS_PORTCAPS *caps;  // valid until FreePortCapabilities
  char name[128];               // zero-terminated, ANSI code page
};
