#include "installer/patch/win/apply_exe_patch.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "installer/patch/apply_exe_patch_rules.h"
#include "installer/patch/win/patch_target.h"
#include "installer/patch/patch_trailer.h"
#include "installer/patch/transient_hold.h"
#include "installer/patch/win/win_file.h"
#include "installer/patch/win/win_text.h"

void (*apply_exe_patch_before_replace)(const std::string& exePath) = nullptr;
void (*apply_exe_patch_pause)(unsigned ms) = [](unsigned ms) { Sleep(ms); };
BOOL(WINAPI* apply_exe_patch_replace_file)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID,
                                           LPVOID) = ReplaceFileW;

namespace {

// Runs `attempt` (0 or an error code) again while a scanner holds a file.
template <class Attempt>
DWORD held(transient::Also also, Attempt attempt) {
  return transient::retry(attempt, also, apply_exe_patch_pause);
}

[[noreturn]] void fail_file(const char* what, const std::string& path, DWORD code,
                            const char* after = "") {
  throw PatchError(std::string(what) + " \"" + path + "\": " + system_error_text(code) + "." +
                   after);
}

const char* const kUnchanged = " Plik programu nie został zmieniony.";

// NtQueryVolumeInformationFile and the two answers asked of it
// (FILE_FS_DEVICE_INFORMATION, FILE_FS_ATTRIBUTE_INFORMATION), as the
// driver kit declares them; ntdll has them from Windows 2000 on.
struct VolumeIoStatus {
  union {
    LONG status;
    PVOID pointer;
  };
  ULONG_PTR information;
};
struct VolumeDevice {
  DWORD deviceType;
  ULONG characteristics;
};
struct VolumeAttributes {
  ULONG attributes;
  LONG maximumComponentNameLength;
  ULONG fileSystemNameLength;  // in bytes
  WCHAR fileSystemName[MAX_PATH + 1];
};
using QueryVolumeInformation = LONG(NTAPI*)(HANDLE, VolumeIoStatus*, PVOID, ULONG, int);
constexpr int kFileFsDeviceInformation = 4;
constexpr int kFileFsAttributeInformation = 5;
constexpr ULONG kFileRemoteDevice = 0x10;

// Whether the volume holding the open `file` keeps a file's identity through
// a rename (file_identity_lasts): its file system and whether it is a
// network drive, asked of the handle, which costs no look-up of the volume
// by its path. Unknown counts as no.
bool identity_lasts_on_volume_of(HANDLE file) {
  static const QueryVolumeInformation query = reinterpret_cast<QueryVolumeInformation>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"),
                                             "NtQueryVolumeInformationFile")));
  if (!query) return false;
  VolumeIoStatus status;
  VolumeDevice device;
  if (query(file, &status, &device, sizeof device, kFileFsDeviceInformation) < 0) return false;
  VolumeAttributes volume;
  if (query(file, &status, &volume, sizeof volume, kFileFsAttributeInformation) < 0) return false;
  const std::size_t length =
      std::min<std::size_t>(volume.fileSystemNameLength / sizeof(WCHAR), MAX_PATH + 1);
  return file_identity_lasts(narrow(std::wstring(volume.fileSystemName, length)),
                             (device.characteristics & kFileRemoteDevice) != 0);
}

