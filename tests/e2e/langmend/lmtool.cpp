// lmtool.exe: small helpers of Langmend's end-to-end tests, run in the test's
// Wine prefix beside the driver.
//
//   lmtool watch TITLE ID SECONDS
//       Prints a line "ms<TAB>enabled<TAB>hex" for the control ID of the
//       top-level window TITLE at the start and whenever its text or enabled
//       state changes (hex: the text's bytes, code page 1250). Ends after
//       SECONDS, or 2 s after the control was enabled.
//   lmtool texts TITLE ID SECONDS
//       As watch, but only the end of SECONDS or of the window ends it.
//   lmtool shows TITLE ID SECONDS
//       Prints a line "ms<TAB>visible" for the control ID of the top-level
//       window TITLE at the start and whenever it is shown or hidden, for
//       SECONDS. Also "ms<TAB>listening" once it listens, and "ms<TAB>window
//       shown" when TITLE itself is shown (if lmtool was started before).
//   lmtool ticks TITLE SECONDS [PERIOD FROM TO]
//       Prints a line "ms<TAB>tick<TAB>id" whenever the top-level window
//       TITLE takes a tick of its timer id from its queue, for SECONDS. With
//       PERIOD FROM TO: the first timer seen ticking PERIOD ms apart (within
//       a tenth) is followed, and half a second after its next tick FROM is
//       renamed TO; "ms<TAB>renamed<TAB>ms2<TAB>id" says that the name
//       appeared between ms and ms2.
//   lmtool ticks TITLE SECONDS PERIOD COUNT
//       As ticks, but ends once the first timer seen ticking PERIOD ms apart
//       has ticked COUNT times (the two that showed its period included);
//       exit code 1 if SECONDS ran out first.
//   The changes and ticks are seen from inside the program, by lmhook.dll
//   on hooks of every window's messages: "ms" is the program's own time,
//   counted from lmtool's start.
//   lmtool hold FILE SECONDS [RELEASE | LOG TEXT]
//       Keeps FILE open for reading, with others allowed only to read it,
//       for SECONDS; prints "held" once it is open. With RELEASE: until the
//       file RELEASE exists, for at most SECONDS (exit code 1 if they ran
//       out first). With LOG TEXT: lets go as soon as the file LOG holds
//       TEXT (bytes), and prints "released" then; SECONDS is only the limit.
//   lmtool close TITLE
//       Closes the top-level window TITLE as its title bar's close button
//       does (WM_CLOSE).
//   lmtool procs NAME...
//       Prints how many processes of each executable NAME run, one a line.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/e2e/langmend/lmhook.h"
#include "tests/harness/hex_bytes.h"

