// The Win32 side of the patch list engine, shared by Langmend and vlmpatch:
// a file handle that closes itself, and a system error as text for the user.
#pragma once

#include <windows.h>

#include <string>

class FileHandle {
 public:
  explicit FileHandle(HANDLE h) : h_(h) {}
  ~FileHandle() {
    if (valid()) CloseHandle(h_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& other) noexcept : h_(other.h_) { other.h_ = INVALID_HANDLE_VALUE; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  // Closes now, so that a failing close (data not written) is seen.
  bool close() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) != 0;
  }

 private:
  HANDLE h_;
};

// Whether a new file can be created in the folder: 0, or the system's error.
// The probe is made here and goes when its handle closes; GetTempFileName
// is not used for it, since under Wine it reports success on a read-only
// mount where no file could be created.
inline DWORD create_probe_file(const std::string& folder) {
  const std::string prefix =
      !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
  for (DWORD attempt = 0; attempt < 16; ++attempt) {
    char name[32];
    wsprintfA(name, "~langmend%08lX.tmp", GetTickCount() + attempt);
    HANDLE file = CreateFileA((prefix + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return 0;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS) return code;
  }
  return ERROR_FILE_EXISTS;
}

// The system's text for an error code, without its trailing period, and the
// code: "Odmowa dostępu (5)".
inline std::string system_error_text(DWORD code) {
  char* buffer = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
  std::string text = n ? std::string(buffer, n) : std::string();
  if (buffer) LocalFree(buffer);
  while (!text.empty() &&
         (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  if (text.empty()) return "błąd systemu " + std::to_string(code);
  return text + " (" + std::to_string(code) + ")";
}
