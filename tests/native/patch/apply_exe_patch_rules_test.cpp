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
  // Log of the calls in order, each word followed by a blank, so a call made twice or a remove
  // after a put back changes the string the cases compare.
  std::string done;
  // When unreadable, out is left as the caller set it, so a check that used it without looking at
  // the return value would compare a stale stamp.
  bool backup_stamp(FileStamp& out) override {
    if (readable) out = stamp;
    return readable;
  }
  void remove_backup() override { done += "removed "; }
  // The attempt is logged before its outcome is known, so the cases where the file cannot go back
  // still expect "put back ".
  bool put_back() override {
    done += "put back ";
    return putBackWorks;
  }
};

TEST(CheckReplaced, OnlyTheBytesThatWerePatchedAreDropped) {
  // Size and CRC of the bytes that were patched. The cases below change one of the two at a time,
  // because a match in size alone or in CRC alone must not get the backup removed.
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
    // The stamp found is handed back whatever the verdict, e.g. {1, 2} for the file that could not
    // go back. It has no meaning when the backup was unreadable, so it is not compared then.
    if (c.readable) EXPECT_TRUE(found == c.backup);
  }
}

// The name is matched exactly, so "ntfs" and the empty name count as unknown, and an unknown file
// system is answered with false, as is NTFS on a remote drive.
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

namespace {

// The files after a failed replace, in the states ReplaceFile's failures
// leave them: which names hold a file, and whether the put back works.
struct FakeFailedReplace : FailedReplaceFiles {
  bool exe = false, backup = false, putBackWorks = true;
  FileStamp exeStamp = {0, 0}, backupStamp = {0, 0};
  bool readable = true;
  std::string done;
  bool exe_present() override { return exe; }
  bool backup_present() override { return backup; }
  // Success moves the backup's stamp to the executable along with the name, so a stamp read
  // afterwards is that of the file put back. Failure leaves both names as they were.
  bool put_back() override {
    done += "put back ";
    if (!putBackWorks) return false;
    exe = true;
    backup = false;
    exeStamp = backupStamp;
    return true;
  }
  // Fails for a missing file as well as for an unreadable one; only exe_present tells the two
  // apart.
  bool exe_stamp(FileStamp& out) override {
    if (!exe || !readable) return false;
    out = exeStamp;
    return true;
  }
};

// The outcome depends on what ends up under the executable's name. With only a backup present, it
// is put back first and its stamp compared afterwards: a backup stamped other gives OtherInPlace
// although the put back worked, while one stamped read gives PutBack.
TEST(FailedReplace, TheOriginalGoesBackUnderItsNameAndTheTextSaysWhatIsTrue) {
  const FileStamp read = {4194304, 0x1A2B3C4D};
  const FileStamp other = {4194304, 0x11111111};
  const struct {
    const char* what;
    bool exe, backup, putBackWorks, readable;
    FileStamp exeStamp, backupStamp;
    FailedReplace result;
    const char* done;
    const char* text;  // what the outcome's text holds
  } cases[] = {
      // ERROR_UNABLE_TO_REMOVE_REPLACED, ERROR_UNABLE_TO_MOVE_REPLACEMENT:
      // the names are as they were.
      {"original under its name", true, false, true, true, read, {0, 0}, FailedReplace::Unchanged,
       "", "nie został zmieniony"},
      // ERROR_UNABLE_TO_MOVE_REPLACEMENT_2: the original under the backup name.
      {"original under the backup name", false, true, true, true, {0, 0}, read,
       FailedReplace::PutBack, "put back ", "nie został zmieniony"},
      {"original under the backup name, held", false, true, false, true, {0, 0}, read,
       FailedReplace::Kept, "put back ", "zachowany pod nazwą \"D:\\Gry\\lmo1A2.tmp\". Zmień jego "
       "nazwę z powrotem na \"VLM.exe\""},
      {"another file under the backup name", false, true, true, true, {0, 0}, other,
       FailedReplace::OtherInPlace, "put back ", "nie jest tym odczytanym"},
      {"another file under its name", true, false, true, true, other, {0, 0},
       FailedReplace::OtherInPlace, "", "nie jest tym odczytanym"},
      {"unreadable under its name", true, false, true, false, read, {0, 0},
       FailedReplace::OtherInPlace, "", "nie jest tym odczytanym"},
      {"neither name", false, false, true, true, {0, 0}, {0, 0}, FailedReplace::Missing, "",
       "Pliku programu nie ma teraz w folderze gry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFailedReplace files;
    files.exe = c.exe;
    files.backup = c.backup;
    files.putBackWorks = c.putBackWorks;
    files.readable = c.readable;
    files.exeStamp = c.exeStamp;
    files.backupStamp = c.backupStamp;
    const FailedReplace result = undo_failed_replace(files, read);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(files.done, c.done);
    // The text for Kept must hold the backup's full path but only the bare name VLM.exe to rename
    // it to, so the outcome has to cut the folder off the first path.
    const std::string text = failed_replace_outcome(result, "D:\\Gry\\VLM.exe", "D:\\Gry\\lmo1A2.tmp");
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    // Only what is true: "unchanged" exactly when the original is in place.
    EXPECT_EQ(text.find("nie został zmieniony") != std::string::npos,
              result == FailedReplace::Unchanged || result == FailedReplace::PutBack);
  }
}

// A name passes with the prefix lmp or lmo, one to four hexadecimal digits and the ending .tmp, in
// either case of letters.
TEST(ReplaceTempName, OnlyTheNamesTheReplaceMakes) {
  for (const char* name : {"lmp1.tmp", "lmpA2F.tmp", "LMOFFFF.TMP", "lmo0b3c.tmp"})
    EXPECT_TRUE(is_replace_temp_name(name)) << name;
  // Each name breaks one part of the pattern: no digits, five digits, a letter that is not
  // hexadecimal, another prefix, or an ending that is cut, extended or different.
  for (const char* name : {"lmp.tmp", "lmp12345.tmp", "lmpx1.tmp", "lmq12.tmp", "lmp12.tm",
                           "lmp12.tmp.exe", "VLM.exe", "lmo12.txt", "~langmend0001.tmp"})
    EXPECT_FALSE(is_replace_temp_name(name)) << name;
}

}  // namespace
