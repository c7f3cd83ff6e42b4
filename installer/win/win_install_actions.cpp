/*
 * Carries out the installer's file and process steps through the ANSI Win32 calls and turns their
 * outcomes into plain values. Steps that change files or start a script return an empty string for
 * success and the system's error text otherwise; queries return a bool and set their output
 * parameter only on success. Patching itself is handed on to check_patch_target() and
 * apply_exe_patch().
 */
#include "installer/win/win_install_actions.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "installer/patch/win/apply_exe_patch.h"
#include "installer/patch/win/patch_target.h"
#include "installer/patch/win/win_file.h"

namespace {

// Must run straight after the failing call, before another one replaces the thread's error code.
std::string last_error() { return system_error_text(GetLastError()); }

// The system call is written as the argument, so nothing comes between its failure and
// last_error().
std::string result(BOOL ok) { return ok ? "" : last_error(); }

FileHandle open_for_reading(const std::string& path) {
  // Others may read the file meanwhile, but an open for writing fails while this handle is held.
  return FileHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

// Reads up to the buffer's size; false on a read error.
bool read_some(HANDLE file, std::vector<char>& buffer, DWORD& got) {
  // At the end of the file ReadFile succeeds with got at 0; callers need both values to tell the
  // end from an error.
  return ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) != 0;
}

// The command interpreter: %ComSpec%, or cmd.exe of the system folder.
std::string command_interpreter() {
  char buffer[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("ComSpec", buffer, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return std::string(buffer, n);
  n = GetSystemDirectoryA(buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return "cmd.exe";
  return std::string(buffer, n) + "\\cmd.exe";
}

}  // namespace

std::string start_command_script(const std::string& script, const std::string& folder) {
  // /d: no AutoRun commands of the registry; /s /c with the path in a
  // second pair of quotes: cmd.exe takes away the outer pair only, so that
  // a path with spaces and brackets ("Program Files (x86)") stays whole.
  const std::string interpreter = command_interpreter();
  // For C:\My Games\a.cmd the part after /c is ""C:\My Games\a.cmd"", and cmd.exe is left with
  // "C:\My Games\a.cmd". The line is a std::string of its own because CreateProcess takes a
  // writable buffer.
  std::string line = "\"" + interpreter + "\" /d /s /c \"\"" + script + "\"\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(interpreter.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                      nullptr, folder.c_str(), &startup, &process))
    return last_error();
  // Closing the handles does not end the process. The script runs on by itself, so the empty
  // string says only that the interpreter started, not that the script succeeded.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return "";
}

std::string WinFileActions::full_path(const std::string& path) {
  char buffer[MAX_PATH];
  char* name = nullptr;
  // Works on the text alone: the path need not exist, and a relative one is completed from the
  // current directory. A result that does not fit gives an empty string.
  const DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, buffer, &name);
  if (n == 0 || n >= MAX_PATH) return "";
  return std::string(buffer, n);
}

void WinFileActions::check_target(const std::string& listPath, const std::string& exePath) {
  check_patch_target(listPath, exePath);
}

// Opened as the patch step opens it; the patched copy is written beside it,
// so the folder must take a new file too. The probe file goes at once.
langmend::OpenCheck WinFileActions::open_for_patch(const std::string& exePath) {
  using Kind = langmend::OpenCheck::Kind;
  // Tested before opening, because a read-only file refuses write access with ERROR_ACCESS_DENIED,
  // the same code as missing rights, and the two could not be told apart afterwards.
  const DWORD attributes = GetFileAttributesA(exePath.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return {Kind::ReadOnly, system_error_text(ERROR_ACCESS_DENIED)};
  {
    // Write access is refused while the program runs or another process holds the file without
    // sharing writes; that becomes InUse. The inner block ends the file's handle before the folder
    // is tested.
    FileHandle file(CreateFileA(exePath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      const DWORD code = GetLastError();
      if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
        return {Kind::InUse, system_error_text(code)};
      if (code == ERROR_ACCESS_DENIED) return {Kind::Denied, system_error_text(code)};
      return {Kind::Other, system_error_text(code)};
    }
  }
  // "C:\G\a.exe" gives "C:\G\". With no separator find_last_of returns npos, npos + 1 wraps to 0,
  // and the empty result becomes the current folder.
  std::string folder = exePath.substr(0, exePath.find_last_of("\\/:") + 1);
  if (folder.empty()) folder = ".";
  if (const DWORD code = create_probe_file(folder))
    return {code == ERROR_ACCESS_DENIED ? Kind::Denied : Kind::Other, system_error_text(code)};
  return {};
}

bool WinFileActions::exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WinFileActions::file_size(const std::string& path, std::uint64_t& size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  // A directory has attributes too, but no size to report.
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  // The size comes in two 32-bit halves: high 1 and low 0 make 4294967296 bytes. The cast comes
  // before the shift, since a 32-bit value cannot be shifted by 32.
  size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

bool WinFileActions::free_space(const std::string& folder, std::uint64_t& bytes) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr)) return false;
  bytes = available.QuadPart;
  return true;
}

bool WinFileActions::is_our_utility(const std::string& path) {
  const FileHandle file = open_for_reading(path);
  if (!file.valid()) return false;
  std::vector<unsigned char> bytes;
  std::vector<char> piece(1 << 16);
  DWORD got = 0;
  // The utility is small; anything far larger is not it.
  while (read_some(file.get(), piece, got) && got > 0 && bytes.size() < (64u << 20))
    bytes.insert(bytes.end(), piece.begin(), piece.begin() + got);
  // Searches what was read, about 64 MiB at most; a read error also ends the loop and leaves the
  // bytes gathered so far.
  return langmend::carries_our_utility_strings(bytes.data(), bytes.size());
}

bool WinFileActions::same_contents(const std::string& a, const std::string& b) {
  const FileHandle fa = open_for_reading(a);
  const FileHandle fb = open_for_reading(b);
  // False also covers a file that cannot be opened or read, so only true is a finding about the
  // contents.
  if (!fa.valid() || !fb.valid()) return false;
  std::vector<char> pa(1 << 16), pb(1 << 16);
  for (;;) {
    DWORD ga = 0, gb = 0;
    if (!read_some(fa.get(), pa, ga) || !read_some(fb.get(), pb, gb)) return false;
    // Both reads ask for 65536 bytes, so unequal counts mean unequal lengths: files of 100000 and
    // 100001 bytes part at the second read, with 34464 against 34465.
    if (ga != gb) return false;
    if (ga == 0) return true;
    // Only the first ga bytes count; after a short last read the rest of the buffer is left over
    // from the piece before.
    if (!std::equal(pa.begin(), pa.begin() + ga, pb.begin())) return false;
  }
}

std::string WinFileActions::create_directory(const std::string& path) {
  // A directory that already exists is reported as an error.
  return result(CreateDirectoryA(path.c_str(), nullptr));
}

std::string WinFileActions::remove_directory(const std::string& path) {
  // Windows removes only an empty directory, so one with files left in it gives an error text.
  return result(RemoveDirectoryA(path.c_str()));
}

std::string WinFileActions::copy_file(const std::string& from, const std::string& to,
                                      bool overwrite) {
  // CopyFile's last parameter means "fail if it exists", the reverse of overwrite.
  return result(CopyFileA(from.c_str(), to.c_str(), overwrite ? FALSE : TRUE));
}

std::string WinFileActions::rename_file(const std::string& from, const std::string& to) {
  // MoveFile does not replace an existing target; the caller has to clear the name first.
  return result(MoveFileA(from.c_str(), to.c_str()));
}

std::string WinFileActions::delete_file(const std::string& path) {
  return result(DeleteFileA(path.c_str()));
}

void WinFileActions::apply_patch(const std::string& listPath, const std::string& exePath) {
  apply_exe_patch(listPath, exePath);
}

std::string WinFileActions::start_script(const std::string& path, const std::string& folder) {
  return start_command_script(path, folder);
}

// Does not return, and destructors of objects still on the callers' stacks do not run. An exit
// code of -1 becomes 0xFFFFFFFF.
void WinFileActions::end_process(int exitCode) { ExitProcess(static_cast<UINT>(exitCode)); }