namespace {

// A control of the window at any depth (a group box holds some).
struct Search {
  int id;
  HWND found;
};
BOOL CALLBACK FindById(HWND window, LPARAM search) {
  auto* s = reinterpret_cast<Search*>(search);
  if (GetDlgCtrlID(window) != s->id) return TRUE;
  s->found = window;
  return FALSE;
}

// The control once its window is on the screen.
HWND FindControl(const char* title, int id, DWORD start, DWORD limit) {
  HWND control = nullptr;
  while (!control && GetTickCount() - start < limit) {
    HWND top = FindWindowA(nullptr, title);
    if (top && IsWindowVisible(top)) {
      Search search = {id, nullptr};
      EnumChildWindows(top, FindById, reinterpret_cast<LPARAM>(&search));
      control = search.found;
    }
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
  bool untilEnabled = true;  // ends 2 s after the control was enabled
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

// lmhook.dll's hooks on every program of the desktop, and the section
// where they record.
class Listener {
public:
  // Listens for control changes, or (timersOf) for that window's ticks.
  explicit Listener(const char* timersOf) {
    mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                  sizeof(LmChanges), kLmChangesName);
    if (mapping_)
      changes_ = static_cast<LmChanges*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, sizeof(LmChanges)));
    if (changes_ && timersOf) lstrcpynA(changes_->timersOf, timersOf, sizeof changes_->timersOf);
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    dll_.assign(path, n);
    dll_ = dll_.substr(0, dll_.find_last_of("\\/") + 1) + "lmhook.dll";
    HMODULE module = LoadLibraryA(dll_.c_str());
    // One kind of record each: a second lmtool may listen at the same time.
    if (timersOf)
      getMessage_ = Hook(module, "LmGetMessage", WH_GETMESSAGE);
    else
      afterMessage_ = Hook(module, "LmAfterMessage", WH_CALLWNDPROCRET);
    ok_ = changes_ && (getMessage_ || afterMessage_);
    if (!ok_) fprintf(stderr, "lmtool: cannot watch from inside the program (%s)\n", dll_.c_str());
  }
  ~Listener() {
    if (getMessage_) UnhookWindowsHookEx(getMessage_);
    if (afterMessage_) UnhookWindowsHookEx(afterMessage_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  bool ok() const { return ok_; }
  // Calls take(record) for each record made since the last call; false when
  // the records ran out.
  template <typename Take>
  bool Read(Take take) {
    for (; next_ < changes_->count && next_ < kLmChangesMax && changes_->items[next_].ready; ++next_) {
      LmChange change = changes_->items[next_];
      change.top[sizeof change.top - 1] = change.text[sizeof change.text - 1] = '\0';
      take(change);
    }
    if (next_ < kLmChangesMax) return true;
    fprintf(stderr, "lmtool: more than %ld records\n", static_cast<long>(kLmChangesMax));
    return false;
  }

private:
  static HHOOK Hook(HMODULE module, const char* name, int type) {
    HOOKPROC proc = module ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                           : nullptr;
    return proc ? SetWindowsHookExA(type, proc, module, 0) : nullptr;
  }

  HANDLE mapping_ = nullptr;  // kept open until lmtool ends
  LmChanges* changes_ = nullptr;
  std::string dll_;
  HHOOK afterMessage_ = nullptr;
  HHOOK getMessage_ = nullptr;
  bool ok_ = false;
  LONG next_ = 0;
};

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

int Observe(const char* title, int id, int seconds, bool shows, bool untilEnabled = true) {
  observer.untilEnabled = untilEnabled;
  observer.title = title;
  observer.id = id;
  observer.shows = shows;
  observer.start = GetTickCount();
  const DWORD limit = static_cast<DWORD>(seconds) * 1000;
  Listener listener(nullptr);
  if (!listener.ok()) return 1;
  if (shows) {
    printf("%lu\tlistening\n", static_cast<unsigned long>(GetTickCount() - observer.start));
    fflush(stdout);
  }
  // The state at the start, read from outside; every change after it is
  // the program's own record (those before it, made while the window was
  // built, are in that state already).
  HWND control = FindControl(title, id, observer.start, limit);
  if (!control) return 1;
  char text[512] = "";
  GetWindowTextA(control, text, sizeof text);
  const DWORD read = GetTickCount();
  Observe(read, IsWindowEnabled(control) ? 1 : 0, IsWindowVisible(control) ? 1 : 0, text);
  while (GetTickCount() - observer.start < limit && IsWindow(control)) {
    const bool more = listener.Read([read](const LmChange& change) {
      if (observer.title != change.top) return;
      if (change.kind == kLmChange && change.id == observer.id && static_cast<LONG>(change.tick - read) >= 0)
        Observe(change.tick, change.enabled, change.visible, change.text);
      if (change.kind == kLmShown && observer.shows)
        printf("%lu\twindow shown\n", static_cast<unsigned long>(change.tick - observer.start));
      fflush(stdout);
    });
    if (!more) return 1;
    if (observer.untilEnabled && observer.enabledAt && GetTickCount() - observer.enabledAt > 2000)
      break;
    PumpMessages();
    Sleep(20);
  }
  return 0;
}

// The timer that ticks every "period" ms, once two of its ticks show it:
// a rename half a second after its tick, or a count of its ticks.
struct RenameAfterTick {
  DWORD period = 0;
  std::string from, to;
  std::map<int, DWORD> lastTick;  // per timer
  int timer = 0;                  // the followed timer, once known
  DWORD due = 0;                  // half a second after its tick that made it known
  bool done = false;
  int count = 0;                  // ends after this many ticks of the followed timer, if set
  int followedTicks = 0;

  void Tick(int id, DWORD tick) {
    if (timer && id == timer) ++followedTicks;
    if (!period || timer) return;
    const auto last = lastTick.find(id);
    if (last != lastTick.end()) {
      const DWORD spacing = tick - last->second;
      if (spacing + period / 10 >= period && spacing <= period + period / 10) {
        timer = id;
        followedTicks = 2;
        due = tick + 500;
      }
    }
    lastTick[id] = tick;
  }
  bool Counted() const { return count > 0 && followedTicks >= count; }
  // Renames once due; false if it failed.
  bool RenameIfDue(DWORD start) {
    if (from.empty() || !timer || done || static_cast<LONG>(GetTickCount() - due) < 0) return true;
    done = true;
    const DWORD before = GetTickCount();
    if (!MoveFileA(from.c_str(), to.c_str())) {
      fprintf(stderr, "lmtool: cannot rename %s (error %lu)\n", from.c_str(), GetLastError());
      return false;
    }
    const DWORD after = GetTickCount();
    printf("%lu\trenamed\t%lu\t%d\n", static_cast<unsigned long>(before - start),
           static_cast<unsigned long>(after - start), timer);
    return true;
  }
};

int Ticks(const char* title, int seconds, RenameAfterTick rename) {
  const DWORD start = GetTickCount();
  const DWORD limit = static_cast<DWORD>(seconds) * 1000;
  Listener listener(title);
  if (!listener.ok()) return 1;
  while (GetTickCount() - start < limit) {
    const bool more = listener.Read([start, &rename](const LmChange& change) {
      // Records of an earlier lmtool stay in the section.
      if (change.kind != kLmTick || static_cast<LONG>(change.tick - start) < 0) return;
      printf("%lu\ttick\t%d\n", static_cast<unsigned long>(change.tick - start), change.id);
      rename.Tick(change.id, change.tick);
    });
    if (!more || !rename.RenameIfDue(start)) return 1;
    fflush(stdout);
    if (rename.Counted()) return 0;
    PumpMessages();
    Sleep(10);
  }
  if (rename.count) {
    fprintf(stderr, "lmtool: the timer ticking every %lu ms ticked %d times of %d\n",
            static_cast<unsigned long>(rename.period), rename.followedTicks, rename.count);
    return 1;
  }
  if (rename.period && !rename.done) {
    fprintf(stderr, "lmtool: no timer ticked every %lu ms\n", static_cast<unsigned long>(rename.period));
    return 1;
  }
  return 0;
}

// Whether the file holds the bytes; read as others may be writing it.
bool FileHolds(const char* path, const std::string& text) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string data;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) data.append(buffer, got);
  CloseHandle(h);
  return data.find(text) != std::string::npos;
}

