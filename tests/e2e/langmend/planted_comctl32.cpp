// planted_comctl32.dll: what a stranger's site could drop beside the
// installer as comctl32.dll. Loaded into a process, it leaves
// planted.marker beside itself; it exports what a program importing the
// common controls by name asks for, so that such a program starts with it.
#include <windows.h>

extern "C" __declspec(dllexport) void WINAPI InitCommonControls() {}
extern "C" __declspec(dllexport) BOOL WINAPI InitCommonControlsEx(const void*) { return TRUE; }

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
  DWORD cut = 0;
  for (DWORD i = 0; i < n; ++i)
    if (path[i] == '\\') cut = i + 1;
  lstrcpyA(path + cut, "planted.marker");
  HANDLE marker = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  return TRUE;
}
