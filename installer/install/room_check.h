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
// (the listing failed), and the size is then unknown.
bool parse_listing(const std::string& text, std::vector<ArchiveItem>& items);

// A file's size on a drive of the given cluster size (0: taken as 4096).
unsigned long long on_disk(unsigned long long size, unsigned long clusterBytes);

// The size on disk of a file an earlier run left at an item's path;
// false when there is none.
typedef std::function<bool(const std::string& path, unsigned long long& size)> ExistingFile;

// What unpacking the items takes from the drive: each file's clusters less
// those of the file already in its place, which 7-Zip overwrites.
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
  unsigned long long needed = 0;
  bool freeKnown = false;
  unsigned long long available = 0;  // free to this user on the drive
  std::string drive;           // drive_name of the folder's volume
};

// The box's text when the payload cannot be unpacked there; empty when it
// can, or when too little is known to say it cannot (the extraction then
// shows its own outcome).
std::string room_refusal(const RoomFacts& facts);

}  // namespace langmend
