// apply_exe_patch on real files: the executable is replaced whole on success
// and stays byte-identical on every failure, with no temporary file left.
#include "installer/patch/win/apply_exe_patch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "installer/patch/win/patch_target.h"
#include "installer/patch/patch_trailer.h"
#include "tests/win/patch/test_files.h"

namespace {

constexpr DWORD kExeSize = 70000;

// A full list: entry k writes (k & 0xFF) ^ 0x55 at offset 2k.
std::string full_list() {
  std::string text;
  for (int k = 0; k < kPatchEntryCount; ++k)
    text += std::to_string(2 * k) + "|" + std::to_string((k & 0xFF) ^ 0x55) + "\r\n";
  return text;
}

std::string original_exe() {
  std::string data(kExeSize, '\0');
  for (DWORD i = 0; i < kExeSize; ++i) data[i] = static_cast<char>(i * 7 + 3);
  return data;
}

std::string patched_exe() {
  std::string data = original_exe();
  for (int k = 0; k < kPatchEntryCount; ++k) data[2 * k] = static_cast<char>((k & 0xFF) ^ 0x55);
  return data;
}

class ApplyExePatch : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // Polish letters: the installer passes ANSI paths in code page 1250.
    dir_ = std::string(temp) + "łatka " +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + " " +
           std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr)) << dir_ << " error " << GetLastError();
    exe_ = dir_ + "\\VLM.exe";
    list_ = dir_ + "\\patch-exe.txt";
    write_all(exe_, original_exe());
    write_all(list_, full_list());
  }

  void TearDown() override {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((dir_ + "\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::string path = dir_ + "\\" + found.cFileName;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      } while (FindNextFileA(h, &found));
      FindClose(h);
    }
    RemoveDirectoryA(dir_.c_str());
  }

  std::set<std::string> files() const { return files_in(dir_); }

  // Runs apply_exe_patch expecting a failure; returns its text.
  std::string expect_failure() {
    try {
      apply_exe_patch(list_, exe_);
    } catch (const PatchError& e) {
      EXPECT_NE(std::string(e.what()), "");
      return e.what();
    }
    ADD_FAILURE() << "apply_exe_patch succeeded";
    return "";
  }

  std::string dir_, exe_, list_;
};

TEST_F(ApplyExePatch, ReplacesTheExecutableWithThePatchedBytes) {
  apply_exe_patch(list_, exe_);
  EXPECT_TRUE(read_all(exe_) == patched_exe());
  EXPECT_EQ(files(), (std::set<std::string>{"VLM.exe", "patch-exe.txt"}));
  // A second run writes the same bytes again.
  apply_exe_patch(list_, exe_);
  EXPECT_TRUE(read_all(exe_) == patched_exe());
}

TEST_F(ApplyExePatch, RelativePathsInTheCurrentFolder) {
  char old[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, old);
  ASSERT_TRUE(SetCurrentDirectoryA(dir_.c_str()));
  EXPECT_NO_THROW(apply_exe_patch("patch-exe.txt", "VLM.exe"));
  SetCurrentDirectoryA(old);
  EXPECT_TRUE(read_all(exe_) == patched_exe());
  EXPECT_EQ(files(), (std::set<std::string>{"VLM.exe", "patch-exe.txt"}));
}

// Each failure leaves the executable byte-identical and the folder as it was.
class ApplyExePatchFailures : public ApplyExePatch {};