int Hold(const char* file, int seconds, const char* release, const char* log, const char* text) {
  HANDLE h = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "lmtool: cannot open %s (error %lu)\n", file, GetLastError());
    return 1;
  }
  printf("held\n");
  fflush(stdout);
  const DWORD start = GetTickCount();
  const DWORD limit = static_cast<DWORD>(seconds) * 1000;
  if (log) {
    while (!FileHolds(log, text) && GetTickCount() - start < limit) Sleep(10);
    CloseHandle(h);
    const bool seen = FileHolds(log, text);
    printf(seen ? "released\n" : "not seen\n");
    fflush(stdout);
    return seen ? 0 : 1;
  }
  int code = 0;
  if (!release) {
    Sleep(limit);
  } else {
    while (GetFileAttributesA(release) == INVALID_FILE_ATTRIBUTES) {
      if (GetTickCount() - start >= limit) {
        fprintf(stderr, "lmtool: %s did not appear within %d s\n", release, seconds);
        code = 1;
        break;
      }
      Sleep(50);
    }
  }
  CloseHandle(h);
  return code;
}

int Close(const char* title) {
  HWND top = FindWindowA(nullptr, title);
  if (!top || !PostMessageA(top, WM_CLOSE, 0, 0)) {
    fprintf(stderr, "lmtool: no window \"%s\" to close\n", title);
    return 1;
  }
  return 0;
}

int Processes(int count, char** names) {
  for (int i = 0; i < count; ++i) {
    int running = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
      if (lstrcmpiA(entry.szExeFile, names[i]) == 0) ++running;
    CloseHandle(snapshot);
    printf("%d\n", running);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "watch")
    return Observe(argv[2], atoi(argv[3]), atoi(argv[4]), false);
  if (argc == 5 && std::string(argv[1]) == "texts")
    return Observe(argv[2], atoi(argv[3]), atoi(argv[4]), false, false);
  if (argc >= 3 && std::string(argv[1]) == "procs") return Processes(argc - 2, argv + 2);
  if (argc == 5 && std::string(argv[1]) == "shows")
    return Observe(argv[2], atoi(argv[3]), atoi(argv[4]), true);
  if ((argc == 4 || argc == 6 || argc == 7) && std::string(argv[1]) == "ticks") {
    RenameAfterTick rename;
    if (argc == 6) {
      rename.period = static_cast<DWORD>(atoi(argv[4]));
      rename.count = atoi(argv[5]);
      if (rename.count < 2) return 2;
    }
    if (argc == 7) {
      rename.period = static_cast<DWORD>(atoi(argv[4]));
      rename.from = argv[5];
      rename.to = argv[6];
    }
    return Ticks(argv[2], atoi(argv[3]), rename);
  }
  if ((argc == 4 || argc == 5) && std::string(argv[1]) == "hold")
    return Hold(argv[2], atoi(argv[3]), argc == 5 ? argv[4] : nullptr, nullptr, nullptr);
  if (argc == 6 && std::string(argv[1]) == "hold")
    return Hold(argv[2], atoi(argv[3]), nullptr, argv[4], argv[5]);
  if (argc == 3 && std::string(argv[1]) == "close") return Close(argv[2]);
  fprintf(stderr,
          "usage: lmtool watch|texts|shows TITLE ID SECONDS | lmtool ticks TITLE SECONDS [PERIOD "
          "COUNT | PERIOD FROM TO] | lmtool hold FILE SECONDS [RELEASE | LOG TEXT] | "
          "lmtool close TITLE | lmtool procs NAME...\n");
  return 2;
}
