// GUID for code that must also build without windows.h: the Windows tree
// takes the platform's definition, the native tree the same layout.
#pragma once

#include <stdint.h>
#include <string.h>

#if defined(_WIN32)
#include <guiddef.h>
#else
#ifndef GUID_DEFINED
#define GUID_DEFINED
typedef struct _GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} GUID;
#endif
#endif

static_assert(sizeof(GUID) == 16, "a GUID is 16 bytes");

// GUIDs are compared byte by byte.
inline bool GuidEqual(const GUID &a, const GUID &b) {
  return memcmp(&a, &b, sizeof(GUID)) == 0;
}
