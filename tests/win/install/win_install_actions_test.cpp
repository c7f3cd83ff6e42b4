// The installation's Win32 steps as the pre-flight and the procedure rely on
// them: how a held, read-only or free executable opens, where the log goes,
// and the field script's start through the command interpreter.
#include "installer/win/win_install_actions.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "installer/patch/transient_hold.h"
#include "installer/patch/win/win_text.h"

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
    const std::string temp = temp_folder();
    // Spaces and brackets, as in "Program Files (x86)", a Polish letter and
    // one of no ANSI code page of Polish players.
    dir_ = temp + "gra (x86) ł" + kLetterOutsideAnsi + " " +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + " " +
           std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(widen(dir_).c_str(), nullptr)) << dir_ << " error " << GetLastError();
    exe_ = dir_ + "\\VLM.exe";
    write_all(exe_, "MZ game");
  }
  void TearDown() override {
    for (const std::string& name : files_in(dir_)) {
      SetFileAttributesW(widen(dir_ + "\\" + name).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(widen(dir_ + "\\" + name).c_str());
    }
    RemoveDirectoryW(widen(dir_).c_str());
  }
  std::string dir_, exe_;
};

// Held by another program that lets others read it only (as Windows holds a
// running game's image), read-only, or free: the pre-flight tells which, and
// leaves the folder as it was.
TEST_F(WinInstallActions, ExecutableOpenedAsThePatchOpensIt) {
  Actions actions(dir_);
  const std::set<std::string> before = files_in(dir_);

  HANDLE holder = CreateFileW(widen(exe_).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  langmend::OpenCheck held = actions.open_for_patch(exe_);
  CloseHandle(holder);
  EXPECT_EQ(held.kind, Kind::InUse) << held.error;

  ASSERT_TRUE(SetFileAttributesW(widen(exe_).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(actions.open_for_patch(exe_).kind, Kind::ReadOnly);
  ASSERT_TRUE(SetFileAttributesW(widen(exe_).c_str(), FILE_ATTRIBUTE_NORMAL));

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
  EXPECT_EQ(actions.copy_file(exe_, copy, false).text, "");
  EXPECT_TRUE(actions.same_contents(exe_, copy));
  const langmend::StepResult exists = actions.copy_file(exe_, copy, false);
  EXPECT_NE(exists.text, "");
  EXPECT_EQ(exists.code, static_cast<unsigned long>(ERROR_FILE_EXISTS));
  write_all(exe_, "MZ gamf");
  EXPECT_FALSE(actions.same_contents(exe_, copy));
  EXPECT_EQ(actions.copy_file(exe_, copy, true).text, "");
  EXPECT_TRUE(actions.same_contents(exe_, copy));
  const langmend::StepResult missing = actions.delete_file(dir_ + "\\brak.exe");
  EXPECT_NE(missing.text.find("(2)"), std::string::npos) << missing.text;
  EXPECT_EQ(missing.code, static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
  std::uint64_t size = 0;
  EXPECT_TRUE(actions.file_size(exe_, size));
  EXPECT_EQ(size, 7u);
  EXPECT_FALSE(actions.is_our_utility(exe_));
}

std::vector<std::wstring> streams_deleted;
HANDLE scanner = INVALID_HANDLE_VALUE;
int pauses = 0;

BOOL WINAPI record_stream_deletion(LPCWSTR path) {
  streams_deleted.push_back(path);
  SetLastError(ERROR_FILE_NOT_FOUND);
  return FALSE;
}

// Every copy into the game folder loses the downloaded zip's mark (the
// Zone.Identifier stream), whether it had one or not: the names DeleteFileW
// is given, whatever the copy's stream (Wine's CopyFile makes none).
TEST_F(WinInstallActions, CopiesLoseTheMarkOfTheWeb) {
  streams_deleted.clear();
  delete_stream = record_stream_deletion;
  Actions actions(dir_);
  const std::string copy = dir_ + "\\vlmconfig.exe";
  EXPECT_TRUE(actions.copy_file(exe_, copy, false).ok());
  EXPECT_TRUE(actions.copy_file(exe_, copy, true).ok());
  EXPECT_FALSE(actions.copy_file(exe_, copy, false).ok());  // no copy, no stream to remove
  delete_stream = DeleteFileW;
  const std::wstring stream = widen(copy + ":Zone.Identifier");
  EXPECT_EQ(streams_deleted, (std::vector<std::wstring>{stream, stream}));
}

bool has_stream(const std::wstring& path) {
  HANDLE h = CreateFileW((path + L":Zone.Identifier").c_str(), GENERIC_READ, FILE_SHARE_READ,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

void put_stream(const std::wstring& path) {
  HANDLE h = CreateFileW((path + L":Zone.Identifier").c_str(), GENERIC_WRITE, 0, nullptr,
                         CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD put = 0;
  WriteFile(h, "[ZoneTransfer]\r\nZoneId=3\r\n", 26, &put, nullptr);
  CloseHandle(h);
}

// The same on real streams. Wine 8 keeps streams (measured), but its
// CopyFile copies none; overwriting a file, it keeps the one the old file
// had: an earlier copy's mark there goes too.
TEST(WinInstallActionsStreams, CopiesLoseTheMarkOfTheWeb) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring dir = std::wstring(temp) + L"lmstreams " + std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  const std::wstring from = dir + L"\\VLMConfig.exe", to = dir + L"\\vlmconfig2.exe";
  write_all(narrow(from), "MZ cfg");
  put_stream(from);
  ASSERT_TRUE(has_stream(from));
  write_all(narrow(to), "MZ old");
  put_stream(to);
  Actions actions(narrow(dir));
  EXPECT_TRUE(actions.copy_file(narrow(from), narrow(to), true).ok());
  EXPECT_FALSE(has_stream(to));
  EXPECT_EQ(read_all(narrow(to)), "MZ cfg");
  EXPECT_TRUE(has_stream(from));  // the package's own file keeps it
  DeleteFileW(to.c_str());
  EXPECT_TRUE(actions.copy_file(narrow(from), narrow(to), false).ok());
  EXPECT_FALSE(has_stream(to));
  for (const std::wstring& f : {from, to, dir + L"\\Langmend.log"}) DeleteFileW(f.c_str());
  RemoveDirectoryW(dir.c_str());
}

// The check of a copy opens it while a scanner may still hold it: it waits
// the hold out.
TEST_F(WinInstallActions, CopyCheckWaitsOutAScannersHold) {
  Actions actions(dir_);
  const std::string copy = dir_ + "\\field.loc";
  ASSERT_TRUE(actions.copy_file(exe_, copy, false).ok());
  scanner = CreateFileW(widen(copy).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
  pauses = 0;
  install_pause = [](unsigned) {
    ++pauses;
    CloseHandle(scanner);
    scanner = INVALID_HANDLE_VALUE;
  };
  EXPECT_TRUE(actions.same_contents(exe_, copy));
  EXPECT_EQ(pauses, 1);
  // A hold that stays: every pause used, then "not the same".
  scanner = CreateFileW(widen(copy).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  pauses = 0;
  install_pause = [](unsigned) { ++pauses; };
  EXPECT_FALSE(actions.same_contents(exe_, copy));
  EXPECT_EQ(pauses, static_cast<int>(transient::kTries) - 1);
  CloseHandle(scanner);
  install_pause = [](unsigned ms) { Sleep(ms); };
}

// The log goes beside the installer, in UTF-8 with one byte order mark at
// its start and CR LF; where that folder cannot be written, to
// %TEMP%\Langmend.log.
TEST_F(WinInstallActions, LogFallsBackToTemp) {
  {
    InstallLog log(dir_);
    log.write("Krok: OK");
    log.write("Odmowa: wiersz\ndrugi");
    log.write("Folder gry: " + dir_);
    EXPECT_EQ(log.path(), dir_ + "\\Langmend.log");
  }
  const std::string text = read_all(dir_ + "\\Langmend.log");
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u) << text;
  EXPECT_EQ(text.find("\xEF\xBB\xBF", 3), std::string::npos) << text;
  EXPECT_NE(text.find(" Krok: OK\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" Odmowa: wiersz\r\n    drugi\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" Folder gry: " + dir_ + "\r\n"), std::string::npos) << text;

  wchar_t oldTemp[MAX_PATH] = L"";
  GetEnvironmentVariableW(L"TEMP", oldTemp, MAX_PATH);
  SetEnvironmentVariableW(L"TEMP", widen(dir_).c_str());
  InstallLog log(dir_ + "\\brak folderu");
  log.write("Krok: OK");
  SetEnvironmentVariableW(L"TEMP", oldTemp);
  EXPECT_EQ(log.path(), dir_ + "\\Langmend.log");
  const std::string appended = read_all(dir_ + "\\Langmend.log");
  EXPECT_NE(appended.find("Krok: OK\r\n", text.size()), std::string::npos);
  EXPECT_EQ(appended.find("\xEF\xBB\xBF", 3), std::string::npos) << "one mark only";
}

// A run's log stays where its first entry went; should that place stop
// taking it, the rest goes to %TEMP%'s, which says where the first entries
// are, and path() names where the last one went.
TEST_F(WinInstallActions, LogThatLosesItsFolderSaysWhereItWent) {
  const std::string package = dir_ + "\\pakiet";
  const std::string temp = dir_ + "\\temp";
  ASSERT_TRUE(CreateDirectoryW(widen(package).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(widen(temp).c_str(), nullptr));
  wchar_t oldTemp[MAX_PATH] = L"";
  GetEnvironmentVariableW(L"TEMP", oldTemp, MAX_PATH);
  SetEnvironmentVariableW(L"TEMP", widen(temp).c_str());
  InstallLog log(package);
  log.write("Pierwszy");
  EXPECT_EQ(log.path(), package + "\\Langmend.log");
  // The place refuses (a folder in the file's place: Wine lets an
  // administrator write a read-only file).
  ASSERT_TRUE(DeleteFileW(widen(package + "\\Langmend.log").c_str()));
  ASSERT_TRUE(CreateDirectoryW(widen(package + "\\Langmend.log").c_str(), nullptr));
  log.write("Drugi");
  log.write("Trzeci");
  SetEnvironmentVariableW(L"TEMP", oldTemp);
  EXPECT_EQ(log.path(), temp + "\\Langmend.log");
  const std::string moved = read_all(temp + "\\Langmend.log");
  EXPECT_NE(moved.find("Wcześniejsze wpisy tego uruchomienia: " + package + "\\Langmend.log\r\n"),
            std::string::npos) << moved;
  EXPECT_NE(moved.find(" Drugi\r\n"), std::string::npos);
  EXPECT_NE(moved.find(" Trzeci\r\n"), std::string::npos);
  EXPECT_EQ(moved.find("Pierwszy"), std::string::npos);
  RemoveDirectoryW(widen(package + "\\Langmend.log").c_str());
  for (const std::string& f : {package, temp}) {
    DeleteFileW(widen(f + "\\Langmend.log").c_str());
    RemoveDirectoryW(widen(f).c_str());
  }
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
