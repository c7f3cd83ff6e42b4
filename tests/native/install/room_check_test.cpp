/*
 * Checks how the installer decides whether the unpacked archive will fit on the drive. A 7-Zip
 * listing is parsed into items, their sizes are turned into the room needed, and that figure is
 * compared with the free space to give a refusal text or none. Each stage is tested by itself with
 * made-up figures, so neither an archive nor a full drive is needed. Sizes above 4 GiB recur
 * throughout to catch arithmetic done in 32 bits.
 */
#include "installer/install/room_check.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using langmend::ArchiveItem;
using langmend::RoomFacts;

namespace {

// The ull type matters: products such as 5 * kGiB do not fit in 32 bits.
const unsigned long long kMiB = 1ull << 20;
const unsigned long long kGiB = 1ull << 30;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// 7-Zip 21.07's technical listing of a small tr.7z under Windows (CRLF,
// backslashes), a folder given both ways 7-Zip versions mark one.
const char* const kListing =
    "\r\n7-Zip (a) 21.07 (x86) : Copyright (c) 1999-2021 Igor Pavlov : 2021-12-26\r\n\r\n"
    "Scanning the drive for archives:\r\n1 file, 5207 bytes (6 KiB)\r\n\r\n"
    "Listing archive: tr.7z\r\n\r\n--\r\nPath = tr.7z\r\nType = 7z\r\n"
    "Physical Size = 5207\r\nHeaders Size = 199\r\nMethod = Deflate\r\nSolid = +\r\n"
    "Blocks = 1\r\n\r\n----------\r\n"
    "Path = fld\r\nSize = 0\r\nPacked Size = 0\r\nAttributes = D\r\n\r\n"
    "Path = fld\\sub\r\nSize = \r\nFolder = +\r\n\r\n"
    "Path = fld\\import.bat\r\nSize = 3\r\nPacked Size = 5008\r\nAttributes = A\r\n\r\n"
    "Path = fld\\sub\\dane 50% 7.bin\r\nSize = 5368709120\r\nPacked Size = \r\n"
    "Attributes = A\r\n";

// The archive's own "Path = tr.7z" stands above the dashed line and must not become an item, so
// four items are expected and not five. One folder is marked by its attributes, the other by
// "Folder = +".
TEST(RoomCheck, ListingGivesEachItemWithItsSize) {
  std::vector<ArchiveItem> items;
  ASSERT_TRUE(langmend::parse_listing(kListing, items));
  // This has to be an ASSERT: the loop below runs to items.size(), and a fifth item would read
  // past the end of expected.
  ASSERT_EQ(items.size(), 4u);
  const struct {
    const char* path;
    unsigned long long size;
    bool folder;
  } expected[] = {{"fld", 0, true},
                  {"fld\\sub", 0, true},
                  {"fld\\import.bat", 3, false},
                  {"fld\\sub\\dane 50% 7.bin", 5 * kGiB, false}};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].path, expected[i].path);
    // The blank size of "fld\sub" counts as 0, and 5368709120 must arrive whole as 5 GiB.
    EXPECT_EQ(items[i].size, expected[i].size) << items[i].path;
    EXPECT_EQ(items[i].folder, expected[i].folder) << items[i].path;
  }
  // A failed listing (no item list) or a garbled size leaves the size unknown.
  EXPECT_FALSE(langmend::parse_listing("ERROR: tr.7z\r\nCannot open the file as archive\r\n", items));
  // The number is well formed but larger than 64 bits can hold, so it must be rejected instead of
  // wrapping to a small size.
  EXPECT_FALSE(langmend::parse_listing(
      "----------\r\nPath = a\r\nSize = 99999999999999999999999\r\n", items));
}

// Each file takes whole clusters; a file an earlier run left in its place is
// overwritten, so only what the new one takes beyond it is needed.
TEST(RoomCheck, NeededRoomCountsClustersLessEarlierFiles) {
  // With 4 KiB clusters, a.txt takes 4096 bytes for its single one, b.bin 6 GiB + 4096 because of
  // one byte over, and c.bin exactly 4096. The folder and the empty file add nothing.
  const std::vector<ArchiveItem> items = {{"fld", 0, true},
                                          {"fld\\a.txt", 1, false},
                                          {"fld\\b.bin", 6 * kGiB + 1, false},
                                          {"fld\\c.bin", 4096, false},
                                          {"fld\\empty", 0, false}};
  // Earlier files are rounded to clusters too. After a complete extraction b.bin needs 6 GiB +
  // 4096 and already holds as much, giving 0; subtracting its bare length would leave 4095. The
  // saving is also limited per file: an earlier a.txt of 8 GiB brings its own need to 0 but does
  // not reduce that of b.bin or c.bin.
  const struct {
    const char* what;
    unsigned long cluster;
    std::map<std::string, unsigned long long> earlier;
    unsigned long long needed;
  } cases[] = {
      {"nothing there, 4 KiB clusters", 4096, {}, 4096 + 6 * kGiB + 4096 + 4096},
      {"cluster size unknown counts 4 KiB", 0, {}, 4096 + 6 * kGiB + 4096 + 4096},
      {"32 KiB clusters (FAT32)", 32768, {}, 32768 + 6 * kGiB + 32768 + 32768},
      {"an earlier partial extraction", 4096,
       {{"fld\\a.txt", 1}, {"fld\\b.bin", 2 * kGiB}}, 4 * kGiB + 4096 + 4096},
      {"an earlier complete extraction", 4096,
       {{"fld\\a.txt", 1}, {"fld\\b.bin", 6 * kGiB + 1}, {"fld\\c.bin", 4096}}, 0},
      {"a bigger earlier file gives nothing to the others", 4096,
       {{"fld\\a.txt", 8 * kGiB}}, 6 * kGiB + 4096 + 4096},
  };
  for (const auto& c : cases) {
    // Stands in for the look at the disk: false means no earlier file, and size is then left
    // unset.
    const auto existing = [&c](const std::string& path, unsigned long long& size) {
      const auto it = c.earlier.find(path);
      if (it == c.earlier.end()) return false;
      size = it->second;
      return true;
    };
    EXPECT_EQ(langmend::room_needed(items, c.cluster, existing), c.needed) << c.what;
  }
}