TEST_F(ApplyExePatchFailures, LeaveTheExecutableUnchanged) {
  using Arrange = std::function<void(const std::string& list, const std::string& exe)>;
  auto list_with = [](std::function<void(std::string&)> edit) -> Arrange {
    return [edit](const std::string& list, const std::string&) {
      std::string t = full_list();
      edit(t);
      write_all(list, t);
    };
  };
  const struct {
    const char* name;
    Arrange arrange;
    const char* text;  // exact text expected, or nullptr
  } cases[] = {
      {"LF-only lines", list_with([](std::string& t) {
         std::string lf;
         for (char c : t)
           if (c != '\r') lf += c;
         t = lf;
       }),
       nullptr},
      {"one entry short",
       list_with([](std::string& t) { t.resize(t.rfind("\r\n", t.size() - 3) + 2); }), nullptr},
      {"zero byte inside the entries", list_with([](std::string& t) { t[100] = '\0'; }), nullptr},
      {"offset past the end",
       list_with([](std::string& t) { t.replace(0, 1, std::to_string(kExeSize)); }), nullptr},
      {"bad integer", list_with([](std::string& t) { t.replace(0, t.find("\r\n"), "0|z"); }),
       "'z' is not a valid integer value"},
      {"damaged version line",
       list_with([](std::string& t) { t += "#vlmpatch original=70000\r\n"; }), nullptr},
      {"missing list",
       [](const std::string& list, const std::string&) { DeleteFileA(list.c_str()); }, nullptr},
      {"read-only executable",
       [](const std::string&, const std::string& exe) {
         SetFileAttributesA(exe.c_str(), FILE_ATTRIBUTE_READONLY);
       },
       nullptr},
  };
  const std::string original = original_exe();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(list_, exe_);
    const std::set<std::string> before = files();
    const std::string text = expect_failure();
    EXPECT_TRUE(read_all(exe_) == original);
    EXPECT_EQ(files(), before) << text;
    if (c.text) {
      EXPECT_EQ(text, c.text);
    }
    SetFileAttributesA(exe_.c_str(), FILE_ATTRIBUTE_NORMAL);
    write_all(list_, full_list());
    write_all(exe_, original);
  }
}

// The executable passes the check before the installation starts, then
// another version of the same size takes its place (a store client's update)
// before the patch step: the bytes read for patching are refused.
TEST_F(ApplyExePatchFailures, AnotherVersionAfterTheCheck) {
  write_all(list_, full_list() + format_patch_trailer({stamp_of(original_exe()),
                                                       stamp_of(patched_exe())}));
  std::string other = original_exe();
  other[kExeSize / 2] ^= 0x20;
  ASSERT_NO_THROW(check_patch_target(list_, exe_));
  write_all(exe_, other);
  const std::set<std::string> before = files();
  try {
    apply_exe_patch(list_, exe_);
    ADD_FAILURE() << "applied to another version";
  } catch (const WrongVersionError& e) {
    EXPECT_EQ(std::string(e.what()),
              wrong_version_message(exe_, "Plik programu nie został zmieniony."));
    EXPECT_TRUE(e.found() == stamp_of(other));
  }
  EXPECT_TRUE(read_all(exe_) == other);
  EXPECT_EQ(files(), before);

  // The original and the translated executable are patched.
  write_all(exe_, original_exe());
  EXPECT_NO_THROW(apply_exe_patch(list_, exe_));
  EXPECT_NO_THROW(apply_exe_patch(list_, exe_));
  EXPECT_TRUE(read_all(exe_) == patched_exe());
  EXPECT_EQ(files(), before);
}

// Another version takes the executable's place after the patch step has
// read it, just before the replace: the replace moves that file aside, finds
// it is not the bytes that were patched, and puts it back.
std::string raceVersion;
void ReplaceBeforeTheReplace(const std::string& exePath) { write_all(exePath, raceVersion); }

