/*
 * Works out whether the archive's contents fit on the drive. parse_listing turns a "Name = value"
 * listing into items, room_needed adds up their growth in whole clusters, and room_refusal
 * compares the gathered facts and words the result, with an empty text meaning no objection.
 */
#include "installer/install/room_check.h"

#include <cstdio>

namespace langmend {

namespace {

const unsigned long long kGiB = 1ull << 30;

std::string trim_cr(const std::string& line) {
  // With CRLF line ends the exact comparisons in parse_listing, such as the dashes and "Folder =
  // +", would fail without this.
  return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

bool starts_with(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool parse_size(const std::string& digits, unsigned long long& value) {
  if (digits.empty()) return true;  // a folder's empty size
  unsigned long long v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    // Tested before multiplying: at or below this bound, v * 10 + 9 still fits in 64 bits.
    if (v > (~0ull - 9) / 10) return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  value = v;
  return true;
}

}  // namespace

bool parse_listing(const std::string& text, std::vector<ArchiveItem>& items) {
  items.clear();
  bool inItems = false;
  bool any = false;
  ArchiveItem item;
  bool open = false;
  // Stores the item being read, if there is one, and resets it so that a size or folder mark
  // cannot carry over to the next.
  auto close = [&] {
    if (open) items.push_back(item);
    open = false;
    item = ArchiveItem();
  };
  std::size_t start = 0;
  // With "<=" an empty text or an empty last line gets one pass; start then moves beyond the size
  // and ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = trim_cr(text.substr(start, end - start));
    start = end + 1;
    // The archive's own properties come first, above a line of dashes.
    if (!inItems) {
      inItems = line == "----------";
      any = any || inItems;
      continue;
    }
    if (line.empty()) {
      close();
    } else if (starts_with(line, "Path = ")) {
      // A new path also ends the previous item, so items stay apart even without a blank line
      // between them.
      close();
      open = true;
      item.path = line.substr(7);
    } else if (open && starts_with(line, "Size = ")) {
      // On failure items holds only the entries closed so far, so the caller must not use it.
      if (!parse_size(line.substr(7), item.size)) return false;
    } else if (open && line == "Folder = +") {
      item.folder = true;
    } else if (open && starts_with(line, "Attributes = D")) {
      item.folder = true;
    }
  }
  close();
  // False when the line of dashes never came; an archive listed with no entries still succeeds.
  return any;
}

unsigned long long on_disk(unsigned long long size, unsigned long clusterBytes) {
  // A cluster size of 0 is replaced by 4096, which also avoids a division by zero. 5000 bytes then
  // take two clusters, 8192.
  const unsigned long long cluster = clusterBytes ? clusterBytes : 4096;
  const unsigned long long clusters = size / cluster + (size % cluster ? 1 : 0);
  return clusters * cluster;
}

unsigned long long room_needed(const std::vector<ArchiveItem>& items, unsigned long clusterBytes,
                               const ExistingFile& existing) {
  unsigned long long needed = 0;
  for (const ArchiveItem& item : items) {
    if (item.folder) continue;
    const unsigned long long size = on_disk(item.size, clusterBytes);
    unsigned long long old = 0;
    if (existing && existing(item.path, old)) old = on_disk(old, clusterBytes);
    // Only growth counts: with 4096-byte clusters, 10000 bytes over an old 5000 need 12288 - 8192
    // = 4096. A file that shrinks adds nothing and is not credited against the others.
    if (size > old) needed += size - old;
  }
  return needed;
}

std::string gigabytes(unsigned long long bytes, bool roundUp) {
  // Tenths without overflow: the whole GiB and the rest apart.
  const unsigned long long rest = (bytes % kGiB) * 10;
  unsigned long long tenths = bytes / kGiB * 10 + rest / kGiB;
  // 1.25 GiB gives 12 tenths with a remainder, so "1,2" rounded down and "1,3" rounded up.
  if (roundUp && rest % kGiB) ++tenths;
  char text[40];
  std::snprintf(text, sizeof text, "%llu,%llu", tenths / 10, tenths % 10);
  return text;
}

std::string drive_name(const std::string& volumePath) {
  std::string name = volumePath;
  // "C:\" becomes "C:", while a lone separator is kept so that the name does not end up empty.
  if (name.size() > 1 && (name.back() == '\\' || name.back() == '/')) name.pop_back();
  return name;
}

std::string room_refusal(const RoomFacts& facts) {
  if (!facts.writable)
    return "Nie można zapisywać w folderze, w którym leży paczka spolszczenia:\n" + facts.folder +
           "\n\nInstalator rozpakowuje archiwum tr.7z w tym folderze, a paczka leży zapewne na "
           "płycie CD lub DVD albo w folderze tylko do odczytu.\n\nSkopiuj cały folder paczki "
           "spolszczenia na dysk twardy i uruchom instalator stamtąd.";
  // If either figure is unknown the check does not block, and a need equal to the free space
  // passes.
  if (!facts.sizeKnown || !facts.freeKnown || facts.needed <= facts.available) return "";
  return "Na dysku " + facts.drive + " jest za mało miejsca, by rozpakować pliki spolszczenia.\n\n"
         "Potrzeba: " + gigabytes(facts.needed, true) + " GB\nWolne: " +
         gigabytes(facts.available, false) + " GB\n\nZwolnij miejsce na dysku " + facts.drive +
         " i kliknij [Dalej >] jeszcze raz albo skopiuj cały folder paczki spolszczenia na "
         "inny dysk i uruchom instalator stamtąd.";
}

}  // namespace langmend
