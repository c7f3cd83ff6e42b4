// What lmhook.dll, inside the observed program, records for lmtool: each
// change of a child window's text, enabled state or visibility, each
// top-level window shown, and each timer tick of the window that lmtool
// names, in a shared memory section that lmtool creates. The program never waits for lmtool.
#pragma once

#include <windows.h>

constexpr char kLmChangesName[] = "LmToolChanges";
constexpr LONG kLmChangesMax = 2048;

enum LmKind {
  kLmChange = 0,  // control "id" of "top" changed
  kLmTick = 1,    // "top" took a tick of its timer "id"
  kLmShown = 2,   // the top-level window "top" was shown
};

struct LmChange {
  DWORD tick;  // GetTickCount() in the program when the change was made
  int kind;    // LmKind
  int id;
  int enabled;
  int visible;
  char top[128];   // title of the control's top-level window
  char text[256];  // the control's text, in the program's ANSI code page
  volatile LONG ready;  // set last, once the record is whole
};

struct LmChanges {
  char timersOf[128];   // title of the window whose timer ticks are recorded
  volatile LONG count;  // records claimed so far (may pass kLmChangesMax)
  LmChange items[kLmChangesMax];
};
