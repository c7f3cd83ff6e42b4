// The PE reader on hostile files: descriptors sharing one thunk array are
// read once, the imports and headers are bounded, and a section's file
// offset plus an RVA is computed in 64 bits.
#include "tools/vlmpatch/release/pe_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/vlmpatch/release/release_check.h"

namespace {

// A 32-bit GUI program's headers with one section (.idata at RVA 0x1000,
// file offset 0x400 unless told) holding what `fill` puts there.
struct Pe {
  std::vector<unsigned char> b = std::vector<unsigned char>(0x400);
  void u16(std::size_t at, unsigned v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8 & 0xFF;
  }
  void u32(std::size_t at, std::uint32_t v) {
    u16(at, v & 0xFFFF);
    u16(at + 2, v >> 16);
  }
  void text(std::size_t at, const std::string& s) {
    if (b.size() < at + s.size() + 1) b.resize(at + s.size() + 1);
    for (std::size_t i = 0; i < s.size(); ++i) b[at + i] = static_cast<unsigned char>(s[i]);
  }
  // Section data offset `o` (from the section's start) in the file.
  std::size_t at(std::uint32_t o) const { return 0x400 + o; }

  explicit Pe(std::uint32_t sectionSize, std::uint32_t rawOffset = 0x400, unsigned sections = 1) {
    u16(0, 0x5A4D);
    u32(60, 0x80);
    u32(0x80, 0x00004550);
    u16(0x84, 0x14C);
    u16(0x86, sections);
    u16(0x94, 224);
    const std::size_t opt = 0x98;
    u16(opt, 0x10B);
    u16(opt + 68, 2);
    u32(opt + 92, 16);
    u32(opt + 96 + 8, 0x1000);  // the import directory at the section's start
    const std::size_t s = opt + 224;
    text(s, ".idata");
    u32(s + 8, sectionSize);
    u32(s + 12, 0x1000);
    u32(s + 16, sectionSize);
    u32(s + 20, rawOffset);
    b.resize(std::max<std::size_t>(b.size(), 0x400 + sectionSize));
  }
  // An import descriptor `i` whose lookup table is at section offset
  // `thunks`, naming the DLL at `name`.
  void descriptor(unsigned i, std::uint32_t thunks, std::uint32_t name) {
    u32(at(i * 20), 0x1000 + thunks);
    u32(at(i * 20 + 12), 0x1000 + name);
  }
  // A lookup table of `n` names (hint/name entries at `names`), ended.
  void thunk_array(std::uint32_t thunks, std::uint32_t names, unsigned n) {
    for (unsigned k = 0; k < n; ++k) {
      u32(at(thunks + 4 * k), 0x1000 + names + 16 * k);
      text(at(names + 16 * k + 2), "Func" + std::to_string(k));
    }
    u32(at(thunks + 4 * n), 0);
  }
};

TEST(PeFile, ImportsOfASoundFile) {
  Pe pe(0x1000);
  pe.descriptor(0, 0x100, 0x80);
  pe.descriptor(1, 0x140, 0x90);
  pe.text(pe.at(0x80), "KERNEL32.dll");
  pe.text(pe.at(0x90), "user32.dll");
  pe.thunk_array(0x100, 0x200, 2);
  pe.thunk_array(0x140, 0x300, 1);
  const PeFile f = read_pe(pe.b.data(), pe.b.size());
  EXPECT_TRUE(f.valid);
  EXPECT_FALSE(f.beyond_bounds);
  ASSERT_EQ(f.imports.size(), 3u);
  EXPECT_EQ(f.imports[0].dll, "kernel32");
  EXPECT_EQ(f.imports[1].function, "Func1");
  EXPECT_EQ(f.imports[2].dll, "user32");
}

TEST(PeFile, HostileFilesStayWithinBounds) {
  const struct {
    const char* what;
    std::function<Pe()> make;
    std::size_t imports;
    bool beyond;
  } cases[] = {
      {"200 descriptors sharing one thunk array of 1000 names: read once",
       [] {
         Pe pe(0x10000);
         pe.text(pe.at(0x1000), "a.dll");
         for (unsigned i = 0; i < 200; ++i) pe.descriptor(i, 0x2000, 0x1000);
         pe.thunk_array(0x2000, 0x4000, 1000);
         return pe;
       },
       1000, false},
      {"5000 names in one array: beyond the bound",
       [] {
         Pe pe(0x18000);
         pe.text(pe.at(0x1000), "a.dll");
         pe.descriptor(0, 0x2000, 0x1000);
         pe.thunk_array(0x2000, 0x8000, 5000);
         return pe;
       },
       4096, true},
      {"descriptors whose arrays overlap, each a word further: bounded in all",
       [] {
         Pe pe(0x10000);
         pe.text(pe.at(0x1800), "a.dll");
         for (unsigned i = 0; i < 100; ++i) pe.descriptor(i, 0x2000 + 4 * i, 0x1800);
         pe.thunk_array(0x2000, 0x4000, 700);
         return pe;
       },
       4096, true},
      {"300 DLLs: beyond the bound",
       [] {
         Pe pe(0x4000);
         pe.text(pe.at(0x3000), "a.dll");
         for (unsigned i = 0; i < 300; ++i) pe.descriptor(i, 0x3800, 0x3000);
         pe.thunk_array(0x3800, 0x3900, 1);
         return pe;
       },
       1, true},
      {"a section's file offset near 4 GiB: no 32-bit wrap onto the file's start",
       [] {
         // 0xFFFFFD00 + 0x300 is 0x1_0000_0000; in 32 bits that is offset 0,
         // the MZ header; here the descriptors are out of the file.
         Pe pe(0x1000, 0xFFFFFD00);
         pe.u32(0x98 + 96 + 8, 0x1300);
         return pe;
       },
       0, false},
      {"more sections than the format has",
       [] {
         Pe pe(0x1000, 0x400, 200);
         return pe;
       },
       0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Pe pe = c.make();
    const PeFile f = read_pe(pe.b.data(), pe.b.size());
    EXPECT_TRUE(f.valid);
    EXPECT_EQ(f.imports.size(), c.imports);
    EXPECT_EQ(f.beyond_bounds, c.beyond);
    if (c.beyond) {
      const auto faults = xp_import_faults("X.exe", pe.b.data(), pe.b.size());
      ASSERT_EQ(faults.size(), 1u);
      EXPECT_NE(faults[0].find("goes beyond any release file's"), std::string::npos);
    }
  }
}

}  // namespace
