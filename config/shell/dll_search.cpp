/*
 * Looks up two kernel32 functions at run time and uses the older one when the newer is absent or
 * its call fails.
 */
#include "config/shell/dll_search.h"

#include <windows.h>

void RestrictDllSearch() {
  const DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
  typedef BOOL(WINAPI * SetDefaultDirectories)(DWORD);
  typedef BOOL(WINAPI * SetDirectory)(LPCWSTR);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  SetDefaultDirectories setDefault = reinterpret_cast<SetDefaultDirectories>(
      reinterpret_cast<void *>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (!setDefault || !setDefault(kSearchSystem32)) {
    SetDirectory setDirectory = reinterpret_cast<SetDirectory>(
        reinterpret_cast<void *>(GetProcAddress(kernel, "SetDllDirectoryW")));
    if (setDirectory) setDirectory(L"");
  }
  // wWinMain reads GetLastError soon afterwards, so the code of a failed lookup is cleared.
  SetLastError(NO_ERROR);
}
