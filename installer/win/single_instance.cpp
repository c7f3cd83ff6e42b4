#include "installer/win/single_instance.h"

#include <windows.h>

#include "installer/patch/win/win_text.h"

bool FirstLangmend(const char* windowClass, const char* title) {
  // Held until the process ends. "Local\": one per logon session, so that
  // another user's Langmend does not count.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\VelmoraSagaLangmend");
  if (!mutex || GetLastError() != ERROR_ALREADY_EXISTS) return true;
  CloseHandle(mutex);
  const std::wstring wantedClass = widen(windowClass);
  const std::wstring wantedTitle = widen(title);
  // The first one may still be creating its window.
  for (int attempt = 0; attempt < 20; ++attempt) {
    HWND first = FindWindowW(wantedClass.c_str(), wantedTitle.c_str());
    if (first) {
      if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
      SetForegroundWindow(first);
      break;
    }
    Sleep(100);
  }
  return false;
}
