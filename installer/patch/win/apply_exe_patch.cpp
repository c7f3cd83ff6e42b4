#include "installer/patch/win/apply_exe_patch.h"

#include <windows.h>

#include <vector>

#include "installer/patch/apply_exe_patch_rules.h"
#include "installer/patch/win/patch_target.h"
#include "installer/patch/patch_trailer.h"
#include "installer/patch/win/win_file.h"
#include "installer/patch/win/win_text.h"

void (*apply_exe_patch_before_replace)(const std::string& exePath) = nullptr;

namespace {

[[noreturn]] void fail_file(const char* what, const std::string& path, DWORD code,
                            const char* after = "") {
  throw PatchError(std::string(what) + " \"" + path + "\": " + system_error_text(code) + "." +
                   after);
}

const char* const kUnchanged = " Plik programu nie został zmieniony.";

// Reads a file whole. `access` may add GENERIC_WRITE: the executable is
// opened for writing too, so that a read-only, locked or protected one is
// refused before anything is written, as the rename that replaces it is not
// refused everywhere (nor the open itself, for an administrator under Wine,
// hence the explicit look at the read-only attribute).
// With `identity`, the file's identity, size and last write as the handle
// read it.
std::vector<unsigned char> read_whole_file(const std::string& path, DWORD access, const char* what,
                                           const char* after = "",
                                           BY_HANDLE_FILE_INFORMATION* identity = nullptr) {
  FileHandle file(CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) fail_file(what, path, GetLastError(), after);
  if ((access & GENERIC_WRITE) || identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.get(), &info))
      fail_file(what, path, GetLastError(), after);
    if ((access & GENERIC_WRITE) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
      fail_file(what, path, ERROR_ACCESS_DENIED, after);
    // Shared for reading only: nobody writes it while it is read.
    if (identity) *identity = info;
  }
  DWORD high = 0;
  DWORD low = GetFileSize(file.get(), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
    fail_file(what, path, GetLastError(), after);
  if (high != 0) fail_file(what, path, ERROR_FILE_TOO_LARGE, after);

  std::vector<unsigned char> bytes(low);
  DWORD done = 0;
  while (done < low) {
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data() + done, low - done, &got, nullptr))
      fail_file(what, path, GetLastError(), after);
    if (got == 0) fail_file(what, path, ERROR_HANDLE_EOF, after);  // shrank while being read
    done += got;
  }
  return bytes;
}

// Whether the volume holding `path` keeps a file's identity through a
// rename (file_identity_lasts): its file system and whether it is a
// network drive. Unknown counts as no.
bool identity_lasts_on_volume_of(const std::string& path) {
  wchar_t root[MAX_PATH + 1];
  if (!GetVolumePathNameW(widen(path).c_str(), root, MAX_PATH + 1)) return false;
  wchar_t fileSystem[MAX_PATH + 1] = L"";
  if (!GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, fileSystem, MAX_PATH + 1))
    return false;
  return file_identity_lasts(narrow(fileSystem), GetDriveTypeW(root) == DRIVE_REMOTE);
}

bool same_file_unchanged(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow && a.nFileSizeHigh == b.nFileSizeHigh &&
         a.nFileSizeLow == b.nFileSizeLow &&
         CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) == 0;
}

std::string folder_of(const std::string& path) {
  std::string::size_type cut = path.find_last_of("\\/:");
  if (cut == std::string::npos) return ".";
  return path.substr(0, cut + 1);
}

// Writes the bytes to a fresh file beside `exePath`, flushed to disk; returns
// its name. On failure the file is removed and PatchError thrown.
std::string write_temp_beside(const std::string& exePath, const std::vector<unsigned char>& bytes) {
  const char* what = "Nie można zapisać poprawionej kopii pliku";
  char temp[MAX_PATH];
  if (!GetTempFileNameA(folder_of(exePath).c_str(), "lmp", 0, temp))
    fail_file(what, exePath, GetLastError(), kUnchanged);
  DWORD error = NO_ERROR;
  {
    FileHandle file(CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      error = GetLastError();
    } else {
      DWORD done = 0;
      const DWORD size = static_cast<DWORD>(bytes.size());
      while (error == NO_ERROR && done < size) {
        DWORD put = 0;
        if (!WriteFile(file.get(), bytes.data() + done, size - done, &put, nullptr))
          error = GetLastError();
        else if (put == 0)
          error = ERROR_WRITE_FAULT;
        done += put;
      }
      if (error == NO_ERROR && !FlushFileBuffers(file.get())) error = GetLastError();
      if (!file.close() && error == NO_ERROR) error = GetLastError();
    }
  }
  if (error != NO_ERROR) {
    DeleteFileA(temp);
    fail_file(what, exePath, error, kUnchanged);
  }
  return temp;
}

// The file ReplaceFile moved aside, at `backup`. Where the volume keeps a
// file's identity, `identity` is the file read: found there unchanged, the
// backup is the bytes read, `read`. Otherwise its stamp is read through a
// buffer taken before the replace.
class BackupOfExecutable : public ReplacedFile {
 public:
  BackupOfExecutable(const std::string& exePath, const char* backup, std::vector<unsigned char>& buffer,
                     const FileStamp& read, const BY_HANDLE_FILE_INFORMATION* identity)
      : exePath_(exePath), backup_(backup), buffer_(buffer), read_(read), identity_(identity) {}

