#include <windows.h>

#include "installer/patch/win/win_file.h"
#include "installer/patch/win/win_text.h"
#include "tools/vlmpatch/release/system.h"

const char kPathSeparator = '\\';

namespace {

bool separator(char c) { return c == '\\' || c == '/'; }

DWORD attributes(const std::string& path) { return GetFileAttributesW(widen(path).c_str()); }

// One argument as the C runtime's command-line parser reads it back:
// quoted, with backslashes doubled only before a quote.
void append_argument(std::string& line, const std::string& arg) {
  if (!line.empty()) line += ' ';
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
  const std::string::size_type cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool is_folder(const std::string& path) {
  const DWORD a = attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_file(const std::string& path) {
  const DWORD a = attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool path_exists(const std::string& path) { return attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool is_link(const std::string& path) {
  const DWORD a = GetFileAttributesW(widen(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string list_folder(const std::string& path, std::vector<FolderEntry>& entries) {
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(widen(join_path(path, "*")).c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return system_error_text(GetLastError());
  do {
    const std::string name = narrow(found.cFileName);
    if (name == "." || name == "..") continue;
    const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entries.push_back({name, !link && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, link});
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return "";
}

std::string make_folder(const std::string& path) {
  if (!CreateDirectoryW(widen(path).c_str(), nullptr) &&
      !(GetLastError() == ERROR_ALREADY_EXISTS && is_folder(path)))
    return system_error_text(GetLastError());
  return "";
}

std::string make_temp_folder(std::string& path) {
  wchar_t base[MAX_PATH], name[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, base);
  if (n == 0 || n >= MAX_PATH || !GetTempFileNameW(base, L"vlp", 0, name))
    return system_error_text(GetLastError());
  // The unique name becomes a folder.
  DeleteFileW(name);
  if (!CreateDirectoryW(name, nullptr)) return system_error_text(GetLastError());
  path = narrow(name);
  return "";
}

void remove_tree(const std::string& path) {
  const std::wstring w = widen(path);
  const DWORD a = GetFileAttributesW(w.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return;
  if (a & FILE_ATTRIBUTE_REPARSE_POINT) {
    // A junction or a link: the reparse point itself is opened and deleted,
    // its target untouched. Not RemoveDirectory: Wine, whose stand-in for a
    // junction is a Unix symbolic link, removes the (empty) target with it.
    if (a & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(w.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
    HANDLE h = CreateFileW(w.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_DELETE_ON_CLOSE,
                           nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!(a & FILE_ATTRIBUTE_DIRECTORY) && GetFileAttributesW(w.c_str()) != INVALID_FILE_ATTRIBUTES)
      DeleteFileW(w.c_str());
    return;
  }
  if (a & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(w.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
  if (a & FILE_ATTRIBUTE_DIRECTORY) {
    std::vector<FolderEntry> entries;
    list_folder(path, entries);
    for (const FolderEntry& e : entries) remove_tree(join_path(path, e.name));
    RemoveDirectoryW(w.c_str());
  } else {
    DeleteFileW(w.c_str());
  }
}

void remove_empty_folder(const std::string& path) { RemoveDirectoryW(widen(path).c_str()); }

std::string copy_file(const std::string& from, const std::string& to) {
  if (!CopyFileW(widen(from).c_str(), widen(to).c_str(), FALSE))
    return system_error_text(GetLastError());
  return "";
}

std::string rename_path(const std::string& from, const std::string& to) {
  if (!MoveFileW(widen(from).c_str(), widen(to).c_str())) return system_error_text(GetLastError());
  return "";
}

std::string program_folder() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return "";
  const std::string path = narrow(std::wstring(self, n));
  const std::string::size_type cut = path.find_last_of("\\/");
  return cut == std::string::npos ? "" : path.substr(0, cut);
}

std::string absolute_path(const std::string& path) {
  wchar_t full[MAX_PATH];
  const DWORD n = GetFullPathNameW(widen(path).c_str(), MAX_PATH, full, nullptr);
  return n == 0 || n >= MAX_PATH ? path : narrow(std::wstring(full, n));
}

std::string path_identity(const std::string& path) {
  std::wstring full(MAX_PATH, L'\0');
  DWORD n = GetFullPathNameW(widen(path).c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
  if (n >= full.size()) {
    full.resize(n + 1);
    n = GetFullPathNameW(widen(path).c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
  }
  if (n == 0 || n >= full.size()) full = widen(path);
  else full.resize(n);
  for (wchar_t& c : full)
    if (c == L'/') c = L'\\';
  while (full.size() > 3 && full.back() == L'\\') full.pop_back();
  // Long names for the part that exists ("WYDANI~1" is "wydanie"); what
  // does not exist yet keeps its name.
  std::wstring rest;
  for (;;) {
    std::wstring lng(32768, L'\0');
    const DWORD got = GetLongPathNameW(full.c_str(), &lng[0], static_cast<DWORD>(lng.size()));
    if (got > 0 && got < lng.size()) {
      lng.resize(got);
      full = lng;
      break;
    }
    const std::wstring::size_type cut = full.find_last_of(L'\\');
    if (cut == std::wstring::npos || cut + 1 >= full.size() || cut < 2) break;
    rest = full.substr(cut) + rest;
    full.resize(cut == 2 ? 3 : cut);
  }
  // Links and junctions resolved where the system can tell (Vista and
  // later; XP has no such call, and the path stays as it is named).
  typedef DWORD(WINAPI * FinalPath)(HANDLE, LPWSTR, DWORD, DWORD);
  static const FinalPath finalPath = reinterpret_cast<FinalPath>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
  if (finalPath) {
    HANDLE h = CreateFileW(full.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      std::wstring resolved(32768, L'\0');
      const DWORD got = finalPath(h, &resolved[0], static_cast<DWORD>(resolved.size()), 0);
      CloseHandle(h);
      if (got > 0 && got < resolved.size()) {
        resolved.resize(got);
        // "\\?\C:\..." for a drive; a share ("\\?\UNC\...") stays as named.
        if (resolved.compare(0, 4, L"\\\\?\\") == 0 && resolved.compare(4, 4, L"UNC\\") != 0)
          full = resolved.substr(4);
      }
    }
  }
  if (!rest.empty() && !full.empty() && full.back() == L'\\') rest.erase(0, 1);
  full += rest;
  // NTFS and FAT compare names without case, by the system's upper case.
  if (!full.empty()) CharUpperBuffW(&full[0], static_cast<DWORD>(full.size()));
  return narrow(full);
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder, bool capture) {
  RunResult r;
  std::string line;
  append_argument(line, program);
  for (const std::string& a : args) append_argument(line, a);

  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  HANDLE readEnd = nullptr, writeEnd = nullptr, null = INVALID_HANDLE_VALUE;
  if (capture) {
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
      r.why = system_error_text(GetLastError());
      return r;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    null = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       OPEN_EXISTING, 0, nullptr);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = null;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
  }
  PROCESS_INFORMATION pi = {};
  std::wstring mutableLine = widen(line);
  mutableLine.push_back(L'\0');
  const std::wstring dir = widen(folder);
  const BOOL ok = CreateProcessW(nullptr, &mutableLine[0], nullptr, nullptr, capture ? TRUE : FALSE,
                                 0, nullptr, folder.empty() ? nullptr : dir.c_str(), &si, &pi);
  const DWORD error = GetLastError();
  if (writeEnd) CloseHandle(writeEnd);
  if (null != INVALID_HANDLE_VALUE) CloseHandle(null);
  if (!ok) {
    if (readEnd) CloseHandle(readEnd);
    r.why = system_error_text(error);
    return r;
  }
  CloseHandle(pi.hThread);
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
