// An executable that Windows XP cannot load, for the import audit's own
// test: it imports a Vista function and a DLL that is not one of Windows'
// own system DLLs the programs may use.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include <windows.h>
#include <winver.h>

int main() {
  DWORD handle = 0;
  return static_cast<int>(GetTickCount64() & 1) +
         static_cast<int>(GetFileVersionInfoSizeA("x", &handle));
}
