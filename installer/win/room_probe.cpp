/*
 * Gathers the room facts in stages and returns early when a failed stage makes the rest pointless:
 * first the write test, then the drive's figures, then the archive's listing. The listing comes
 * from a run of the extractor, and its items are weighed with the cluster size and the sizes of
 * files already in the folder.
 */
#include "installer/win/room_probe.h"

#include <windows.h>

#include <vector>

#include "installer/win/extractor_process.h"
#include "installer/patch/win/win_file.h"

namespace {

std::string WithSlash(const std::string& folder) {
  return !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
}

bool ListArchive(const std::string& folder, const std::string& extractor,
                 const std::string& archive, std::vector<langmend::ArchiveItem>& items) {
  ExtractorProcess listing;
  DWORD error = 0;
  // Names in the ANSI code page, as the file functions here take them.
  if (!listing.Start(extractor, "l -slt -sccWIN \"" + archive + "\"", folder, true, error))
    return false;
  DWORD code = 1;
  // An extractor that hangs is given one minute, then ended, and the size counts as unknown.
  if (!listing.Wait(60000)) {
    listing.Stop();
    return false;
  }
  // Ended() must come before Output(): it waits for the reader thread, so that the listing is not
  // parsed half read.
  return listing.Ended(code) && code == 0 && langmend::parse_listing(listing.Output(), items);
}

}  // namespace

langmend::RoomFacts ProbeRoom(const std::string& folder, const std::string& extractor,
                              const std::string& archive) {
  langmend::RoomFacts facts;
  facts.folder = folder;
  facts.writable = create_probe_file(folder) == 0;
  if (!facts.writable) return facts;

  char volume[MAX_PATH] = "";
  // Without a volume root the folder itself stands in, so the calls below still have a path.
  if (!GetVolumePathNameA(folder.c_str(), volume, MAX_PATH)) lstrcpynA(volume, folder.c_str(), MAX_PATH);
  facts.drive = langmend::drive_name(volume);
  ULARGE_INTEGER available;
  facts.freeKnown = GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr) != 0;
  facts.available = facts.freeKnown ? available.QuadPart : 0;
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  // 8 sectors of 512 bytes make a cluster of 4096; a failed query gives 0.
  const unsigned long cluster =
      GetDiskFreeSpaceA(WithSlash(volume).c_str(), &sectorsPerCluster, &bytesPerSector,
                        &freeClusters, &clusters)
          ? sectorsPerCluster * bytesPerSector
          : 0;

  std::vector<langmend::ArchiveItem> items;
  facts.sizeKnown = ListArchive(folder, extractor, archive, items);
  if (!facts.sizeKnown) return facts;
  const std::string base = WithSlash(folder);
  facts.needed = langmend::room_needed(
      items, cluster, [&base](const std::string& path, unsigned long long& size) {
        // False, with size left alone, for a path that is missing or is a directory.
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA((base + path).c_str(), GetFileExInfoStandard, &data) ||
            (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          return false;
        size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        return true;
      });
  return facts;
}
