// The save of vlminput.cfg on Windows' own file operations: the new file
// replaces the old one; a replace refused with access denied is followed by
// a write in place; a file that cannot be replaced keeps the complete new
// file beside it for the next read; a temporary file that cannot be made or
// a short write leave the old file as it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/controls/assignments.h"
#include "config/controls/controls_file.h"
#include "config/shell/wide_text.h"

namespace {

std::vector<std::string> debugLines;
void KeepDebugLine(const char* line) { debugLines.push_back(line); }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class ControlsFileSave : public testing::Test {
 protected:
  std::string folder, cfg, tmp;
  const ControlsFileOps real = controlsFileOps;

  void SetUp() override {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    folder = std::string(base) + "vlm-controls-save";
    CreateDirectoryA(folder.c_str(), nullptr);
    cfg = folder + "\\vlminput.cfg";
    tmp = folder + "\\vlminput.tmp";
    std::ofstream(cfg, std::ios::binary) << "the player's own file";
    for (int m = 0; m < COMMAND_COUNT; ++m) KeyboardAssignments[m] = ControllerAssignments[m] = m;
    controlsFileOps.debugLine = KeepDebugLine;
    debugLines.clear();
  }
  void TearDown() override {
    controlsFileOps = real;
    SetFileAttributesA(cfg.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(cfg.c_str());
    DeleteFileA(tmp.c_str());
    RemoveDirectoryA(tmp.c_str());
    RemoveDirectoryA(folder.c_str());
  }
};

TEST_F(ControlsFileSave, TheNewFileTakesTheOldOnesPlace) {
  EXPECT_TRUE(WriteControlsFileTo(folder.c_str()));
  EXPECT_EQ(FormatControlsFile(), Slurp(cfg));
  EXPECT_FALSE(Exists(tmp));
  EXPECT_TRUE(debugLines.empty());
}

TEST_F(ControlsFileSave, AFileThatCannotBeReplacedWaitsBesideIt) {
  // Open elsewhere without leave to delete or write it (the game reading
  // it, a virus scanner): Windows refuses the replace with access denied,
  // and the write in place cannot open the file either.
  HANDLE held = CreateFileA(cfg.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  bool saved = WriteControlsFileTo(folder.c_str());
  EXPECT_FALSE(saved);
  EXPECT_EQ("the player's own file", Slurp(cfg));
  EXPECT_EQ(FormatControlsFile(), Slurp(tmp)) << "the new tables wait beside it";
  EXPECT_EQ(std::vector<std::string>{"Controls file not saved: cannot replace " + cfg +
                                     ", nor open it in place\n"},
            debugLines);

  // The next start reads the new tables, and puts them in place once the
  // file is free.
  const std::string expected = FormatControlsFile();
  for (int m = 0; m < COMMAND_COUNT; ++m) KeyboardAssignments[m] = ControllerAssignments[m] = -1;
  EXPECT_TRUE(ReadControlsFile(folder.c_str()));
  EXPECT_EQ(expected, FormatControlsFile());
  EXPECT_TRUE(Exists(tmp)) << "still held";
  CloseHandle(held);
  EXPECT_TRUE(ReadControlsFile(folder.c_str()));
  EXPECT_EQ(expected, Slurp(cfg));
  EXPECT_FALSE(Exists(tmp));
}

// A scanner's or the game's hold that ends while the save waits: the
// replace is tried again, and the new file takes the old one's place. The
// hold ends at the second pause, so no clock decides it.
HANDLE briefHold;
int pausesSeen;
void EndHoldAtSecondPause(unsigned) {
  if (++pausesSeen == 2 && briefHold != INVALID_HANDLE_VALUE) {
    CloseHandle(briefHold);
    briefHold = INVALID_HANDLE_VALUE;
  }
}

TEST_F(ControlsFileSave, AHoldThatEndsDuringTheRetriesStillSaves) {
  briefHold = CreateFileA(cfg.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, briefHold);
  pausesSeen = 0;
  controlsFileOps.pause = EndHoldAtSecondPause;
  EXPECT_TRUE(WriteControlsFileTo(folder.c_str()));
  EXPECT_EQ(2, pausesSeen) << "replaced at the third try";
  EXPECT_EQ(FormatControlsFile(), Slurp(cfg));
  EXPECT_FALSE(Exists(tmp));
  EXPECT_TRUE(debugLines.empty());
}

// A game folder whose path has Polish letters (UTF-8 here, the wide name
// for Windows): written and read back there.
TEST_F(ControlsFileSave, AFolderWithPolishLetters) {
  const std::string polish = folder + "\\Żółta Gęś";
  const std::wstring wide = Widen(polish);
  ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(WriteControlsFileTo(polish.c_str()));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((wide + L"\\vlminput.cfg").c_str()));
  const std::string expected = FormatControlsFile();
  for (int m = 0; m < COMMAND_COUNT; ++m) KeyboardAssignments[m] = ControllerAssignments[m] = -1;
  EXPECT_TRUE(ReadControlsFile(polish.c_str()));
  EXPECT_EQ(expected, FormatControlsFile());
  DeleteFileW((wide + L"\\vlminput.cfg").c_str());
  RemoveDirectoryW(wide.c_str());
}

// Where Vista's file virtualisation refuses to move the new file over a
// protected one: access denied.
ReplaceResult RefuseReplace(const char*, const char*) { return REPLACE_DENIED; }

TEST_F(ControlsFileSave, AReplaceRefusedWithAccessDeniedIsWrittenInPlace) {
  controlsFileOps.replace = RefuseReplace;
  // A longer old file: its end is cut where the new bytes end.
  std::ofstream(cfg, std::ios::binary) << std::string(8000, 'x');
  EXPECT_TRUE(WriteControlsFileTo(folder.c_str()));
  EXPECT_EQ(FormatControlsFile(), Slurp(cfg));
  EXPECT_FALSE(Exists(tmp)) << "the temporary file is removed";
  EXPECT_TRUE(debugLines.empty());
}

TEST_F(ControlsFileSave, NoTemporaryFileNoChange) {
  ASSERT_TRUE(CreateDirectoryA(tmp.c_str(), nullptr));  // its name is taken
  EXPECT_FALSE(WriteControlsFileTo(folder.c_str()));
  EXPECT_EQ("the player's own file", Slurp(cfg));
  EXPECT_EQ(std::vector<std::string>{"Controls file not saved: cannot create " + tmp + "\n"}, debugLines);
}

// A disk that fills up during the write: the data reaches the temporary
// file only in part.
size_t HalfWrite(const void* data, size_t size, size_t count, FILE* file) {
  return fwrite(data, size, count / 2, file);
}

TEST_F(ControlsFileSave, AShortWriteIsNotPutInPlace) {
  controlsFileOps.write = HalfWrite;
  EXPECT_FALSE(WriteControlsFileTo(folder.c_str()));
  EXPECT_EQ("the player's own file", Slurp(cfg));
  EXPECT_FALSE(Exists(tmp)) << "the temporary file is removed";
  EXPECT_EQ(std::vector<std::string>{"Controls file not saved: cannot write " + tmp + "\n"}, debugLines);
}

}  // namespace
