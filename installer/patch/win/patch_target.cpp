/*
 * Measures a file as size plus CRC-32 and uses that stamp to decide whether an executable is one
 * of the two a patch list names. check_patch_target loads the whole list into memory and stamps
 * the executable only once find_patch_trailer has found a version line there. Trouble reading the
 * list ends the check quietly; trouble reading the executable throws.
 */
#include "installer/patch/win/patch_target.h"

#include <windows.h>

#include <vector>

#include "installer/patch/win/win_file.h"

namespace {

FileHandle open_for_reading(const std::string& path) {
  return FileHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

[[noreturn]] void fail_read(const std::string& path) {
  throw PatchError("Nie można odczytać pliku programu \"" + path + "\" (błąd systemu " +
                   std::to_string(GetLastError()) + "). Nie zmieniono żadnego pliku.");
}

}  // namespace

bool stamp_open_file(HANDLE file, std::vector<unsigned char>& buffer, FileStamp& stamp) {
  stamp = {0, 0};
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
      return false;
    // A successful read of zero bytes marks the end of the file. An empty buffer would give the
    // same result at once, so it must have room.
    if (got == 0) return true;
    stamp.crc = crc32_update(stamp.crc, buffer.data(), got);
    stamp.size += got;
  }
}

FileStamp stamp_file(const std::string& path) {
  FileHandle file = open_for_reading(path);
  if (!file.valid()) fail_read(path);
  std::vector<unsigned char> piece(1 << 16);
  FileStamp stamp{0, 0};
  if (!stamp_open_file(file.get(), piece, stamp)) fail_read(path);
  return stamp;
}

void check_patch_target(const std::string& listPath, const std::string& exePath) {
  std::vector<char> list;
  {
    FileHandle file = open_for_reading(listPath);
    if (!file.valid()) return;
    DWORD high = 0;
    const DWORD size = GetFileSize(file.get(), &high);
    // INVALID_FILE_SIZE can also be a real low half, so the last error decides. A list of 4 GiB or
    // more is skipped.
    if ((size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0) return;
    list.resize(size);
    DWORD done = 0;
    while (done < size) {
      DWORD got = 0;
      if (!ReadFile(file.get(), list.data() + done, size - done, &got, nullptr) || got == 0)
        return;
      done += got;
    }
  }
  PatchTrailer trailer;
  if (!find_patch_trailer(list.data(), list.size(), trailer)) return;
  if (match_target(trailer, stamp_file(exePath)) == TargetVersion::Other)
    throw PatchError(wrong_version_message(exePath));
}
