/*
 * Answers questions about files and drive room by asking Windows afresh at each call, with paths
 * widened for the wide-character functions.
 */
#include "installer/win/package_folder.h"

#include <windows.h>

#include "installer/install/room_check.h"
#include "installer/patch/win/win_text.h"

std::vector<std::string> MissingPackageFiles(const std::string& folder) {
  const std::string base = !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
  std::vector<std::string> missing;
  // The list keeps the order of kPackageFiles and is empty when the package is complete.
  for (const char* name : langmend::kPackageFiles)
    if (!FileExists(base + name)) missing.push_back(base + name);
  return missing;
}

bool FileExists(const std::string& path) {
  // A directory of that name counts as present; a path whose attributes cannot be read counts as
  // missing.
  return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FreeBytes(const std::string& folder, unsigned long long& bytes) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(widen(folder).c_str(), &available, nullptr, nullptr)) return false;
  bytes = available.QuadPart;
  return true;
}

FileHandle OpenStageScript(const std::string& script) {
  return FileHandle(CreateFileW(widen(script).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}
