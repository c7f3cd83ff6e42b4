// held_extractor.exe: a stand-in for the package's extractor that holds the
// extraction back, for Langmend's end-to-end tests. Placed in the package as
// unloc.exe, with the real extractor beside it as unloc-real.exe, it creates
// unloc.started in its own folder, waits until unloc.release appears there,
// then runs unloc-real.exe with its own arguments in the same working
// directory and ends with that program's exit code.
#include <windows.h>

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

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

int main() {
  const std::string folder = OwnFolder();
  HANDLE started = CreateFileA((folder + "unloc.started").c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (started != INVALID_HANDLE_VALUE) CloseHandle(started);
  while (!Exists(folder + "unloc.release")) Sleep(100);

  std::string command = "\"" + folder + "unloc-real.exe\"" + Arguments();
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return 100;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 100;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
