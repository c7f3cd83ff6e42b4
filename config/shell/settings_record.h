// The one in-memory record of device lists and the six settings values.
// Every page edits it directly; the settings store moves the six values to
// and from the game's registry key.
#pragma once

#include <stdint.h>

#include "config/music/dx_music/midi_port_entry.h"
#include "config/shell/guid.h"

struct DisplayDriverList;  // config/graphics/display_drivers.h
struct SoundDriverList;    // config/Sound/dx_sound/dx_snd.h

enum { MAX_MIDI_PORTS = 20 };

struct SettingsRecord {
  int32_t driverCount;
  DisplayDriverList *drivers;
  GUID graphicsGuid;
  uint32_t graphics;  // GFX_ bit field
  int32_t soundDriverCount;
  SoundDriverList *soundDrivers;
  GUID soundGuid;
  uint32_t soundOptions;  // SND_ bit field
  int32_t midiPortCount;
  int32_t midiPortIndex;
  MidiPortEntry midiPorts[MAX_MIDI_PORTS];
  GUID midiGuid;  // all zero: the game was never configured
  uint32_t midiOptions;  // MIDI_ bit field
};

extern SettingsRecord settings;

// Graphics: option flags in the low bits, indices in the top bits.
enum : uint32_t {
  GFX_MOVIE_HIGH = 0x1,
  GFX_NO_WORLD_FOG = 0x2,
  GFX_NO_WORLD_COLOR_ANIM = 0x4,
  GFX_NO_WORLD_TEXTURE_ANIM = 0x8,
  GFX_NO_FIELD_BILINEAR = 0x10,
  GFX_HIGH_RES_FONT = 0x20,
  GFX_SCREEN_MODE = 0x00F00000u,
  GFX_DRIVER_INDEX = 0x0F000000u,
  GFX_RENDERER = 0xF0000000u,
};
enum {
  GFX_SCREEN_MODE_SHIFT = 20,
  GFX_DRIVER_INDEX_SHIFT = 24,
  GFX_RENDERER_SHIFT = 28,
};
enum { GFX_SCREEN_QUARTER = 0, GFX_SCREEN_FULL = 1 };
enum { RENDERER_SOFTWARE = 0, RENDERER_HARDWARE = 1 };

// SoundOptions.
enum : uint32_t {
  SND_USE_EAX = 0x4,
  SND_REVERSE_SPEAKERS = 0x00100000u,
  SND_DRIVER_INDEX = 0xFF000000u,
};
enum { SND_DRIVER_INDEX_SHIFT = 24 };

// MidiOptions.
enum : uint32_t {
  MIDI_REVERB = 0x1,
  MIDI_CHORUS = 0x2,
  MIDI_PREFERRED_PORT = 0x10,
  MIDI_XG_DATA = 0x00100000u,
};

// Field access of the packed values.
inline uint32_t GetField(uint32_t value, uint32_t mask, int shift) {
  return (value & mask) >> shift;
}
inline uint32_t WithField(uint32_t value, uint32_t mask, int shift,
                          uint32_t field) {
  return (value & ~mask) | ((field << shift) & mask);
}

inline uint32_t GfxScreenMode(uint32_t g) {
  return GetField(g, GFX_SCREEN_MODE, GFX_SCREEN_MODE_SHIFT);
}
inline uint32_t GfxDriverIndex(uint32_t g) {
  return GetField(g, GFX_DRIVER_INDEX, GFX_DRIVER_INDEX_SHIFT);
}
inline uint32_t GfxRenderer(uint32_t g) {
  return GetField(g, GFX_RENDERER, GFX_RENDERER_SHIFT);
}
inline uint32_t SetGfxScreenMode(uint32_t g, uint32_t mode) {
  return WithField(g, GFX_SCREEN_MODE, GFX_SCREEN_MODE_SHIFT, mode);
}
inline uint32_t SetGfxDriverIndex(uint32_t g, uint32_t index) {
  return WithField(g, GFX_DRIVER_INDEX, GFX_DRIVER_INDEX_SHIFT, index);
}
inline uint32_t SetGfxRenderer(uint32_t g, uint32_t renderer) {
  return WithField(g, GFX_RENDERER, GFX_RENDERER_SHIFT, renderer);
}
inline uint32_t SndDriverIndex(uint32_t s) {
  return GetField(s, SND_DRIVER_INDEX, SND_DRIVER_INDEX_SHIFT);
}
inline uint32_t SetSndDriverIndex(uint32_t s, uint32_t index) {
  return WithField(s, SND_DRIVER_INDEX, SND_DRIVER_INDEX_SHIFT, index);
}

// True when all 16 bytes are zero (a missing GUID).
inline bool IsGuidZero(const GUID &guid) {
  if (guid.Data1 != 0 || guid.Data2 != 0 || guid.Data3 != 0) return false;
  for (int i = 0; i < 8; ++i)
    if (guid.Data4[i] != 0) return false;
  return true;
}
