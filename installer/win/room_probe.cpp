#include "installer/win/room_probe.h"

#include <windows.h>

#include <vector>

#include "installer/win/extractor_process.h"
#include "installer/patch/win/win_file.h"
#include "installer/patch/win/win_text.h"

namespace {

std::string WithSlash(const std::string& folder) {
  return !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
}

// False when the listing could not run to its end or 7-Zip failed (the
// extraction then tells its own failure); `damaged` when 7-Zip listed the
// archive and the listing does not parse.
bool ListArchive(const std::string& folder, const std::string& extractor,
                 const std::string& archive, HANDLE cancel,
                 std::vector<langmend::ArchiveItem>& items, bool& damaged) {
  ExtractorProcess listing;
  DWORD error = 0;
  // Names in UTF-8, whatever the system's code pages, as the paths here are.
  if (!listing.Start(extractor, "l -slt -sccUTF-8 \"" + archive + "\"", folder, true, error))
    return false;
  DWORD code = 1;
  if (!listing.Wait(60000, cancel)) {
    listing.Stop();
    return false;
  }
  if (!listing.Ended(code) || code != 0) return false;
  damaged = !langmend::parse_listing(listing.Output(), items);
  return !damaged;
}

}  // namespace

langmend::RoomFacts ProbeRoom(const std::string& folder, const std::string& extractor,
                              const std::string& archive, HANDLE cancel) {
  langmend::RoomFacts facts;
  facts.folder = folder;
  facts.writable = create_probe_file(folder) == 0;
  if (!facts.writable) return facts;

  const std::wstring wideFolder = widen(folder);
  wchar_t volumeBuffer[MAX_PATH] = L"";
  const std::string volume = GetVolumePathNameW(wideFolder.c_str(), volumeBuffer, MAX_PATH)
                                 ? narrow(volumeBuffer)
                                 : folder;
  facts.drive = langmend::drive_name(volume);
  ULARGE_INTEGER available;
  facts.freeKnown = GetDiskFreeSpaceExW(wideFolder.c_str(), &available, nullptr, nullptr) != 0;
  facts.available = facts.freeKnown ? available.QuadPart : 0;
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  const unsigned long cluster =
      GetDiskFreeSpaceW(widen(WithSlash(volume)).c_str(), &sectorsPerCluster, &bytesPerSector,
                        &freeClusters, &clusters)
          ? sectorsPerCluster * bytesPerSector
          : 0;

  std::vector<langmend::ArchiveItem> items;
  facts.sizeKnown = ListArchive(folder, extractor, archive, cancel, items, facts.damaged);
  if (!facts.sizeKnown) return facts;
  const std::string base = WithSlash(folder);
  facts.needed = langmend::room_needed(
      items, cluster, [&base](const std::string& path, unsigned long long& size) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW(widen(base + path).c_str(), GetFileExInfoStandard, &data) ||
            (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          return false;
        size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        return true;
      });
  return facts;
}

RoomProbeThread::RoomProbeThread() : cancel_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

RoomProbeThread::~RoomProbeThread() {
  Cancel();
  if (cancel_) CloseHandle(cancel_);
}

bool RoomProbeThread::Start(const std::string& folder, const std::string& extractor,
                            const std::string& archive) {
  Cancel();
  folder_ = folder;
  extractor_ = extractor;
  archive_ = archive;
  if (cancel_) ResetEvent(cancel_);
  thread_ = CreateThread(nullptr, 0, &RoomProbeThread::Run, this, 0, nullptr);
  if (thread_) return true;
  facts_ = ProbeRoom(folder_, extractor_, archive_, cancel_);
  return false;
}

DWORD WINAPI RoomProbeThread::Run(LPVOID self) {
  auto* probe = static_cast<RoomProbeThread*>(self);
  probe->facts_ = ProbeRoom(probe->folder_, probe->extractor_, probe->archive_, probe->cancel_);
  return 0;
}

bool RoomProbeThread::Done(langmend::RoomFacts& facts) {
  if (thread_) {
    if (WaitForSingleObject(thread_, 0) == WAIT_TIMEOUT) return false;
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  facts = facts_;
  return true;
}

void RoomProbeThread::Cancel() {
  if (!thread_) return;
  if (cancel_) SetEvent(cancel_);
  // The listing is stopped at once; its reader ends with it.
  WaitForSingleObject(thread_, 15000);
  CloseHandle(thread_);
  thread_ = nullptr;
}
