// The release commands' side of Windows: folders, files, the temporary
// folder and a program's command line named with Polish letters and one of
// no ANSI code page reach Windows whole and come back from it whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "installer/patch/win/win_text.h"
#include "tests/win/patch/test_files.h"
#include "tools/vlmpatch/release/system.h"

namespace {

// Sets an environment variable for the test's scope.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::string& value) : name_(name) {
    wchar_t old[MAX_PATH] = L"";
    const DWORD n = GetEnvironmentVariableW(name, old, MAX_PATH);
    had_ = n > 0 && n < MAX_PATH;
    old_ = old;
    SetEnvironmentVariableW(name, widen(value).c_str());
  }
  ~ScopedVariable() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }

 private:
  const wchar_t* name_;
  bool had_;
  std::wstring old_;
};

TEST(VlmPatchSystemWin, FoldersFilesAndCommandLinesWithAnyLetter) {
  const std::string root = temp_folder() + "wydanie Łukasza " + kLetterOutsideAnsi + " " +
                           std::to_string(GetCurrentProcessId());
  ASSERT_EQ(make_folder(root), "");
  ASSERT_TRUE(is_folder(root));
  const std::string sub = join_path(root, "źródła ęą");
  ASSERT_EQ(make_folder(sub), "");
  const std::string file = join_path(sub, "łatka żółwia.txt");
  write_all(file, "0|1\r\n");
  EXPECT_TRUE(is_file(file));

  std::vector<FolderEntry> entries;
  ASSERT_EQ(list_folder(root, entries), "");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "źródła ęą");
  EXPECT_TRUE(entries[0].folder);

  const std::string copy = join_path(root, std::string("kopia ") + kLetterOutsideAnsi + ".txt");
  EXPECT_EQ(copy_file(file, copy), "");
  EXPECT_EQ(read_all(copy), "0|1\r\n");
  const std::string moved = join_path(root, "przeniesiona ń.txt");
  EXPECT_EQ(rename_path(copy, moved), "");
  EXPECT_FALSE(path_exists(copy));
  EXPECT_TRUE(is_file(moved));
  EXPECT_NE(copy_file(join_path(root, "brak ł.txt"), copy), "");

  // A relative name made absolute keeps its letters.
  wchar_t old[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, old);
  ASSERT_TRUE(SetCurrentDirectoryW(widen(sub).c_str()));
  EXPECT_EQ(absolute_path("łatka żółwia.txt"), file);
  SetCurrentDirectoryW(old);

  // The temporary folder of a user whose name holds such letters.
  {
    const ScopedVariable tmp(L"TMP", root), temp(L"TEMP", root);
    std::string made;
    ASSERT_EQ(make_temp_folder(made), "");
    EXPECT_EQ(made.rfind(root + "\\", 0), 0u) << made;
    EXPECT_TRUE(is_folder(made));
  }

  // The arguments of a program reach it whole: the command interpreter
  // copies the file under both names, in a working folder of such letters.
  const std::string target = join_path(root, "cel Ż.txt");
  const RunResult run = run_program("cmd.exe", {"/d", "/c", "copy", "/b", file, target}, sub, true);
  EXPECT_TRUE(run.started) << run.why;
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(read_all(target), "0|1\r\n");

  remove_tree(root);
  EXPECT_FALSE(path_exists(root));
}

}  // namespace
