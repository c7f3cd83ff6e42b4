// held_extractor.exe: a stand-in for the package's extractor that holds the
// extraction back, for Langmend's end-to-end tests. Placed in the package as
// unloc.exe, with the real extractor beside it as unloc-real.exe, it adds a
// line with its command ("x", "l") to unloc.started in its own folder; for
// an extraction ("x") it waits until unloc.release appears there, for a
// listing ("l") while unloc.holdlist is there. Then it
// runs unloc-real.exe with its own arguments, in the same working directory
// and with its own standard handles (Langmend reads the progress), and ends
// with that program's exit code.
//
// While unloc.steps holds a number N, the extraction goes on in steps that
// the test sees, on a fast machine as on a slow one: 7-Zip's output passes
// through the stand-in, and each time 7-Zip prints its progress its threads
// are suspended for a second. 7-Zip prints at most every 200 ms, so it
// prints again as soon as its figure changes after each step, and cannot
// run ahead unseen. Once it has printed N% or more, it stays suspended for
// as long as unloc.hold exists (an extraction that is still running, however
// fast the machine), then runs freely to its end.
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

// The number in a file, or -1 when there is none.
long Number(const std::string& path) {
  char text[16] = "";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  DWORD n = 0;
  ReadFile(file, text, sizeof text - 1, &n, nullptr);
  CloseHandle(file);
  return atol(text);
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

// The last progress figure ("12%") in 7-Zip's output, or -1. A figure cut
// in two by the pipe is found in the next piece: the caller keeps the tail.
int LastPercent(const std::string& text) {
  int found = -1;
  for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
    int value = 0, digits = 0, scale = 1;
    for (std::size_t i = at; i > 0 && digits < 3 && text[i - 1] >= '0' && text[i - 1] <= '9'; --i, ++digits) {
      value += (text[i - 1] - '0') * scale;
      scale *= 10;
    }
    if (digits > 0 && value <= 100) found = value;
  }
  return found;
}

bool WriteAll(HANDLE to, const char* data, DWORD size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(to, data, size, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

// Passes 7-Zip's output on to our own, in steps (see the top of the file).
void Steps(HANDLE output, DWORD processId, const std::string& folder, long until) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::string tail;
  bool stepping = true;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(output, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    const std::string seen = tail + std::string(buffer, n);
    tail = seen.substr(seen.size() > 8 ? seen.size() - 8 : 0);
    const int percent = stepping ? LastPercent(seen) : -1;
    if (percent >= 0) Pause(processId, true);
    WriteAll(out, buffer, n);
    if (percent < 0) continue;
    if (percent >= until) {
      while (Exists(folder + "unloc.hold")) Sleep(100);
      stepping = false;
    } else {
      Sleep(1000);
    }
    Pause(processId, false);
  }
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
  const long steps = command == "x" ? Number(folder + "unloc.steps") : -1;

  std::string line = "\"" + folder + "unloc-real.exe\"" + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE output = nullptr;  // our end of 7-Zip's output, when stepping
  if (steps >= 0) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE write = nullptr;
    if (!CreatePipe(&output, &write, &inherit, 0)) return 100;
    SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);
    startup.hStdOutput = write;
  }
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &process);
  if (output) CloseHandle(startup.hStdOutput);  // 7-Zip's end: the pipe breaks when it ends
  if (!started) return 100;
  if (output) {
    Steps(output, process.dwProcessId, folder, steps);
    CloseHandle(output);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 100;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
