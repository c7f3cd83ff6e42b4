// Sizes from 7-Zip's technical listing: digits only and at most 2^63, sums
// that never wrap, and a listing that does not read as one refused.
#include "installer/patch/listed_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(ListedSize, DigitsOnlyAndAtMostTwoToTheSixtyThree) {
  const struct {
    const char* text;
    bool ok;
    std::uint64_t value;
  } cases[] = {
      {"0", true, 0},
      {"3", true, 3},
      {"5368709120", true, 5368709120ull},
      {"0005", true, 5},
      {"9223372036854775808", true, 1ull << 63},
      {"9223372036854775809", false, 0},
      {"18446744073709551609", false, 0},  // 2^64 - 7: would make the room needed 0
      {"18446744073709551616", false, 0},
      {"99999999999999999999999", false, 0},
      {"", false, 0},
      {"-5", false, 0},  // strtoull takes it as 2^64 - 5
      {"+5", false, 0},
      {" 5", false, 0},
      {"5 ", false, 0},
      {"12abc", false, 0},
      {"0x10", false, 0},
      {"1e9", false, 0},
  };
  for (const auto& c : cases) {
    // 77 is not the value of any row. A refused text must leave it in place, so the caller's
    // variable is written only on success.
    std::uint64_t v = 77;
    EXPECT_EQ(parse_listed_size(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 77u) << c.text;
  }
}

TEST(ListedSize, SumsSaturate) {
  // A sum past the top stays at UINT64_MAX: 2^63 + 2^63 would wrap to 0, and adding 4096 to that
  // would ask for just 4096 bytes. UINT64_MAX - 1 + 1 reaches the top without overflowing.
  EXPECT_EQ(add_sizes(1, 2), 3u);
  EXPECT_EQ(add_sizes(1ull << 63, 1ull << 63), UINT64_MAX);
  EXPECT_EQ(add_sizes(add_sizes(1ull << 63, 1ull << 63), 4096), UINT64_MAX);
  EXPECT_EQ(add_sizes(UINT64_MAX - 1, 1), UINT64_MAX);
}

// The folder's empty Size adds nothing, so the first listing gives 3 + 4096 = 4099. One bad size
// refuses the whole listing, and so does a text without any item, which must not pass as a total
// of 0.
TEST(ListedSize, ListingTotalOrRefused) {
  const struct {
    const char* what;
    std::string listing;
    bool ok;
    std::uint64_t total;
  } cases[] = {
      {"files and a folder", "Path = fld\r\nSize = \r\nFolder = +\r\n\r\nPath = fld\\a\r\nSize = 3\r\n\r\n"
                             "Path = fld\\b\r\nSize = 4096\r\n", true, 4099},
      {"two halves of 2^64 and 4096",
       "Path = a\nSize = 9223372036854775808\n\nPath = b\nSize = 9223372036854775808\n\nPath = c\nSize = 4096\n",
       true, UINT64_MAX},
      {"a size beyond 2^63", "Path = a\nSize = 18446744073709551609\n", false, 0},
      {"a negative size", "Path = a\nSize = -5\n", false, 0},
      {"junk after the digits", "Path = a\nSize = 12 KB\n", false, 0},
      {"no item at all", "ERROR: tr.7z\r\nCannot open the file as archive\r\n", false, 0},
      {"empty", "", false, 0},
  };
  for (const auto& c : cases) {
    // Compared only for accepted listings; what a refused one leaves here is not fixed by this
    // test.
    std::uint64_t total = 1;
    EXPECT_EQ(listing_total(c.listing, total), c.ok) << c.what;
    if (c.ok) EXPECT_EQ(total, c.total) << c.what;
  }
}

}  // namespace
