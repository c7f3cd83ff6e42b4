// The installation's Win32 steps as the pre-flight and the procedure rely on
// them: how a held, read-only or free executable opens, where the log goes,
// and the field script's start through the command interpreter.
#include "installer/win/win_install_actions.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/win/patch/test_files.h"

namespace {

using Kind = langmend::OpenCheck::Kind;

// The boxes are the form's.
class Actions : public WinFileActions {
 public:
  using WinFileActions::WinFileActions;
  void show_message(const std::string&) override {}
};

class WinInstallActions : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // Spaces and brackets, as in "Program Files (x86)", and a Polish letter.
    dir_ = std::string(temp) + "gra (x86) ł " +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + " " +
           std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr)) << dir_ << " error " << GetLastError();
    exe_ = dir_ + "\\VLM.exe";
    write_all(exe_, "MZ game");
  }
  void TearDown() override {
    for (const std::string& name : files_in(dir_)) {
      SetFileAttributesA((dir_ + "\\" + name).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA((dir_ + "\\" + name).c_str());
    }
    RemoveDirectoryA(dir_.c_str());
  }
  std::string dir_, exe_;
};

// Held by another program that lets others read it only (as Windows holds a
// running game's image), read-only, or free: the pre-flight tells which, and
// leaves the folder as it was.
TEST_F(WinInstallActions, ExecutableOpenedAsThePatchOpensIt) {
  Actions actions(dir_);
  const std::set<std::string> before = files_in(dir_);

  HANDLE holder = CreateFileA(exe_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  langmend::OpenCheck held = actions.open_for_patch(exe_);
  CloseHandle(holder);
  EXPECT_EQ(held.kind, Kind::InUse) << held.error;

  ASSERT_TRUE(SetFileAttributesA(exe_.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(actions.open_for_patch(exe_).kind, Kind::ReadOnly);
  ASSERT_TRUE(SetFileAttributesA(exe_.c_str(), FILE_ATTRIBUTE_NORMAL));

  const langmend::OpenCheck free = actions.open_for_patch(exe_);
  EXPECT_EQ(free.kind, Kind::Ok) << free.error;
  EXPECT_EQ(actions.open_for_patch(dir_ + "\\brak.exe").kind, Kind::Other);
  EXPECT_EQ(files_in(dir_), before);
  EXPECT_EQ(read_all(exe_), "MZ game");
}

// Failed steps come back as the system's text; a copy is verified byte by
// byte.
TEST_F(WinInstallActions, StepsReturnTheSystemsText) {
  Actions actions(dir_);
  const std::string copy = dir_ + "\\vlmold.exe";
  EXPECT_EQ(actions.copy_file(exe_, copy, false), "");
  EXPECT_TRUE(actions.same_contents(exe_, copy));
  EXPECT_NE(actions.copy_file(exe_, copy, false), "");
  write_all(exe_, "MZ gamf");
  EXPECT_FALSE(actions.same_contents(exe_, copy));
  EXPECT_EQ(actions.copy_file(exe_, copy, true), "");
  EXPECT_TRUE(actions.same_contents(exe_, copy));
  const std::string missing = actions.delete_file(dir_ + "\\brak.exe");
  EXPECT_NE(missing.find("(2)"), std::string::npos) << missing;
  std::uint64_t size = 0;
  EXPECT_TRUE(actions.file_size(exe_, size));
  EXPECT_EQ(size, 7u);
  EXPECT_FALSE(actions.is_our_utility(exe_));
}

// The log goes beside the installer, in CR LF; where that folder cannot be
// written, to %TEMP%\Langmend.log.
TEST_F(WinInstallActions, LogFallsBackToTemp) {
  {
    InstallLog log(dir_);
    log.write("Krok: OK");
    log.write("Odmowa: wiersz\ndrugi");
    EXPECT_EQ(log.path(), dir_ + "\\Langmend.log");
  }
  const std::string text = read_all(dir_ + "\\Langmend.log");
  EXPECT_NE(text.find(" Krok: OK\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" Odmowa: wiersz\r\n    drugi\r\n"), std::string::npos) << text;

  char oldTemp[MAX_PATH] = "";
  GetEnvironmentVariableA("TEMP", oldTemp, MAX_PATH);
  SetEnvironmentVariableA("TEMP", dir_.c_str());
  InstallLog log(dir_ + "\\brak folderu");
  log.write("Krok: OK");
  SetEnvironmentVariableA("TEMP", oldTemp);
  EXPECT_EQ(log.path(), dir_ + "\\Langmend.log");
  EXPECT_NE(read_all(dir_ + "\\Langmend.log").find("Krok: OK\r\n", text.size()), std::string::npos);
}

// The field script runs in the command interpreter with its folder as the
// working folder, though the path holds spaces and brackets; a script that
// is not there is still started (cmd.exe says so in its window), and a
// working folder that is not there is the failure that is reported.
TEST_F(WinInstallActions, ScriptStartsInItsFolder) {
  const std::string script = dir_ + "\\field.bat";
  write_all(script, "@echo off\r\necho ok> field.ok\r\n");
  EXPECT_EQ(start_command_script(script, dir_ + "\\"), "");
  // The file is there, empty, before the script's echo has written it.
  for (int i = 0; i < 200 && read_all(dir_ + "\\field.ok") != "ok\r\n"; ++i) Sleep(50);
  EXPECT_EQ(read_all(dir_ + "\\field.ok"), "ok\r\n");
  EXPECT_NE(start_command_script(script, dir_ + "\\brak folderu\\"), "");
}

}  // namespace