  bool backup_stamp(FileStamp& stamp) override {
    FileHandle file(CreateFileA(backup_, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) return remember(GetLastError());
    BY_HANDLE_FILE_INFORMATION info;
    if (identity_ && GetFileInformationByHandle(file.get(), &info) &&
        same_file_unchanged(*identity_, info)) {
      stamp = read_;
      return true;
    }
    if (!stamp_open_file(file.get(), buffer_, stamp)) return remember(GetLastError());
    return true;
  }
  void remove_backup() override { DeleteFileA(backup_); }
  bool put_back() override {
    if (MoveFileExA(backup_, exePath_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    return remember(GetLastError());
  }
  DWORD error() const { return error_; }

 private:
  bool remember(DWORD error) {
    error_ = error;
    return false;
  }
  const std::string& exePath_;
  const char* backup_;
  std::vector<unsigned char>& buffer_;
  const FileStamp& read_;
  const BY_HANDLE_FILE_INFORMATION* identity_;
  DWORD error_ = NO_ERROR;
};

// The executable's place is taken by the patched copy `temp` through
// ReplaceFile, which gives the new file the executable's attributes, creation
// time and access rights. The original goes to a backup name meanwhile, so that
// a replace that fails halfway can be undone; afterwards the backup, once
// found to be the bytes `read` that were patched (by its identity where the
// volume keeps it, else by reading it), is removed. Every failure
// throws, with the executable as it was, or, should it not be put back,
// with the name under which its bytes were kept.
void replace_executable(const std::string& exePath, const std::string& temp, const FileStamp& read,
                        const BY_HANDLE_FILE_INFORMATION* identity) {
  const char* what = "Nie można zastąpić pliku";
  char backup[MAX_PATH];
  if (!GetTempFileNameA(folder_of(exePath).c_str(), "lmo", 0, backup)) {
    const DWORD error = GetLastError();
    DeleteFileA(temp.c_str());
    fail_file(what, exePath, error, kUnchanged);
  }
  // Only the unique name is wanted: the replace makes the file itself.
  DeleteFileA(backup);
  // Everything the check after the replace needs is taken before it.
  const std::string kept = std::string(" Plik programu został zachowany pod nazwą \"") + backup + "\".";
  const std::string wrongVersion = wrong_version_message(exePath, kUnchanged + 1 /* no leading space */);
  std::vector<unsigned char> buffer(64 * 1024);
  // ReplaceFile merges the attributes on Windows but not under Wine: the new
  // file gets them first. A patched file is one to be archived again.
  const DWORD attributes = GetFileAttributesA(exePath.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    SetFileAttributesA(temp.c_str(), (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)) |
                                         FILE_ATTRIBUTE_ARCHIVE);
  if (ReplaceFileA(exePath.c_str(), temp.c_str(), backup, 0, nullptr, nullptr)) {
    BackupOfExecutable replaced(exePath, backup, buffer, read, identity);
    FileStamp found = {0, 0};
    switch (check_replaced(replaced, read, found)) {
      case ReplaceCheck::Done:
        return;
      case ReplaceCheck::OtherFilePutBack:
        throw WrongVersionError(wrongVersion, found);
      case ReplaceCheck::OtherFileKept:
      case ReplaceCheck::UnreadableKept:
        fail_file(what, exePath, replaced.error(), kept.c_str());
      case ReplaceCheck::UnreadablePutBack:
        fail_file(what, exePath, replaced.error(), kUnchanged);
    }
  }
  const DWORD error = GetLastError();
  DeleteFileA(temp.c_str());
  // The replace stopped before the executable was moved aside, or after it
  // was moved aside but before the new file took its name.
  if (GetFileAttributesA(exePath.c_str()) == INVALID_FILE_ATTRIBUTES &&
      !MoveFileA(backup, exePath.c_str()))
    fail_file(what, exePath, error, kept.c_str());
  DeleteFileA(backup);
  fail_file(what, exePath, error, kUnchanged);
}

}  // namespace

void apply_exe_patch(const std::string& listPath, const std::string& exePath) {
  const std::vector<unsigned char> list =
      read_whole_file(listPath, GENERIC_READ, "Nie można odczytać listy poprawek");
  BY_HANDLE_FILE_INFORMATION identity;
  std::vector<unsigned char> image =
      read_whole_file(exePath, GENERIC_READ | GENERIC_WRITE,
                      "Nie można otworzyć do zapisu pliku programu", kUnchanged, &identity);
  // The version was checked before anything was touched, but the file may
  // have been replaced since (a store client's update, another program):
  // these are the bytes that get patched.
  FileStamp read = {0, 0};
  if (!require_target_version(reinterpret_cast<const char*>(list.data()), list.size(), image.data(),
                              image.size(),
                              wrong_version_message(exePath, kUnchanged + 1 /* no leading space */),
                              &read))
    read = {image.size(), crc32_update(0, image.data(), image.size())};
  // And it may be replaced after this read too: the replace checks that
  // what it moved aside is still these bytes.
  const bool identityLasts = identity_lasts_on_volume_of(exePath);
  patch_image(reinterpret_cast<const char*>(list.data()), list.size(), image);

  const std::string temp = write_temp_beside(exePath, image);
  if (apply_exe_patch_before_replace) apply_exe_patch_before_replace(exePath);
  replace_executable(exePath, temp, read, identityLasts ? &identity : nullptr);
}