// Reads a file whole. `access` may add GENERIC_WRITE: the executable is
// opened for writing too, so that a read-only, locked or protected one is
// refused before anything is written, as the rename that replaces it is not
// refused everywhere (nor the open itself, for an administrator under Wine,
// hence the explicit look at the read-only attribute).
// With `identity`, the file's identity, size and last write as the handle
// read it; with `identityLasts`, whether its volume keeps that identity.
std::vector<unsigned char> read_whole_file(const std::string& path, DWORD access, const char* what,
                                           const char* after = "",
                                           BY_HANDLE_FILE_INFORMATION* identity = nullptr,
                                           bool* identityLasts = nullptr) {
  HANDLE opened = INVALID_HANDLE_VALUE;
  const DWORD openError = held(transient::Also::Nothing, [&]() -> unsigned long {
    opened = CreateFileW(widen(path).c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    return opened == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  });
  FileHandle file(opened);
  if (!file.valid()) fail_file(what, path, openError, after);
  if ((access & GENERIC_WRITE) || identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.get(), &info))
      fail_file(what, path, GetLastError(), after);
    if ((access & GENERIC_WRITE) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
      fail_file(what, path, ERROR_ACCESS_DENIED, after);
    // Shared for reading only: nobody writes it while it is read.
    if (identity) *identity = info;
  }
  if (identityLasts) *identityLasts = identity_lasts_on_volume_of(file.get());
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
std::wstring write_temp_beside(const std::string& exePath, const std::vector<unsigned char>& bytes) {
  const char* what = "Nie można zapisać poprawionej kopii pliku";
  wchar_t temp[MAX_PATH];
  if (!GetTempFileNameW(widen(folder_of(exePath)).c_str(), L"lmp", 0, temp))
    fail_file(what, exePath, GetLastError(), kUnchanged);
  DWORD error = NO_ERROR;
  {
    FileHandle file(CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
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
    DeleteFileW(temp);
    fail_file(what, exePath, error, kUnchanged);
  }
  return temp;
}

// A file opened for reading through a scanner's hold; `error` gets the
// system's code of a failure.
FileHandle open_to_read_held(const wchar_t* path, DWORD& error) {
  HANDLE opened = INVALID_HANDLE_VALUE;
  error = held(transient::Also::AccessDenied, [&]() -> unsigned long {
    opened = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    return opened == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  });
  return FileHandle(opened);
}

// Size and CRC-32 of the open file; `error` gets the system's code of a
// failure.
bool stamp_of(const FileHandle& file, std::vector<unsigned char>& buffer, FileStamp& stamp,
              DWORD& error) {
  if (!file.valid()) return false;
  if (!stamp_open_file(file.get(), buffer, stamp)) {
    error = GetLastError();
    return false;
  }
  return true;
}

// The files after a ReplaceFile that failed.
class AfterFailedReplace : public FailedReplaceFiles {
 public:
  AfterFailedReplace(const std::wstring& exePath, const wchar_t* backup,
                     std::vector<unsigned char>& buffer)
      : exePath_(exePath), backup_(backup), buffer_(buffer) {}
  bool exe_present() override { return present(exePath_.c_str()); }
  bool backup_present() override { return present(backup_); }
  bool put_back() override {
    const DWORD error = held(transient::Also::AccessDenied, [&]() -> unsigned long {
      return MoveFileExW(backup_, exePath_.c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : GetLastError();
    });
    return error == NO_ERROR;
  }
  bool exe_stamp(FileStamp& stamp) override {
    DWORD error = NO_ERROR;
    return stamp_of(open_to_read_held(exePath_.c_str(), error), buffer_, stamp, error);
  }

 private:
  static bool present(const wchar_t* path) {
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
  }
  const std::wstring& exePath_;
  const wchar_t* backup_;
  std::vector<unsigned char>& buffer_;
};

// The file ReplaceFile moved aside, at `backup`. Where the volume keeps a
// file's identity, `identity` is the file read: found there unchanged, the
// backup is the bytes read, `read`. Otherwise its stamp is read through a
// buffer taken before the replace.
class BackupOfExecutable : public ReplacedFile {
 public:
  BackupOfExecutable(const std::wstring& exePath, const wchar_t* backup,
                     std::vector<unsigned char>& buffer, const FileStamp& read,
                     const BY_HANDLE_FILE_INFORMATION* identity)
      : exePath_(exePath), backup_(backup), buffer_(buffer), read_(read), identity_(identity) {}

  bool backup_stamp(FileStamp& stamp) override {
    const FileHandle file = open_to_read_held(backup_, error_);
    BY_HANDLE_FILE_INFORMATION info;
    if (identity_ && file.valid() && GetFileInformationByHandle(file.get(), &info) &&
        same_file_unchanged(*identity_, info)) {
      stamp = read_;
      return true;
    }
    return stamp_of(file, buffer_, stamp, error_);
  }
  void remove_backup() override {
    held(transient::Also::AccessDenied, [&]() -> unsigned long {
      return DeleteFileW(backup_) ? 0 : GetLastError();
    });
  }
  bool put_back() override {
    error_ = held(transient::Also::AccessDenied, [&]() -> unsigned long {
      return MoveFileExW(backup_, exePath_.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : GetLastError();
    });
    return error_ == NO_ERROR;
  }
  DWORD error() const { return error_; }

 private:
  const std::wstring& exePath_;
  const wchar_t* backup_;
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
void replace_executable(const std::string& exePath, const std::wstring& temp, const FileStamp& read,
                        const BY_HANDLE_FILE_INFORMATION* identity) {
  const char* what = "Nie można zastąpić pliku";
  const std::wstring exe = widen(exePath);
  wchar_t backup[MAX_PATH];
  if (!GetTempFileNameW(widen(folder_of(exePath)).c_str(), L"lmo", 0, backup)) {
    const DWORD error = GetLastError();
    DeleteFileW(temp.c_str());
    fail_file(what, exePath, error, kUnchanged);
  }
  // Only the unique name is wanted: the replace makes the file itself.
  DeleteFileW(backup);
  // Everything the check after the replace needs is taken before it.
  const std::string kept =
      std::string(" Plik programu został zachowany pod nazwą \"") + narrow(backup) + "\".";
  const std::string wrongVersion = wrong_version_message(exePath, kUnchanged + 1 /* no leading space */);
  std::vector<unsigned char> buffer(64 * 1024);
  // ReplaceFile merges the attributes on Windows but not under Wine: the new
  // file gets them first. A patched file is one to be archived again.
  const DWORD attributes = GetFileAttributesW(exe.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    SetFileAttributesW(temp.c_str(), (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)) |
                                         FILE_ATTRIBUTE_ARCHIVE);
  // A scanner that holds the executable or the new copy makes the replace
  // fail with everything still under its name: it is tried again.
  DWORD replaceError = NO_ERROR;
  for (unsigned pause = 0;; ++pause) {
    if (apply_exe_patch_replace_file(exe.c_str(), temp.c_str(), backup, 0, nullptr, nullptr)) {
      replaceError = NO_ERROR;
      break;
    }
    replaceError = GetLastError();
    const bool untouched = GetFileAttributesW(exe.c_str()) != INVALID_FILE_ATTRIBUTES &&
                           GetFileAttributesW(temp.c_str()) != INVALID_FILE_ATTRIBUTES &&
                           GetFileAttributesW(backup) == INVALID_FILE_ATTRIBUTES;
    const bool hold = transient::is_hold(replaceError, transient::Also::AccessDenied) ||
                      replaceError == ERROR_UNABLE_TO_REMOVE_REPLACED;
    if (!untouched || !hold || pause + 1 == transient::kTries) break;
    apply_exe_patch_pause(transient::kPausesMs[pause]);
  }
  if (replaceError == NO_ERROR) {
    BackupOfExecutable replaced(exe, backup, buffer, read, identity);
    FileStamp found = {0, 0};
    switch (check_replaced(replaced, read, found)) {
      case ReplaceCheck::Done:
        return;
      case ReplaceCheck::OtherFilePutBack:
        throw WrongVersionError(wrongVersion, found);
      case ReplaceCheck::OtherFileKept:
      case ReplaceCheck::UnreadableKept:
        throw ExecutableNotInPlaceError(std::string(what) + " \"" + exePath + "\": " +
                                        system_error_text(replaced.error()) + "." + kept);
      case ReplaceCheck::UnreadablePutBack:
        fail_file(what, exePath, replaced.error(), kUnchanged);
    }
  }
  // The replace stopped before the executable was moved aside, or after it
  // was moved aside but before the new file took its name
  // (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2): the original goes back under its
  // name, and is checked there.
  DeleteFileW(temp.c_str());
  AfterFailedReplace files(exe, backup, buffer);
  const FailedReplace outcome = undo_failed_replace(files, read);
  const std::string text = std::string(what) + " \"" + exePath + "\": " +
                           system_error_text(replaceError) + "." +
                           failed_replace_outcome(outcome, exePath, narrow(backup));
  if (outcome == FailedReplace::Unchanged || outcome == FailedReplace::PutBack) throw PatchError(text);
  throw ExecutableNotInPlaceError(text);
}

// Files an interrupted run left beside the executable: its patched copy,
// and the original moved aside, now that the executable itself is found in
// its place and read.
void remove_interrupted_run_files(const std::string& exePath) {
  const std::wstring folder = widen(folder_of(exePath));
  WIN32_FIND_DATAW found;
  for (const wchar_t* pattern : {L"lmp*.tmp", L"lmo*.tmp"}) {
    HANDLE search = FindFirstFileW((folder + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          is_replace_temp_name(narrow(found.cFileName)))
        DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
}

}  // namespace

void apply_exe_patch(const std::string& listPath, const std::string& exePath) {
  const std::vector<unsigned char> list =
      read_whole_file(listPath, GENERIC_READ, "Nie można odczytać listy poprawek");
  BY_HANDLE_FILE_INFORMATION identity;
  bool identityLasts = false;
  std::vector<unsigned char> image = read_whole_file(
      exePath, GENERIC_READ | GENERIC_WRITE, "Nie można otworzyć do zapisu pliku programu",
      kUnchanged, &identity, &identityLasts);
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
  remove_interrupted_run_files(exePath);
  patch_image(reinterpret_cast<const char*>(list.data()), list.size(), image);

  const std::wstring temp = write_temp_beside(exePath, image);
  if (apply_exe_patch_before_replace) apply_exe_patch_before_replace(exePath);
  replace_executable(exePath, temp, read, identityLasts ? &identity : nullptr);
}
