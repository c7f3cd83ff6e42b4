// The line after the entries that names the executables a list was made
// from and for: its checksum, its reading, and that the entries above it are
// applied exactly as without it.
#include "installer/patch/patch_trailer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Crc32, KnownValuesAndPieces) {
  EXPECT_EQ(crc32_update(0, "", 0), 0u);
  EXPECT_EQ(crc32_update(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(crc32_update(0, "The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
  // Fed in pieces of every length from 1 to 17 (the eight-byte steps and
  // the bytes left over), the sum is that of the whole.
  std::vector<unsigned char> bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 131 + 7);
  const std::uint32_t whole = crc32_update(0, bytes.data(), bytes.size());
  for (std::size_t piece = 1; piece <= 17; ++piece) {
    std::uint32_t crc = 0;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      crc = crc32_update(crc, bytes.data() + at, std::min(piece, bytes.size() - at));
    EXPECT_EQ(crc, whole) << "pieces of " << piece;
  }
}

// Bit by bit, as the polynomial defines it.
std::uint32_t reference_crc32(const unsigned char* p, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  while (n--) {
    crc ^= *p++;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

// Lengths around every step of the fast paths (16, 64 bytes), at every
// alignment, and a long run.
TEST(Crc32, AgreesWithTheBitwiseDefinition) {
  std::vector<unsigned char> bytes(70000);
  std::uint32_t state = 99;
  for (unsigned char& b : bytes) b = static_cast<unsigned char>((state = state * 1664525u + 1013904223u) >> 24);
  for (std::size_t start = 0; start < 16; ++start) {
    for (std::size_t n : {0, 1, 15, 16, 17, 63, 64, 65, 79, 80, 127, 128, 129, 1000, 4099}) {
      EXPECT_EQ(crc32_update(0, bytes.data() + start, n), reference_crc32(bytes.data() + start, n))
          << "start " << start << ", " << n << " bytes";
    }
  }
  EXPECT_EQ(crc32_update(0, bytes.data(), bytes.size()),
            reference_crc32(bytes.data(), bytes.size()));
  // Continued from a sum in progress.
  const std::uint32_t head = crc32_update(0, bytes.data(), 333);
  EXPECT_EQ(crc32_update(head, bytes.data() + 333, bytes.size() - 333),
            reference_crc32(bytes.data(), bytes.size()));
}

std::string entries(int count = kPatchEntryCount) {
  std::string text;
  for (int k = 0; k < count; ++k) text += std::to_string(k % 100) + "|" + std::to_string(k) + "\r\n";
  return text;
}

const PatchTrailer kTrailer{{4194304, 0x1A2B3C4D}, {4194304, 0x0000BEEF}};

TEST(PatchTrailer, WrittenAndReadBack) {
  const std::string line = format_patch_trailer(kTrailer);
  EXPECT_EQ(line, "#vlmpatch original=4194304:1A2B3C4D translated=4194304:0000BEEF\r\n");
  for (const std::string& tail : {line, line.substr(0, line.size() - 2), line + "more\r\n",
                                  line + std::string("\0x", 2)}) {
    const std::string list = entries() + tail;
    PatchTrailer t{};
    ASSERT_TRUE(find_patch_trailer(list.data(), list.size(), t)) << tail;
    EXPECT_TRUE(t.original == kTrailer.original);
    EXPECT_TRUE(t.translated == kTrailer.translated);
  }
}

TEST(PatchTrailer, LargestSizeIsRead) {
  const PatchTrailer largest{{4294967295u, 1}, {4294967295u, 2}};
  const std::string list = entries() + format_patch_trailer(largest);
  PatchTrailer t{};
  ASSERT_TRUE(find_patch_trailer(list.data(), list.size(), t));
  EXPECT_EQ(t.original.size, 4294967295u);
  EXPECT_EQ(t.translated.size, 4294967295u);
}

TEST(PatchTrailer, ListsWithoutOne) {
  const std::string line = format_patch_trailer(kTrailer);
  const std::string cases[] = {
      entries(),
      entries() + "12|34\r\n" + line,               // not the first line after the entries
      entries(kPatchEntryCount - 1) + line,         // the trailer would be the last entry
      entries() + std::string(1, '\0') + line,      // after the end of the text
      entries() + " " + line,
      entries() + "#VLMPATCH original=1:00000000 translated=1:00000000\r\n",
  };
  for (const std::string& list : cases) {
    PatchTrailer t{};
    EXPECT_FALSE(find_patch_trailer(list.data(), list.size(), t));
  }
}

TEST(PatchTrailer, DamagedOneIsAnErrorOnItsLine) {
  const char* const damaged[] = {
      "#vlmpatch",
      "#vlmpatch\r\n",
      "#vlmpatch original=4194304:1A2B3C4D\r\n",
      "#vlmpatch original=4194304:1a2b3c4d translated=4194304:0000BEEF\r\n",  // lower case
      "#vlmpatch original=4194304:1A2B3C4 translated=4194304:0000BEEF\r\n",
      "#vlmpatch original=:1A2B3C4D translated=4194304:0000BEEF\r\n",
      "#vlmpatch original=04194304:1A2B3C4D translated=4194304:0000BEEF\r\n",
      "#vlmpatch original=99999999999999999999:1A2B3C4D translated=1:0000BEEF\r\n",
      // Beyond 32 bits: a 32-bit build would read 4294967297 as 1.
      "#vlmpatch original=4294967296:1A2B3C4D translated=1:0000BEEF\r\n",
      "#vlmpatch original=1:1A2B3C4D translated=4294967297:0000BEEF\r\n",
      "#vlmpatch original=4194304:1A2B3C4D translated=4194304:0000BEEF \r\n",
      "#vlmpatch original=4194304:1A2B3C4D translated=4194304:0000BEEF\n",
      "#vlmpatch  original=4194304:1A2B3C4D translated=4194304:0000BEEF\r\n",
  };
  for (const char* tail : damaged) {
    const std::string list = entries() + tail;
    PatchTrailer t{};
    try {
      find_patch_trailer(list.data(), list.size(), t);
      ADD_FAILURE() << "accepted: " << tail;
    } catch (const PatchError& e) {
      EXPECT_EQ(e.line(), kPatchEntryCount + 1) << tail;
    }
  }
}

// The installer reads nothing after the last entry as an entry: a list with
// the trailer patches exactly as the same list without it.
TEST(PatchTrailer, EntriesApplyAsWithout) {
  const std::string plain = entries();
  const std::string withTrailer = plain + format_patch_trailer(kTrailer);
  std::vector<unsigned char> a(200, 0x11), b(200, 0x11);
  patch_image(plain.data(), plain.size(), a);
  patch_image(withTrailer.data(), withTrailer.size(), b);
  EXPECT_TRUE(a == b);
  std::size_t end = 0;
  ASSERT_TRUE(patch_list_end(withTrailer.data(), withTrailer.size(), end));
  EXPECT_EQ(end, plain.size());
}

TEST(PatchTrailer, MatchTarget) {
  struct Case {
    FileStamp exe;
    TargetVersion expected;
  } const cases[] = {
      {{4194304, 0x1A2B3C4D}, TargetVersion::Original},
      {{4194304, 0x0000BEEF}, TargetVersion::Translated},
      {{4194304, 0x1A2B3C4E}, TargetVersion::Other},
      {{4194305, 0x1A2B3C4D}, TargetVersion::Other},  // the sum alone is not enough
      {{0, 0}, TargetVersion::Other},
  };
  for (const Case& c : cases)
    EXPECT_EQ(match_target(kTrailer, c.exe), c.expected) << c.exe.size << " " << c.exe.crc;
}

}  // namespace
