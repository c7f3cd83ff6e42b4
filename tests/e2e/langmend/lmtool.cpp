// lmtool.exe: small helpers of Langmend's end-to-end tests, run in the test's
// Wine prefix beside the driver.
//
//   lmtool watch TITLE ID SECONDS
//       Polls the control ID of the top-level window TITLE every 10 ms and
//       prints a line "ms<TAB>enabled<TAB>hex" at the start and whenever its
//       text or enabled state changes (hex: the text's bytes, code page
//       1250). Ends after SECONDS, or 2 s after the control was enabled.
//   lmtool shows TITLE ID SECONDS
//       Polls the control ID of the top-level window TITLE every 10 ms for
//       SECONDS and prints a line "ms<TAB>visible" at the start and whenever
//       it is shown or hidden.
//   lmtool hold FILE SECONDS
//       Keeps FILE open for reading, with others allowed only to read it,
//       for SECONDS; prints "held" once it is open.
//   lmtool close TITLE
//       Closes the top-level window TITLE as its title bar's close button
//       does (WM_CLOSE).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/harness/hex_bytes.h"

namespace {

HWND FindControl(const char* title, int id, DWORD start, DWORD limit) {
  HWND control = nullptr;
  while (!control && GetTickCount() - start < limit) {
    HWND top = FindWindowA(nullptr, title);
    if (top) control = GetDlgItem(top, id);
    if (!control) Sleep(10);
  }
  if (!control) fprintf(stderr, "lmtool: no control %d in \"%s\"\n", id, title);
  return control;
}

int Watch(const char* title, int id, int seconds) {
  const DWORD start = GetTickCount();
  const DWORD limit = static_cast<DWORD>(seconds) * 1000;
  HWND control = FindControl(title, id, start, limit);
  if (!control) return 1;
  std::string last;
  int lastEnabled = -1;
  DWORD enabledAt = 0;
  while (GetTickCount() - start < limit && IsWindow(control)) {
    char text[512] = "";
    GetWindowTextA(control, text, sizeof text);
    const int enabled = IsWindowEnabled(control) ? 1 : 0;
    if (text != last || enabled != lastEnabled) {
      last = text;
      lastEnabled = enabled;
      printf("%lu\t%d\t%s\n", static_cast<unsigned long>(GetTickCount() - start), enabled,
             HexBytes(last).c_str());
      fflush(stdout);
      if (enabled && !enabledAt) enabledAt = GetTickCount();
    }
    if (enabledAt && GetTickCount() - enabledAt > 2000) break;
    Sleep(10);
  }
  return 0;
}

int Shows(const char* title, int id, int seconds) {
  const DWORD start = GetTickCount();
  const DWORD limit = static_cast<DWORD>(seconds) * 1000;
  HWND control = FindControl(title, id, start, limit);
  if (!control) return 1;
  int last = -1;
  while (GetTickCount() - start < limit && IsWindow(control)) {
    const int visible = IsWindowVisible(control) ? 1 : 0;
    if (visible != last) {
      last = visible;
      printf("%lu\t%d\n", static_cast<unsigned long>(GetTickCount() - start), visible);
      fflush(stdout);
    }
    Sleep(10);
  }
  return 0;
}

int Hold(const char* file, int seconds) {
  HANDLE h = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "lmtool: cannot open %s (error %lu)\n", file, GetLastError());
    return 1;
  }
  printf("held\n");
  fflush(stdout);
  Sleep(static_cast<DWORD>(seconds) * 1000);
  CloseHandle(h);
  return 0;
}

int Close(const char* title) {
  HWND top = FindWindowA(nullptr, title);
  if (!top || !PostMessageA(top, WM_CLOSE, 0, 0)) {
    fprintf(stderr, "lmtool: no window \"%s\" to close\n", title);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "watch")
    return Watch(argv[2], atoi(argv[3]), atoi(argv[4]));
  if (argc == 5 && std::string(argv[1]) == "shows")
    return Shows(argv[2], atoi(argv[3]), atoi(argv[4]));
  if (argc == 4 && std::string(argv[1]) == "hold") return Hold(argv[2], atoi(argv[3]));
  if (argc == 3 && std::string(argv[1]) == "close") return Close(argv[2]);
  fprintf(stderr,
          "usage: lmtool watch TITLE ID SECONDS | lmtool shows TITLE ID SECONDS | "
          "lmtool hold FILE SECONDS | lmtool close TITLE\n");
  return 2;
}