TEST_F(ApplyExePatchFailures, AnotherVersionBetweenTheReadAndTheReplace) {
  write_all(list_, full_list() + format_patch_trailer({stamp_of(original_exe()),
                                                       stamp_of(patched_exe())}));
  const std::set<std::string> before = files();
  const struct {
    const char* what;
    std::string other;
  } cases[] = {
      {"another version of the same size", [] {
         std::string other = original_exe();
         other[kExeSize / 2] ^= 0x20;
         return other;
       }()},
      {"a longer version", original_exe() + "update"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_all(exe_, original_exe());
    raceVersion = c.other;
    apply_exe_patch_before_replace = ReplaceBeforeTheReplace;
    try {
      apply_exe_patch(list_, exe_);
      ADD_FAILURE() << "the other version was overwritten";
    } catch (const WrongVersionError& e) {
      EXPECT_EQ(std::string(e.what()),
                wrong_version_message(exe_, "Plik programu nie został zmieniony."));
      EXPECT_TRUE(e.found() == stamp_of(c.other));
    }
    apply_exe_patch_before_replace = nullptr;
    EXPECT_TRUE(read_all(exe_) == c.other) << "the other program's file is back";
    EXPECT_EQ(files(), before) << "no backup or patched copy left";
  }
  // The same file written again in between is the bytes that were read.
  write_all(exe_, original_exe());
  raceVersion = original_exe();
  apply_exe_patch_before_replace = ReplaceBeforeTheReplace;
  EXPECT_NO_THROW(apply_exe_patch(list_, exe_));
  apply_exe_patch_before_replace = nullptr;
  EXPECT_TRUE(read_all(exe_) == patched_exe());
  EXPECT_EQ(files(), before);
}

TEST_F(ApplyExePatchFailures, MissingExecutableIsNotCreated) {
  DeleteFileA(exe_.c_str());
  const std::string text = expect_failure();
  EXPECT_NE(text.find(exe_), std::string::npos) << text;
  EXPECT_EQ(files(), (std::set<std::string>{"patch-exe.txt"}));
}

// Another program holds the executable open: without sharing, or sharing
// reading only, the executable cannot be opened for writing; sharing writing
// but not deletion, the patched file cannot take its place.
TEST_F(ApplyExePatchFailures, ExecutableOpenElsewhere) {
  const struct {
    DWORD share;
    const char* text;
  } cases[] = {
      {0, "Nie można otworzyć do zapisu pliku programu"},
      {FILE_SHARE_READ, "Nie można otworzyć do zapisu pliku programu"},
      {FILE_SHARE_READ | FILE_SHARE_WRITE, "Nie można zastąpić pliku"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("share mode " + std::to_string(c.share));
    HANDLE h = CreateFileA(exe_.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const std::string text = expect_failure();
    CloseHandle(h);
    EXPECT_EQ(text.rfind(std::string(c.text) + " \"" + exe_ + "\": ", 0), 0u) << text;
    EXPECT_NE(text.find("Plik programu nie został zmieniony."), std::string::npos) << text;
    EXPECT_TRUE(read_all(exe_) == original_exe());
    EXPECT_EQ(files(), (std::set<std::string>{"VLM.exe", "patch-exe.txt"})) << text;
  }
}

// The patched executable keeps what the player's system knew of the old one:
// its attributes and its creation time. Wine keeps no creation time of its
// own (it reports the last write time): there the check is traced, and it
// must be the reason.
TEST_F(ApplyExePatch, KeepsTheExecutablesAttributesAndCreationTime) {
  const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  const FILETIME created = {0x5a3c2e00, 0x01c2a1f0};  // December 2002
  {
    HANDLE h = CreateFileA(exe_.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(h, &created, nullptr, nullptr)) << GetLastError();
    CloseHandle(h);
  }
  ASSERT_TRUE(SetFileAttributesA(exe_.c_str(), attributes)) << GetLastError();
  WIN32_FILE_ATTRIBUTE_DATA before;
  ASSERT_TRUE(GetFileAttributesExA(exe_.c_str(), GetFileExInfoStandard, &before));
  ASSERT_EQ(before.dwFileAttributes & attributes, attributes);
  const bool keepsCreationTime = CompareFileTime(&before.ftCreationTime, &created) == 0;
  Sleep(20);

  apply_exe_patch(list_, exe_);

  EXPECT_TRUE(read_all(exe_) == patched_exe());
  WIN32_FILE_ATTRIBUTE_DATA after;
  ASSERT_TRUE(GetFileAttributesExA(exe_.c_str(), GetFileExInfoStandard, &after));
  EXPECT_EQ(after.dwFileAttributes & attributes, attributes)
      << "attributes " << std::hex << after.dwFileAttributes;
  if (keepsCreationTime) {
    EXPECT_EQ(CompareFileTime(&after.ftCreationTime, &created), 0)
        << "creation time " << std::hex << after.ftCreationTime.dwHighDateTime << ":"
        << after.ftCreationTime.dwLowDateTime;
  } else {
    printf("known platform gap: no creation time of its own, reports the last write time\n");
    EXPECT_EQ(CompareFileTime(&before.ftCreationTime, &before.ftLastWriteTime), 0);
    EXPECT_EQ(CompareFileTime(&after.ftCreationTime, &after.ftLastWriteTime), 0);
  }
  EXPECT_EQ(files(), (std::set<std::string>{"VLM.exe", "patch-exe.txt"}));
}

}  // namespace
