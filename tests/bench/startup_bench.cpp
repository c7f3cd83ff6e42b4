// Times the start of VLMConfig against the start and end of an empty Win32
// program, in one run and alternating the two:
//
//   startup_bench VLMCONFIG.EXE GAME_FOLDER EMPTY.EXE [RUNS]
//
// VLMConfig counts from CreateProcess until its sheet is shown: the window is
// visible, its summary page holds the processor line (set when the page is
// first activated, after the display tests) and it answers messages, so its
// own message loop runs. The sheet is then closed and the program must end
// before the next run (it allows one copy at a time). One untimed run of each
// comes first: it loads the files into the cache and, on a game never
// configured, stores the defaults, so that every timed run starts alike.
// Prints the medians and, last, "vlmconfig startup above empty: S s".
#include <windows.h>
#include <mmsystem.h>
#include <prsht.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/bench/bench_clock.h"

namespace {

const char kSheetTitle[] = "Konfiguracja Velmora® Saga v1.00";
const char kErrorTitle[] = "Błąd";  // VLMConfig's only message box
constexpr int kProcessorLine = 1023;  // summary page: the processor text
constexpr double kSheetLimit = 120.0;  // seconds
constexpr DWORD kExitLimit = 30000;    // ms

bool Start(const std::string& program, const char* folder, PROCESS_INFORMATION* process) {
  std::string commandLine = "\"" + program + "\"";
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder,
                      &startup, process)) {
    std::fprintf(stderr, "cannot start %s (error %lu)\n", program.c_str(), GetLastError());
    return false;
  }
  return true;
}

void Finish(PROCESS_INFORMATION& process) {
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// A message to another process's window that gives up on a busy window
// instead of hanging the measurement.
bool Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result) {
  return SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, 200, result) != 0;
}

// The process's top-level window of this title, or null.
HWND WindowOf(DWORD processId, const char* title) {
  HWND window = nullptr;
  while ((window = FindWindowExA(nullptr, window, nullptr, title)) != nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == processId) return window;
  }
  return nullptr;
}

bool SheetShown(HWND sheet) {
  if (!IsWindowVisible(sheet)) return false;
  DWORD_PTR page = 0, length = 0, none = 0;
  if (!Ask(sheet, PSM_GETCURRENTPAGEHWND, 0, 0, &page) || !page) return false;
  HWND line = GetDlgItem(reinterpret_cast<HWND>(page), kProcessorLine);
  if (!line || !Ask(line, WM_GETTEXTLENGTH, 0, 0, &length) || length == 0) return false;
  return Ask(sheet, WM_NULL, 0, 0, &none);
}

// Seconds from the start of the empty program to its end, or -1.
double TimeEmpty(const std::string& program) {
  PROCESS_INFORMATION process;
  double start = SecondsNow();
  if (!Start(program, nullptr, &process)) return -1;
  DWORD waited = WaitForSingleObject(process.hProcess, kExitLimit);
  double took = SecondsNow() - start;
  if (waited != WAIT_OBJECT_0) {
    std::fprintf(stderr, "the empty program did not end\n");
    TerminateProcess(process.hProcess, 1);
    took = -1;
  }
  Finish(process);
  return took;
}

// Closes the sheet as the user's close box would, and waits for the end.
bool CloseSheet(HWND sheet, HANDLE process) {
  PostMessageA(sheet, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process, kExitLimit) == WAIT_OBJECT_0) return true;
  std::fprintf(stderr, "VLMConfig.exe did not end after its sheet was closed\n");
  TerminateProcess(process, 1);
  WaitForSingleObject(process, kExitLimit);
  return false;
}

// Seconds from the start of VLMConfig to its sheet being shown, or -1; and
// to the sheet's window first being visible (the summary page makes it so
// before the display tests take the screen).
double TimeSheet(const std::string& program, const char* folder, double* visible) {
  PROCESS_INFORMATION process;
  double start = SecondsNow();
  if (!Start(program, folder, &process)) return -1;
  double took = -1;
  *visible = -1;
  for (;;) {
    HWND sheet = WindowOf(process.dwProcessId, kSheetTitle);
    if (sheet && *visible < 0 && IsWindowVisible(sheet)) *visible = SecondsNow() - start;
    if (sheet && SheetShown(sheet)) {
      took = SecondsNow() - start;
      if (!CloseSheet(sheet, process.hProcess)) took = -1;
      break;
    }
    // A message box waits for a user who is not there: report it and stop.
    if (HWND box = WindowOf(process.dwProcessId, kErrorTitle)) {
      wchar_t text[512] = L"";
      char utf8[1536] = "";
      GetDlgItemTextW(box, 0xFFFF, text, 512);
      WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
      std::fprintf(stderr, "VLMConfig.exe shows an error instead of its sheet: %s\n", utf8);
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, kExitLimit);
      break;
    }
    DWORD code = 0;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
      GetExitCodeProcess(process.hProcess, &code);
      std::fprintf(stderr, "VLMConfig.exe ended with code %lu before showing its sheet\n", code);
      break;
    }
    if (SecondsNow() - start > kSheetLimit) {
      std::fprintf(stderr, "VLMConfig.exe showed no sheet within %.0f s\n", kSheetLimit);
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, kExitLimit);
      break;
    }
    // Every look at the other process's windows is a round trip through the
    // window system (under Wine, its server) that VLMConfig's own start-up
    // waits behind: looking every millisecond added 0.3-0.5 s to the figure.
    Sleep(10);
  }
  Finish(process);
  return took;
}

void PrintRuns(const char* what, const std::vector<double>& runs) {
  std::printf("%s: median %.3f s (runs:", what, Median(runs));
  for (double t : runs) std::printf(" %.3f", t);
  std::printf(")\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: startup_bench VLMCONFIG.EXE GAME_FOLDER EMPTY.EXE [RUNS]\n");
    return 2;
  }
  const std::string vlmconfig = argv[1];
  const char* folder = argv[2];
  const std::string empty = argv[3];
  int runs = argc > 4 ? std::atoi(argv[4]) : 5;
  if (runs < 1) runs = 1;

  timeBeginPeriod(1);
  int status = 0;
  double visible = 0;
  if (TimeEmpty(empty) < 0 || TimeSheet(vlmconfig, folder, &visible) < 0) {
    status = 1;
  } else {
    std::vector<double> emptyRuns, sheetRuns, visibleRuns;
    for (int i = 0; i < runs && status == 0; i++) {
      double e = TimeEmpty(empty);
      double s = TimeSheet(vlmconfig, folder, &visible);
      if (e < 0 || s < 0) status = 1;
      emptyRuns.push_back(e);
      sheetRuns.push_back(s);
      visibleRuns.push_back(visible);
    }
    if (status == 0) {
      PrintRuns("empty Win32 program, start to end", emptyRuns);
      PrintRuns("VLMConfig.exe, start to its window first visible", visibleRuns);
      PrintRuns("VLMConfig.exe, start to sheet shown", sheetRuns);
      std::printf("vlmconfig startup above empty: %.2f s\n", Median(sheetRuns) - Median(emptyRuns));
    }
  }
  timeEndPeriod(1);
  return status;
}