TEST(RoomCheck, GigabytesWithOneDecimalAndComma) {
  // Up suits the room needed and down the room free, so rounding never makes a shortage look
  // smaller. 1.2 GiB is 1288490188.8 bytes, hence the two neighbouring values. The last row is the
  // largest 64-bit number, one byte short of 17179869184 GiB, where adding before dividing, or
  // multiplying by ten first, would overflow.
  const struct {
    unsigned long long bytes;
    const char* up;
    const char* down;
  } cases[] = {
      {0, "0,0", "0,0"},
      {1, "0,1", "0,0"},
      {kGiB, "1,0", "1,0"},
      {kGiB + 1, "1,1", "1,0"},
      {1288490188ull, "1,2", "1,1"},  // a byte below 1.2 GiB
      {1288490189ull, "1,3", "1,2"},  // a byte above it
      {4 * kGiB + 512 * kMiB, "4,5", "4,5"},
      {~0ull, "17179869184,0", "17179869183,9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(langmend::gigabytes(c.bytes, true), c.up) << c.bytes;
    EXPECT_EQ(langmend::gigabytes(c.bytes, false), c.down) << c.bytes;
  }
  // Only the trailing backslash goes; the two that open a network path stay.
  EXPECT_EQ(langmend::drive_name("D:\\"), "D:");
  EXPECT_EQ(langmend::drive_name("\\\\serwer\\gry\\"), "\\\\serwer\\gry");
}

// The decision on "Dalej >": a folder that takes no file is named first;
// then the room, compared in 64 bits; what is not known lets the extraction
// go on and show its own outcome.
TEST(RoomCheck, RefusedOnlyWhenItCannotFit) {
  RoomFacts base;
  base.folder = "E:\\Spolszczenie";
  base.sizeKnown = true;
  base.freeKnown = true;
  base.drive = "E:";
  // Builds each row from a copy of base, so rows cannot affect one another. The three flags are
  // neighbouring bools, and the compiler will not notice if two are swapped.
  const auto with = [&base](bool writable, bool sizeKnown, bool freeKnown,
                            unsigned long long needed, unsigned long long available) {
    RoomFacts f = base;
    f.writable = writable;
    f.sizeKnown = sizeKnown;
    f.freeKnown = freeKnown;
    f.needed = needed;
    f.available = available;
    return f;
  };
  // Just above 1.2 GiB, so it is shown as 1,3 when rounded up, while one byte less is shown as 1,1
  // when rounded down. That makes a shortage of a single byte visible in the message.
  const unsigned long long payload = 1288490189ull;
  // The unknown rows have 0 bytes available, so they would be refused if the flags were ignored.
  // The first read-only row is short of room as well, yet must get the folder message. In the row
  // above 4 GiB, figures cut to 32 bits would read 1,3 and 0,0 instead of 5,3 and 4,0.
  const struct {
    const char* what;
    RoomFacts facts;
    std::vector<const char*> inMessage;  // empty: goes on
  } cases[] = {
      {"fits with room to spare", with(true, true, true, payload, 40 * kGiB), {}},
      {"fits exactly", with(true, true, true, payload, payload), {}},
      {"one byte short", with(true, true, true, payload, payload - 1),
       {"Na dysku E: jest za mało miejsca", "Potrzeba: 1,3 GB", "Wolne: 1,1 GB",
        "kliknij [Dalej >] jeszcze raz"}},
      {"above 4 GiB needed, 4 GiB free (no 32-bit wrap)",
       with(true, true, true, 4 * kGiB + payload, 4 * kGiB),
       {"Potrzeba: 5,3 GB", "Wolne: 4,0 GB"}},
      {"nothing free", with(true, true, true, 4096, 0), {"Potrzeba: 0,1 GB", "Wolne: 0,0 GB"}},
      {"size unknown", with(true, false, true, payload, 0), {}},
      {"free space unknown", with(true, true, false, payload, 0), {}},
      {"read-only folder", with(false, true, true, payload, 0),
       {"Nie można zapisywać w folderze", "E:\\Spolszczenie",
        "Skopiuj cały folder paczki spolszczenia na dysk twardy i uruchom instalator stamtąd."}},
      {"read-only folder, nothing known", with(false, false, false, 0, 0),
       {"Nie można zapisywać w folderze"}},
  };
  for (const auto& c : cases) {
    const std::string message = langmend::room_refusal(c.facts);
    // Catches both mistakes, a refusal where the row goes on and silence where it should refuse;
    // the loop below checks nothing when inMessage is empty.
    EXPECT_EQ(message.empty(), c.inMessage.empty()) << c.what << ": " << message;
    for (const char* part : c.inMessage) EXPECT_TRUE(Contains(message, part)) << c.what << ": " << message;
  }
}

}  // namespace
