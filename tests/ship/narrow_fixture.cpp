// An executable that hands Windows narrow text, for the narrow-text audit's
// own test: a narrow main (the C runtime's narrow command line), a narrow
// file open of each kind, a narrow command, and GetProcAddress, which the
// audit allows.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  HANDLE file = CreateFileA(argv[0], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  FILE *stream = fopen(argv[0], "rb");
  if (stream) fclose(stream);
  FARPROC proc = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "Sleep");
  if (argc > 5) return system(argv[1]);
  return (file == INVALID_HANDLE_VALUE) + (proc == nullptr);
}
