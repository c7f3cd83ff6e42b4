#include "installer/win/single_instance.h"

#include <windows.h>

bool FirstLangmend(const char* windowClass, const char* title) {
  // Held until the process ends. "Local\": one per logon session, so that
  // another user's Langmend does not count.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "Local\\VelmoraSagaLangmend");
  if (!mutex || GetLastError() != ERROR_ALREADY_EXISTS) return true;
  CloseHandle(mutex);
  // The first one may still be creating its window.
  for (int attempt = 0; attempt < 20; ++attempt) {
    HWND first = FindWindowA(windowClass, title);
    if (first) {
      if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
      SetForegroundWindow(first);
      break;
    }
    Sleep(100);
  }
  return false;
}
