// After the replace of the executable: the file moved aside is removed only
// when it is the bytes that were patched; otherwise it goes back.
#include "installer/patch/apply_exe_patch_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A file moved aside with a given stamp (or none: unreadable), whose put
// back may fail; records what was done to it.
struct FakeReplaced : ReplacedFile {
  bool readable = true;
  FileStamp stamp = {0, 0};
  bool putBackWorks = true;
  std::string done;
  bool backup_stamp(FileStamp& out) override {
    if (readable) out = stamp;
    return readable;
  }
  void remove_backup() override { done += "removed "; }
  bool put_back() override {
    done += "put back ";
    return putBackWorks;
  }
};

TEST(CheckReplaced, OnlyTheBytesThatWerePatchedAreDropped) {
  const FileStamp read = {4194304, 0x1A2B3C4D};
  const struct {
    const char* what;
    bool readable;
    FileStamp backup;
    bool putBackWorks;
    ReplaceCheck result;
    const char* done;
  } cases[] = {
      {"the bytes read", true, read, true, ReplaceCheck::Done, "removed "},
      {"another file of the same size", true, {4194304, 0x1A2B3C4E}, true,
       ReplaceCheck::OtherFilePutBack, "put back "},
      {"another size, the same CRC", true, {4194305, 0x1A2B3C4D}, true,
       ReplaceCheck::OtherFilePutBack, "put back "},
      {"another file that cannot go back", true, {1, 2}, false, ReplaceCheck::OtherFileKept,
       "put back "},
      {"unreadable", false, read, true, ReplaceCheck::UnreadablePutBack, "put back "},
      {"unreadable, cannot go back", false, read, false, ReplaceCheck::UnreadableKept, "put back "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeReplaced file;
    file.readable = c.readable;
    file.stamp = c.backup;
    file.putBackWorks = c.putBackWorks;
    FileStamp found = {0, 0};
    EXPECT_EQ(c.result, check_replaced(file, read, found));
    EXPECT_EQ(c.done, file.done);
    if (c.readable) EXPECT_TRUE(found == c.backup);
  }
}

TEST(FileIdentityLasts, OnLocalNtfsOnly) {
  const struct {
    const char* fileSystem;
    bool remote;
    bool lasts;
  } cases[] = {
      {"NTFS", false, true},  {"NTFS", true, false},  {"FAT", false, false},
      {"FAT32", false, false}, {"exFAT", false, false}, {"ReFS", false, false},
      {"", false, false},     {"ntfs", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fileSystem) + (c.remote ? ", remote" : ", local"));
    EXPECT_EQ(c.lasts, file_identity_lasts(c.fileSystem, c.remote));
  }
}

}  // namespace
