// What lmhook.dll, inside the observed program, sends lmtool's window for a
// control's change (WM_COPYDATA, tag kLmChangeTag).
#pragma once

#include <windows.h>

constexpr char kLmWatchClass[] = "LmToolWatch";
constexpr ULONG_PTR kLmChangeTag = 0x4c6d4368;  // "LmCh"

struct LmChange {
  DWORD tick;  // GetTickCount() in the program when the change was made
  int id;
  int enabled;
  int visible;
  char top[256];   // title of the control's top-level window
  char text[512];  // the control's text, in the program's ANSI code page
};
