// held_extractor.exe: a stand-in for the package's extractor that holds the
// extraction back, for Langmend's end-to-end tests. Placed in the package as
// unloc.exe, with the real extractor beside it as unloc-real.exe, it adds a
// line with its command ("x", "l") to unloc.started in its own folder; for
// an extraction ("x") it waits until unloc.release appears there, for a
// listing ("l") while unloc.holdlist is there. Then it
// runs unloc-real.exe with its own arguments, in the same working directory
// and with its own standard handles (Langmend reads the progress), and ends
// with that program's exit code. While unloc.slow exists the real
// extractor's threads are suspended, after every 20 ms it ran, for as many
// milliseconds as the file's number says (400 if none), so that a test can
// watch the extraction's progress in small steps (a payload that does not
// compress is copied through in a few hundred milliseconds).
#include <windows.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <string>

namespace {

std::string OwnFolder() {
  char path[MAX_PATH] = "";
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

// The command line less the program's own name, as it was given.
std::string Arguments() {
  const char* line = GetCommandLineA();
  bool quoted = false;
  for (; *line && (quoted || (*line != ' ' && *line != '\t')); ++line)
    if (*line == '"') quoted = !quoted;
  return line;
}

// The first argument: 7-Zip's command.
std::string Command(const std::string& arguments) {
  const std::size_t start = arguments.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  return arguments.substr(start, arguments.find_first_of(" \t", start) - start);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Note(const std::string& path, const std::string& line) {
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\r\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

DWORD PauseMs(const std::string& path) {
  char text[16] = "";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD n = 0;
  ReadFile(file, text, sizeof text - 1, &n, nullptr);
  CloseHandle(file);
  const long ms = atol(text);
  return ms > 0 ? static_cast<DWORD>(ms) : 400;
}

// Suspends or resumes every thread of the process.
void Pause(DWORD processId, bool pause) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
    if (!thread) continue;
    if (pause)
      SuspendThread(thread);
    else
      ResumeThread(thread);
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
}

}  // namespace

int main() {
  const std::string folder = OwnFolder();
  const std::string arguments = Arguments();
  const std::string command = Command(arguments);
  Note(folder + "unloc.started", command);
  if (command == "x")
    while (!Exists(folder + "unloc.release")) Sleep(100);
  // A listing held as an antivirus holds the archive's first open.
  if (command == "l")
    while (Exists(folder + "unloc.holdlist")) Sleep(100);

  std::string line = "\"" + folder + "unloc-real.exe\"" + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process))
    return 100;
  while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
    const DWORD pause = command == "x" ? PauseMs(folder + "unloc.slow") : 0;
    if (!pause) continue;
    Pause(process.dwProcessId, true);
    Sleep(pause);
    Pause(process.dwProcessId, false);
  }
  DWORD code = 100;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
