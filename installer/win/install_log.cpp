/*
 * Builds each log entry as one block of bytes and appends it to a file that is opened anew for the
 * entry. write() stamps and reflows the text, tries the package folder, then the temporary folder.
 * path_ remembers where an entry last went and so decides where the next call starts.
 */
#include "installer/win/install_log.h"

#include <windows.h>

#include <cstdio>

#include "installer/patch/win/win_file.h"

namespace {

const char* const kLogName = "Langmend.log";

// %TEMP%, as the players' readme names it; the system's temporary folder
// when the variable is not set.
std::string temp_folder() {
  char buffer[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("TEMP", buffer, MAX_PATH);
  // A value too long for the buffer makes the call return the size it needs, so n >= MAX_PATH
  // means there is no usable text in it.
  if (n == 0 || n >= MAX_PATH) n = GetTempPathA(MAX_PATH, buffer);
  if (n == 0 || n >= MAX_PATH) return "";
  std::string folder(buffer, n);
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

}  // namespace

InstallLog::InstallLog(const std::string& sourceFolder) {
  packagePath_ = sourceFolder;
  if (!packagePath_.empty() && packagePath_.back() != '\\') packagePath_ += '\\';
  packagePath_ += kLogName;
}

bool InstallLog::append(const std::string& path, const std::string& bytes) {
  FileHandle file(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  DWORD put = 0;
  // A short write counts as a failure too, so write() then puts the whole entry in the fallback.
  return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
         put == bytes.size();
}

void InstallLog::write(const std::string& line) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond);
  std::string bytes = stamp;
  // "a\r\nb" becomes "a\r\n    b": the CR is dropped and the LF brings its own.
  for (char c : line) {
    if (c == '\n')
      bytes += "\r\n    ";
    else if (c != '\r')
      bytes += c;
  }
  bytes += "\r\n";
  // The package folder first; once it has refused, the fallback for good.
  if (path_.empty() || path_ == packagePath_) {
    if (append(packagePath_, bytes)) {
      path_ = packagePath_;
      return;
    }
  }
  const std::string fallback = temp_folder() + kLogName;
  if (append(fallback, bytes)) path_ = fallback;
}
