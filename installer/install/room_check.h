// Whether the payload can be unpacked where the package lies, decided on
// "Dalej >" before anything is written: the package folder must take a new
// file, and its drive must hold what tr.7z unpacks to, less what an earlier
// run already unpacked there. No Windows calls here: the form supplies the
// archive's listing and what it learned from the drive.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace langmend {

// One item of the archive, as 7-Zip's technical listing ("l -slt") gives it.
struct ArchiveItem {
  std::string path;  // relative to the extraction folder, as listed
  unsigned long long size = 0;
  bool folder = false;
};

// The items of a technical listing; false when the text holds no item list
// or a size that is not one (digits only, at most 2^63): the archive is
// then taken as damaged.
bool parse_listing(const std::string& text, std::vector<ArchiveItem>& items);

// A file's size on a drive of the given cluster size (0: taken as 4096).
unsigned long long on_disk(unsigned long long size, unsigned long clusterBytes);

// The size on disk of a file an earlier run left at an item's path;
// false when there is none.
typedef std::function<bool(const std::string& path, unsigned long long& size)> ExistingFile;

// What unpacking the items takes from the drive: each file's clusters less
// those of the file already in its place, which 7-Zip overwrites; the sum
// saturates rather than wraps.
unsigned long long room_needed(const std::vector<ArchiveItem>& items, unsigned long clusterBytes,
                               const ExistingFile& existing);

// Bytes in GB (2^30, as Explorer counts) with one decimal and a decimal comma:
// "1,2". Rounded up where it says what is needed, down where it says what is
// free, so that a refusal never reads "1,2 GB needed, 1,2 GB free".
std::string gigabytes(unsigned long long bytes, bool roundUp);

// "D:" from the volume path "D:\"; a share or a mounted folder keeps its path.
std::string drive_name(const std::string& volumePath);

// What "Dalej >" learned about the package's folder and drive.
struct RoomFacts {
  std::string folder;          // the package folder
  bool writable = true;        // a file could be created there
  bool sizeKnown = false;      // the archive was listed
  bool damaged = false;        // 7-Zip listed it, and the listing does not parse
  unsigned long long needed = 0;
  bool freeKnown = false;
  unsigned long long available = 0;  // free to this user on the drive
  std::string drive;           // drive_name of the folder's volume
};

// The status while "Dalej >" lists the archive (an antivirus may scan it
// for a while on its first open).
extern const char* const kRoomCheckStatus;

// The package's files every run needs beside the installer (a first run
// removes the others once they are installed).
extern const char* const kPackageFiles[3];

// A path on a network share: "\\server\share\...", also in its long form
// "\\?\UNC\...". cmd.exe cannot make such a folder its current one: it
// warns and runs the script in the Windows folder. A mapped drive letter is
// no such path.
bool is_network_path(const std::string& folder);

// The box's text on "Dalej >" before anything is looked at further: the
// package folder is on a network share, or the package's files are not
// beside the installer (Explorer started it from inside the zip, or the zip
// was not unpacked whole); `missing` are full paths. Empty when neither.
std::string package_refusal(const std::string& folder, const std::vector<std::string>& missing);

// The box's text when the payload cannot be unpacked there (a damaged
// archive first); empty when it can, or when too little is known to say it
// cannot (the extraction then shows its own outcome).
std::string room_refusal(const RoomFacts& facts);

}  // namespace langmend
