// lmtool.exe: small helpers of Langmend's end-to-end tests, run in the test's
// Wine prefix beside the driver.
//
//   lmtool watch TITLE ID SECONDS
//       Prints a line "ms<TAB>enabled<TAB>hex" for the control ID of the
//       top-level window TITLE at the start and whenever its text or enabled
//       state changes (hex: the text's bytes, code page 1250). Ends after
//       SECONDS, or 2 s after the control was enabled.
//   lmtool shows TITLE ID SECONDS
//       Prints a line "ms<TAB>visible" for the control ID of the top-level
//       window TITLE at the start and whenever it is shown or hidden, for
//       SECONDS.
//   The changes are seen from inside the program, by lmhook.dll on a hook
//   of every window's messages: "ms" is the program's own time of the
//   change, counted from lmtool's start.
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

#include "tests/e2e/langmend/lmhook.h"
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

// The changes that lmhook.dll records from inside the observed program.
struct Observer {
  std::string title;
  int id = 0;
  DWORD start = 0;
  bool shows = false;  // visibility rather than text and enabled state
  std::string last;
  DWORD enabledAt = 0;
};
Observer observer;

void Observe(DWORD tick, int enabled, int visible, const std::string& text) {
  const std::string state = observer.shows ? std::to_string(visible)
                                           : std::to_string(enabled) + "\t" + HexBytes(text);
  if (state == observer.last) return;
  observer.last = state;
  printf("%lu\t%s\n", static_cast<unsigned long>(tick - observer.start), state.c_str());
  fflush(stdout);
  if (!observer.shows && enabled && !observer.enabledAt) observer.enabledAt = GetTickCount();
}

int Observe(const char* title, int id, int seconds, bool shows) {
  observer.title = title;
  observer.id = id;
  observer.shows = shows;
  observer.start = GetTickCount();
  const DWORD limit = static_cast<DWORD>(seconds) * 1000;
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(LmChanges), kLmChangesName);
  auto* changes = mapping ? static_cast<LmChanges*>(
                                MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(LmChanges)))
                          : nullptr;
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dll(path, n);
  dll = dll.substr(0, dll.find_last_of("\\/") + 1) + "lmhook.dll";
  HMODULE hook_module = LoadLibraryA(dll.c_str());
  HOOKPROC proc = hook_module ? reinterpret_cast<HOOKPROC>(
                                    reinterpret_cast<void*>(GetProcAddress(hook_module, "LmAfterMessage")))
                              : nullptr;
  HHOOK hook = proc ? SetWindowsHookExA(WH_CALLWNDPROCRET, proc, hook_module, 0) : nullptr;
  if (!changes || !hook) {
    fprintf(stderr, "lmtool: cannot watch from inside the program (%s)\n", dll.c_str());
    return 1;
  }
  // The state at the start, read from outside; every change after it is
  // the program's own record.
  HWND control = FindControl(title, id, observer.start, limit);
  if (!control) return 1;
  char text[512] = "";
  GetWindowTextA(control, text, sizeof text);
  Observe(GetTickCount(), IsWindowEnabled(control) ? 1 : 0, IsWindowVisible(control) ? 1 : 0, text);
  LONG next = 0;
  while (GetTickCount() - observer.start < limit && IsWindow(control)) {
    for (; next < changes->count && next < kLmChangesMax && changes->items[next].ready; ++next) {
      LmChange change = changes->items[next];
      change.top[sizeof change.top - 1] = change.text[sizeof change.text - 1] = '\0';
      if (change.id == observer.id && observer.title == change.top)
        Observe(change.tick, change.enabled, change.visible, change.text);
    }
    if (next >= kLmChangesMax) {
      fprintf(stderr, "lmtool: more than %ld changes\n", static_cast<long>(kLmChangesMax));
      return 1;
    }
    if (observer.enabledAt && GetTickCount() - observer.enabledAt > 2000) break;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(20);
  }
  UnhookWindowsHookEx(hook);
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
    return Observe(argv[2], atoi(argv[3]), atoi(argv[4]), false);
  if (argc == 5 && std::string(argv[1]) == "shows")
    return Observe(argv[2], atoi(argv[3]), atoi(argv[4]), true);
  if (argc == 4 && std::string(argv[1]) == "hold") return Hold(argv[2], atoi(argv[3]));
  if (argc == 3 && std::string(argv[1]) == "close") return Close(argv[2]);
  fprintf(stderr,
          "usage: lmtool watch TITLE ID SECONDS | lmtool shows TITLE ID SECONDS | "
          "lmtool hold FILE SECONDS | lmtool close TITLE\n");
  return 2;
}
