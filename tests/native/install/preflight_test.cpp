#include "installer/install/preflight.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The version strings as a version resource holds them: UTF-16LE key,
// zero padding to a 32-bit boundary, UTF-16LE value.
std::string VersionString(const std::string& key, const std::string& value, int padding) {
  std::string out;
  for (char c : key) out += {c, '\0'};
  out += std::string(2 + 2 * padding, '\0');
  for (char c : value) out += {c, '\0'};
  return out + std::string(2, '\0');
}

bool Ours(const std::string& bytes) {
  return langmend::carries_our_utility_strings(reinterpret_cast<const unsigned char*>(bytes.data()),
                                               bytes.size());
}

TEST(Preflight, OurUtilityIsKnownByItsVersionStrings) {
  const std::string product = VersionString("ProductName", "Spolszczenie Velmora Saga", 0);
  const std::string name = VersionString("OriginalFilename", "VLMConfig.exe", 1);
  EXPECT_TRUE(Ours("MZ..." + product + "...." + name + "..."));
  EXPECT_TRUE(Ours(name + product));
  // Only one of the two, another program of the team, the game's own, or
  // the strings in 8-bit text.
  EXPECT_FALSE(Ours("MZ" + product));
  EXPECT_FALSE(Ours("MZ" + product + VersionString("OriginalFilename", "Langmend.exe", 1)));
  EXPECT_FALSE(Ours("MZ" + VersionString("ProductName", "Velmora Saga", 0) + name));
  EXPECT_FALSE(Ours("MZ ProductName Spolszczenie Velmora Saga OriginalFilename VLMConfig.exe"));
  EXPECT_FALSE(Ours(""));
}

TEST(Preflight, RoomIsCountedInClustersAndShownInMegabytes) {
  EXPECT_EQ(langmend::room_for(0), 0u);
  EXPECT_EQ(langmend::room_for(1), 65536u);
  EXPECT_EQ(langmend::room_for(65536), 65536u);
  // Beyond 32 bits: a 5 GiB file.
  EXPECT_EQ(langmend::room_for(5ull << 30), 5ull << 30);
  EXPECT_EQ(langmend::megabytes(0, true), "0,0 MB");
  EXPECT_EQ(langmend::megabytes(1, true), "0,1 MB");
  EXPECT_EQ(langmend::megabytes(1, false), "0,0 MB");
  EXPECT_EQ(langmend::megabytes((12ull << 20) - 1, false), "11,9 MB");
  EXPECT_EQ(langmend::megabytes(12ull << 20, true), "12,0 MB");
  EXPECT_EQ(langmend::megabytes(6ull << 30, true), "6144,0 MB");
  // Needed and free never print the same when needed is larger.
  const std::string text = langmend::refusal_for_room((4ull << 20) + 1, 4ull << 20);
  EXPECT_NE(text.find("potrzeba 4,1 MB, wolne jest 4,0 MB"), std::string::npos) << text;
}

}  // namespace
