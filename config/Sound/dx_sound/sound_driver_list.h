// The sound drivers that DirectSound listed at start. Plain data, so that
// the page and summary rules can use it without windows.h.
#pragma once

#include <stdint.h>

#include "config/shell/guid.h"

enum { MAX_SOUND_DRIVERS = 20 };

struct SoundDriverEntry {
  GUID *guid;          // own copy; null for the primary sound driver
  char *description;   // own copy; shown in the lists
  char *module;        // own copy
};

struct SoundDriverList {
  SoundDriverEntry entries[MAX_SOUND_DRIVERS];
  int32_t count;
};

// The entry at index, or null when the list has no such entry (a stored
// index may outlive the card it named).
inline const SoundDriverEntry *SoundDriverAt(const SoundDriverList *list,
                                             int32_t count, uint32_t index) {
  if (!list || index >= (uint32_t)count || index >= MAX_SOUND_DRIVERS)
    return nullptr;
  return &list->entries[index];
}

// The GUID that SoundGUID stores for a driver: 16 zero bytes when the
// driver has none.
inline GUID SoundDriverGuid(const SoundDriverEntry *entry) {
  GUID g = {};
  if (entry && entry->guid) g = *entry->guid;
  return g;
}
