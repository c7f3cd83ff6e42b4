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
  // Zero-terminated UTF-8, from the port's UTF-16 description of at most
  // 127 units (three bytes each at most), so nothing is lost on the way to
  // the screen.
  char name[3 * 128];
};
