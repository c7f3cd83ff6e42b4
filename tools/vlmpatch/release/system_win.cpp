/*
 * Wraps ANSI Win32 calls for paths, folders, files and child processes in std::string functions.
 * Functions such as list_folder and copy_file return an empty string on success and the system's
 * error text on failure, while the yes/no queries share one attribute lookup. remove_tree recurses
 * through list_folder and join_path; run_program builds one quoted command line from its
 * arguments, starts the child, collects its output if asked, and waits for it to end.
 */
#include <windows.h>

#include "installer/patch/win/win_file.h"
#include "tools/vlmpatch/release/system.h"

const char kPathSeparator = '\\';

namespace {

bool separator(char c) { return c == '\\' || c == '/'; }

DWORD attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

// One argument as the C runtime's command-line parser reads it back:
// quoted, with backslashes doubled only before a quote.
void append_argument(std::string& line, const std::string& arg) {
  if (!line.empty()) line += ' ';
  // An empty argument needs the quoted form: written as "" it still counts as an argument, while
  // unquoted it would vanish.
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
    line += arg;
    return;
  }
  line += '"';
  std::size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Backslashes before a quote are doubled and one more escapes the quote, so a\"b is written
    // "a\\\"b". Before other characters they stand as they are.
    if (c == '"') line.append(slashes * 2 + 1, '\\');
    else line.append(slashes, '\\');
    slashes = 0;
    line += c;
  }
  line.append(slashes * 2, '\\');
  line += '"';
}

}  // namespace

std::string join_path(const std::string& folder, const std::string& name) {
  if (folder.empty() || separator(folder.back())) return folder + name;
  return folder + "\\" + name;
}

std::string base_name(const std::string& path) {
  // The colon counts as a cut too, so "C:game.exe" gives "game.exe". A path ending in a separator
  // gives an empty name.
  const std::string::size_type cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool is_folder(const std::string& path) {
  const DWORD a = attributes(path);
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would pass
  // for a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_file(const std::string& path) {
  const DWORD a = attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool path_exists(const std::string& path) { return attributes(path) != INVALID_FILE_ATTRIBUTES; }

// Appends to entries without clearing them; names come without the folder.
std::string list_folder(const std::string& path, std::vector<FolderEntry>& entries) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(join_path(path, "*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return system_error_text(GetLastError());
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return "";
}

std::string make_folder(const std::string& path) {
  // A folder that already exists counts as success; a file of that name does not.
  if (!CreateDirectoryA(path.c_str(), nullptr) &&
      !(GetLastError() == ERROR_ALREADY_EXISTS && is_folder(path)))
    return system_error_text(GetLastError());
  return "";
}

std::string make_temp_folder(std::string& path) {
  char base[MAX_PATH], name[MAX_PATH];
  // With 0 as its number, GetTempFileNameA creates an empty file to claim the name, which has to
  // go before a folder can take it.
  if (!GetTempPathA(MAX_PATH, base) || !GetTempFileNameA(base, "vlp", 0, name))
    return system_error_text(GetLastError());
  // The unique name becomes a folder.
  DeleteFileA(name);
  if (!CreateDirectoryA(name, nullptr)) return system_error_text(GetLastError());
  path = name;
  return "";
}

void remove_tree(const std::string& path) {
  const DWORD a = attributes(path);
  if (a == INVALID_FILE_ATTRIBUTES) return;
  // Windows refuses to delete a read-only file, so the attribute is cleared first.
  if (a & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(path.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
  if (a & FILE_ATTRIBUTE_DIRECTORY) {
    std::vector<FolderEntry> entries;
    list_folder(path, entries);
    // Contents go first because RemoveDirectoryA removes only empty folders.
    for (const FolderEntry& e : entries) remove_tree(join_path(path, e.name));
    RemoveDirectoryA(path.c_str());
  } else {
    DeleteFileA(path.c_str());
  }
}

std::string copy_file(const std::string& from, const std::string& to) {
  // FALSE lets the copy overwrite an existing target; rename_path fails on one instead.
  if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) return system_error_text(GetLastError());
  return "";
}

std::string rename_path(const std::string& from, const std::string& to) {
  if (!MoveFileA(from.c_str(), to.c_str())) return system_error_text(GetLastError());
  return "";
}

std::string program_folder() {
  char self[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  // A result of MAX_PATH means the path was cut short, so it is treated as a failure.
  if (n == 0 || n >= MAX_PATH) return "";
  const std::string path(self, n);
  const std::string::size_type cut = path.find_last_of("\\/");
  return cut == std::string::npos ? "" : path.substr(0, cut);
}

std::string absolute_path(const std::string& path) {
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  return n == 0 || n >= MAX_PATH ? path : std::string(full, n);
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder, bool capture) {
  RunResult r;
  std::string line;
  append_argument(line, program);
  for (const std::string& a : args) append_argument(line, a);

  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  HANDLE readEnd = nullptr, writeEnd = nullptr, null = INVALID_HANDLE_VALUE;
  if (capture) {
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
      r.why = system_error_text(GetLastError());
      return r;
    }
    // The child should inherit just the write end; this end stays with the parent.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    null = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       OPEN_EXISTING, 0, nullptr);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = null;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
  }
  PROCESS_INFORMATION pi = {};
  std::vector<char> mutableLine(line.begin(), line.end());
  mutableLine.push_back('\0');
  const BOOL ok = CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, capture ? TRUE : FALSE,
                                 0, nullptr, folder.empty() ? nullptr : folder.c_str(), &si, &pi);
  // Saved before the CloseHandle calls, which could overwrite it.
  const DWORD error = GetLastError();
  // The parent's copy must be closed before reading, or ReadFile would wait forever for the pipe's
  // end.
  if (writeEnd) CloseHandle(writeEnd);
  if (null != INVALID_HANDLE_VALUE) CloseHandle(null);
  if (!ok) {
    if (readEnd) CloseHandle(readEnd);
    r.why = system_error_text(error);
    return r;
  }
  CloseHandle(pi.hThread);
  // Drained before the wait: a child blocked on a full pipe would never exit.
  if (capture) {
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) r.output.append(buffer, got);
    CloseHandle(readEnd);
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  r.started = true;
  r.status = static_cast<int>(code);
  return r;
}
