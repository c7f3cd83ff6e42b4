// vlminput.cfg: the bytes written, the reading rules, and the save.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <vector>

#include "config/controls/assignments.h"
#include "config/controls/controls_file.h"

namespace {

// Checks the controls file from the text made of both tables to its parsing back, and how a save
// puts a new file in the old one's place. Each fixture test gets a fresh temporary folder, and a
// filler value in the tables shows which entries a read left alone. The tests of failing saves
// swap functions in the global controlsFileOps for ones that fail or refuse, run a save and look
// at what it left in the folder. They put the real operations back themselves, because TearDown
// does not.
std::string Slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Fixture(const char *name) {
  // The fixture is looked for beside this source, by the path the compiler was given. If that path
  // is relative, the tests have to run from the folder it starts in. A missing fixture comes back
  // as an empty text.
  std::string here = __FILE__;
  return Slurp(here.substr(0, here.rfind('/') + 1) + name);
}

bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

const int32_t kKeys[COMMAND_COUNT] = {32, 45, 30, 17, 16, 18, 44, 46, 31, 33, 200, 208, 203, 205};
const int32_t kButtons[COMMAND_COUNT] = {226, 225, 224, 227, 228, 229, 230,
                                         231, 232, 233, 252, 253, 254, 255};

// The fourteen command lines of a section, each value taken from 'values'.
std::string Section(const int32_t *values, const char *eol = "\r\n") {
  // The labels are code page 1250 bytes. The second is split into two literals because a
  // hexadecimal escape takes as many hex digits as follow, so "\x9C" would swallow the "c" of
  // "cie".
  static const char *const labels[COMMAND_COUNT] = {
      "\"Select\"   ", ("\"Wyj\x9C" "cie\"  "), "\"R\xF3\xBFne\"    ", "\"Menu\"     ",
      "\"Toggle\"   ", "\"Spust\"    ", "\"RotLt\"    ", "\"RotRt\"    ", "\"Start\"    ",
      "\"Select\"   ", "\"W g\xF3r\xEA\"   ", "\"W d\xF3\xB3\"    ", "\"W Lewo\"   ",
      "\"W prawo\"  "};
  std::string out;
  for (int m = 0; m < COMMAND_COUNT; ++m)
    out += std::to_string(m + 1) + ". " + labels[m] + std::to_string(values[m]) + eol;
  return out;
}

class ControlsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables, the folder name and the loaded flag are globals that keep the last test's
    // values. 0x7777 is above 255, so an entry that was never set cannot pass for a code.
    Fill(0x7777);
    char pattern[] = "/tmp/controls-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    memset(ControlsFolder, 0, sizeof ControlsFolder);
    ControlsLoaded = false;
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so both names that a save can leave behind go first.
    // Where one is absent, its unlink just fails.
    unlink((folder + "/vlminput.cfg").c_str());
    unlink((folder + "/vlminput.tmp").c_str());
    rmdir(folder.c_str());
  }
  static void Fill(int32_t value) {
    for (int m = 0; m < COMMAND_COUNT; ++m) KeyboardAssignments[m] = ControllerAssignments[m] = value;
  }
  static int Parse(const std::string &text) { return ParseControlsFile(text.data(), text.size()); }
  std::string folder;
};

TEST_F(ControlsFileTest, DefaultsAreWrittenByteForByte) {
  memcpy(KeyboardAssignments, kKeys, sizeof kKeys);
  memcpy(ControllerAssignments, kButtons, sizeof kButtons);
  std::string written = FormatControlsFile();
  EXPECT_EQ(written, Fixture("vlminput_defaults.cfg"));

  // The values start in column 15 (lines 1-9) and 16 (lines 10-14).
  std::istringstream lines(written);
  std::string line;
  std::getline(lines, line);
  for (int m = 0; m < COMMAND_COUNT; ++m) {
    std::getline(lines, line);
    // The search starts at offset 4 to get past the line number, which takes up to four characters
    // in "10. ". The labels are 11 bytes wide and hold no digits, so the value is found at 3 + 11
    // = 14 or 4 + 11 = 15.
    EXPECT_EQ(line.find_first_of("0123456789", 4), m < 9 ? 14u : 15u) << line;
  }
  EXPECT_EQ(written.compare(written.size() - 10, 10, "RT   255\r\n"), 0);
}

TEST_F(ControlsFileTest, WriteThenReadRestoresBothTables) {
  int32_t keys[COMMAND_COUNT], buttons[COMMAND_COUNT];
  for (int m = 0; m < COMMAND_COUNT; ++m) {
    // The two formulas give the tables different values, all within 0 to 255, so swapped sections
    // or shifted lines would show. Keys start 1, 38, 75 and wrap at command 7, where 260 becomes
    // 4.
    keys[m] = (m * 37 + 1) % 256;
    buttons[m] = 255 - m * 3;
  }
  keys[4] = 0;
  keys[5] = 28;  // a code without a name is kept
  memcpy(KeyboardAssignments, keys, sizeof keys);
  memcpy(ControllerAssignments, buttons, sizeof buttons);
  WriteControlsFileTo(folder.c_str());
  // Without this the comparison would pass on the values still in memory, even if the read did
  // nothing.
  Fill(-1);
  EXPECT_TRUE(ReadControlsFile(folder.c_str()));
  EXPECT_EQ(0, memcmp(KeyboardAssignments, keys, sizeof keys));
  EXPECT_EQ(0, memcmp(ControllerAssignments, buttons, sizeof buttons));
}

TEST_F(ControlsFileTest, ReadingRules) {
  std::string keysInReverse;
  {
    // Each line is put in front of those before it, so command 14 comes first. Splitting at a bare
    // LF keeps a CR out of the line before "\r\n" is added.
    std::istringstream in(Section(kKeys, "\n"));
    std::string line;
    while (std::getline(in, line)) keysInReverse = line + "\r\n" + keysInReverse;
  }
  const std::string codes = Fixture("vlminput_defaults.cfg").substr(
      Fixture("vlminput_defaults.cfg").find("\r\nCodes"));
  const std::string pad(254, ' ');
  // The text holds a zero byte, so its case passes the length explicitly; a string built from the
  // pointer alone would end there and never show the parser the 32.
  const char zero[] = "1. \"Select\"\0   32\n";

  // The value is searched from the third character after the number's first one. In "12.5 x" that
  // is the 5 itself, while in "3.4 9" the 4 lies before it and the value is 9. The numbers just
  // above 4294967296 would become 1 and 2 if cut to 32 bits, which are valid commands or codes, so
  // they must be refused before that.
  struct Case {
    const char *what;
    std::string text;
    int accepted;
    std::map<int, int> keyboard, controller;  // entries that were set
  } cases[] = {
      {"an empty file", "", 0, {}, {}},
      {"only the codes list: the keys 1-9 give nine lines", codes, 9,
       {{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 8}, {7, 9}, {8, 10}}, {}},
      {"line ends without CR", "1. \"Select\"   32\n2. x 7\n", 2, {{0, 32}, {1, 7}}, {}},
      {"a value of 300 and a line numbered 15 are skipped",
       "1. \"Select\"   300\n15. \"x\"   30\n0. \"x\" 4\n2. \"x\" 0\n", 1, {{1, 0}}, {}},
      {"a digit in the label is the value", "1. 2nd 30\n", 1, {{0, 2}}, {}},
      {"the value search starts three characters after the number",
       "12.5 x\n3.4 9\n7. 42\n", 3, {{11, 5}, {2, 9}, {6, 42}}, {}},
      {"leading blanks, a sign", "   5. \"Toggle\"   16\n+6. \"x\" 18\n-1. \"x\" 4\n", 2,
       {{4, 16}, {5, 18}}, {}},
      {"blank and empty lines", "\n\r\n    \n   \r\n1. x 3\n", 1, {{0, 3}}, {}},
      {"a line without a value", "1. \"Select\"\n", 0, {}, {}},
      {"out-of-range numbers are not wrapped",
       "4294967297. \"x\" 5\n1. x 4294967298\n-99999999999. x 5\n", 0, {}, {}},
      {"a long line is read in pieces", "1." + pad + "3. \"x\" 40\n", 1, {{2, 40}}, {}},
      {"a zero byte ends the line", std::string(zero, sizeof zero - 1), 0, {}, {}},
      {"Ctrl+Z ends the text", "1. x 3\n\x1A" "2. x 4\n", 1, {{0, 3}}, {}},
      {"a lone CR stays in the line", "1. x\r 3\n", 1, {{0, 3}}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // -1 cannot come from an accepted line, so what still holds it afterwards was not set. A
    // filler of 0 would hide the case that sets a command to 0.
    Fill(-1);
    EXPECT_EQ(Parse(c.text), c.accepted);
    std::map<int, int> keyboard, controller;
    for (int m = 0; m < COMMAND_COUNT; ++m) {
      if (KeyboardAssignments[m] != -1) keyboard[m] = KeyboardAssignments[m];
      if (ControllerAssignments[m] != -1) controller[m] = ControllerAssignments[m];
    }
    EXPECT_EQ(keyboard, c.keyboard);
    EXPECT_EQ(controller, c.controller);
  }

  Fill(-1);
  EXPECT_EQ(Parse("Klawiat.\r\n" + keysInReverse + "Joystick\r\n" + Section(kButtons) + codes), 28)
      << "the number, not the place, chooses the command";
  EXPECT_EQ(0, memcmp(KeyboardAssignments, kKeys, sizeof kKeys));
  EXPECT_EQ(0, memcmp(ControllerAssignments, kButtons, sizeof kButtons));
}

TEST_F(ControlsFileTest, MissingKeyboardLineShiftsTheSections) {
  std::string keys = Section(kKeys);
  size_t line3 = keys.find("3. ");
  keys.erase(line3, keys.find('\n', line3) + 1 - line3);
  std::string text = "Klawiat.\r\n" + keys + "Joystick\r\n" + Section(kButtons) +
                     Fixture("vlminput_defaults.cfg").substr(
                         Fixture("vlminput_defaults.cfg").find("\r\nCodes"));
  Fill(-1);
  EXPECT_EQ(Parse(text), 28);
  int32_t keyboard[COMMAND_COUNT], controller[COMMAND_COUNT];
  memcpy(keyboard, kKeys, sizeof keyboard);
  keyboard[2] = -1;   // command 3's line is missing: kept
  keyboard[0] = 226;  // the first controller line is the 14th accepted
  memcpy(controller, kButtons, sizeof controller);
  controller[0] = 2;  // the codes list's line for the key "1"
  EXPECT_EQ(0, memcmp(KeyboardAssignments, keyboard, sizeof keyboard));
  EXPECT_EQ(0, memcmp(ControllerAssignments, controller, sizeof controller));
}

TEST_F(ControlsFileTest, ReadingStopsAtTwentyEightLines) {
  std::string text = "Klawiat.\r\n" + Section(kKeys) + "Joystick\r\n" + Section(kButtons) +
                     "1. \"Select\"   99\r\n";
  Fill(-1);
  EXPECT_EQ(Parse(text), 28);
  EXPECT_EQ(KeyboardAssignments[0], 32);
  EXPECT_EQ(ControllerAssignments[0], 226);
}

TEST_F(ControlsFileTest, FilesThatCannotBeRead) {
  EXPECT_FALSE(ReadControlsFile(folder.c_str())) << "no file";
  // The unnamed stream closes at the end of the statement, so the text is in the file before the
  // read opens it. It gives only 14 of the 28 lines that a read needs.
  std::ofstream(folder + "/vlminput.cfg", std::ios::binary) << Section(kKeys);
  EXPECT_FALSE(ReadControlsFile(folder.c_str())) << "keyboard lines only";
  std::string longFolder = folder + "/" + std::string(250, 'd');
  EXPECT_FALSE(ReadControlsFile(longFolder.c_str())) << "a path that does not fit";
}

TEST_F(ControlsFileTest, WriteOfAPathThatDoesNotFitWritesNothing) {
  // A folder 13 bytes short of the path buffer leaves no room for the whole
  // file name; the cut-off name would be a file in the parent folder.
  const size_t want = CONTROLS_PATH_SIZE - 13;
  std::vector<std::string> made;
  std::string inner = folder;
  while (inner.size() < want) {
    // One character of the rest goes to the slash. Parts of at most 200 stay below the usual limit
    // of 255 for one name, so the length has to come from nesting.
    size_t part = std::min<size_t>(200, want - inner.size() - 1);
    inner += "/" + std::string(part, 'd');
    ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
    made.push_back(inner);
  }
  ASSERT_EQ(inner.size(), want);
  WriteControlsFileTo(inner.c_str());
  EXPECT_FALSE(Exists(inner + "/vlminput.cfg"));
  EXPECT_FALSE(Exists(inner + "/vlminput.cf"));
  WriteControlsFileTo(folder.c_str());
  EXPECT_TRUE(Exists(folder + "/vlminput.cfg"));
  // The folders lie inside one another, so the innermost is removed first.
  for (auto it = made.rbegin(); it != made.rend(); ++it) rmdir(it->c_str());
}

TEST_F(ControlsFileTest, SaveWritesOnlyLoadedTablesIntoTheGameFolder) {
  struct Case {
    const char *what;
    bool loaded;
    bool folderKnown;
    bool written;
  } cases[] = {
      {"the controls page never loaded the tables", false, true, false},
      {"loaded, but the game folder is unknown", true, false, false},
      {"loaded from the game folder", true, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(folder + "/vlminput.cfg", std::ios::binary) << "the player's own file";
    // A file that was at the root beforehand would make the last check fail for no reason, so that
    // check is made only if there was none.
    bool rootHadFile = Exists("/vlminput.cfg");
    ControlsLoaded = c.loaded;
    strcpy(ControlsFolder, c.folderKnown ? folder.c_str() : "");
    memcpy(KeyboardAssignments, kKeys, sizeof kKeys);
    WriteControlsFile();
    EXPECT_EQ(Slurp(folder + "/vlminput.cfg") != "the player's own file", c.written);
    if (!rootHadFile) EXPECT_FALSE(Exists("/vlminput.cfg")) << "nothing at the root";
  }
}

// The save's file operations with one of them failing. The replace is
// refused either outright (access denied: NTFS's answer when another
// program holds the old file open) or for another reason; after the first
// the old file is overwritten in place, where each step may fail.
enum Fault {
  // The order carries meaning: FaultyReplace answers REPLACE_DENIED from kReplaceDenied on, since
  // an in-place step is reached only after a denied replace. A fault of the temporary file must
  // stand before it.
  kNoFault, kOpen, kShortWrite, kFlush, kClose, kDiskFull, kReplace,
  kReplaceDenied, kDeniedOpen, kDeniedShortWrite, kDeniedFlush, kDeniedTruncate, kDeniedClose,
};
Fault fault;
std::string inPlacePath;  // vlminput.cfg, which only the in-place write opens
// Set when FaultyOpen opens the in-place path, and null until then. Each case clears it, because
// the C library may give a later stream the address of a closed one.
FILE *inPlaceFile;
std::vector<std::string> debugLines;
// Copied before a test changes controlsFileOps. The fakes call through this copy, since going
// through the global would lead back into themselves.
const ControlsFileOps kRealOps = controlsFileOps;

// The same function serves both files, so the handle decides which fault applies. Under
// kDeniedFlush, flushing the temporary file is compared with kFlush and succeeds, and only the
// in-place flush fails.
bool Hits(Fault tempFault, Fault inPlaceFault, FILE *file) {
  return fault == (file == inPlaceFile ? inPlaceFault : tempFault);
}
FILE *FaultyOpen(const char *path, const char *mode) {
  bool inPlace = path == inPlacePath;
  if (fault == (inPlace ? kDeniedOpen : kOpen)) return nullptr;
  // A disk with no room left: the buffered write succeeds, the flush fails.
  if (fault == kDiskFull) return fopen("/dev/full", mode);
  FILE *file = kRealOps.open(path, mode);
  if (inPlace) inPlaceFile = file;
  return file;
}
// A write cut short leaves the first 300 bytes: the keyboard lines and a
// few controller lines.
size_t FaultyWrite(const void *data, size_t size, size_t count, FILE *file) {
  // The return value of 300 is below the count asked for, which is how fwrite reports a short
  // write. The text has to be longer than that for the fault to be one.
  if (Hits(kShortWrite, kDeniedShortWrite, file)) return kRealOps.write(data, size, 300, file);
  return kRealOps.write(data, size, count, file);
}
int FaultyFlush(FILE *file) {
  // The real flush runs first, so the bytes may well be in the file although a failure is
  // reported. The save can go only by the result.
  int result = kRealOps.flush(file);
  return Hits(kFlush, kDeniedFlush, file) ? EOF : result;
}
int FaultySetEnd(FILE *file, long length) {
  if (file == inPlaceFile && fault == kDeniedTruncate) return EOF;
  return kRealOps.setEnd(file, length);
}
int FaultyClose(FILE *file) {
  // The handle is compared before the close, because a stream pointer must not be used after
  // fclose. The file is really closed even when the result says otherwise.
  bool hit = Hits(kClose, kDeniedClose, file);
  int result = kRealOps.close(file);
  return hit ? EOF : result;
}
ReplaceResult FaultyReplace(const char *from, const char *to) {
  if (fault == kReplace) return REPLACE_FAILED;
  if (fault >= kReplaceDenied) return REPLACE_DENIED;
  return kRealOps.replace(from, to);
}
// The text is copied into a string, so it can be compared after the call whatever becomes of the
// caller's buffer.
void KeepDebugLine(const char *line) { debugLines.push_back(line); }

// Whatever fails, the next read gives the new tables or the old ones, never
// the defaults nor a mix of the two.
TEST_F(ControlsFileTest, AFailedSaveLeavesTheNewTablesOrTheOldOnes) {
  const std::string cfg = folder + "/vlminput.cfg", tmp = folder + "/vlminput.tmp";
  memcpy(KeyboardAssignments, kKeys, sizeof kKeys);
  memcpy(ControllerAssignments, kButtons, sizeof kButtons);
  const std::string old = FormatControlsFile();
  // Because the new text is shorter, an in-place write leaves the end of the old one behind until
  // the file is truncated. That is what makes the truncate fault matter.
  Fill(7);  // shorter lines than the old file's
  const std::string written = FormatControlsFile();
  const std::string notInPlace = "Controls file not saved: cannot replace " + cfg + ", nor ";
  const std::string tempNot = "Controls file not saved: cannot ";
  struct Case {
    Fault fault;
    std::string line;  // the debugger-output line
    bool tmpKept;      // a complete vlminput.tmp waits for the next read
    bool newTables;    // what the next read gives
  } cases[] = {
      {kOpen, tempNot + "create " + tmp + "\n", false, false},
      {kShortWrite, tempNot + "write " + tmp + "\n", false, false},
      {kFlush, tempNot + "flush " + tmp + "\n", false, false},
      {kClose, tempNot + "close " + tmp + "\n", false, false},
      {kDiskFull, tempNot + "flush " + tmp + "\n", false, false},
      {kReplace, "Controls file not saved: cannot replace " + cfg + "\n", true, true},
      {kReplaceDenied, "", false, true},
      {kDeniedOpen, notInPlace + "open it in place\n", true, true},
      {kDeniedShortWrite, notInPlace + "write it in place\n", true, true},
      {kDeniedFlush, notInPlace + "flush it in place\n", true, true},
      {kDeniedTruncate, notInPlace + "truncate it in place\n", true, true},
      {kDeniedClose, notInPlace + "close it in place\n", true, true},
      {kNoFault, "", false, true},
  };
  inPlacePath = cfg;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "fault " << c.fault << ": " << c.line);
    std::ofstream(cfg, std::ios::binary) << old;
    controlsFileOps = {FaultyOpen,  FaultyWrite,   FaultyFlush,   FaultySetEnd,
                       FaultyClose, FaultyReplace, kRealOps.remove, KeepDebugLine};
    fault = c.fault;
    inPlaceFile = nullptr;
    debugLines.clear();
    // The read at the end of the previous case changed the tables, so the new values are set again
    // before each save.
    Fill(7);
    bool saved = WriteControlsFileTo(folder.c_str());
    EXPECT_EQ(c.line.empty(), saved);
    EXPECT_EQ(c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line}, debugLines);
    EXPECT_EQ(c.tmpKept, Exists(tmp));
    if (saved) EXPECT_EQ(written, Slurp(cfg));
    if (!c.newTables) EXPECT_EQ(old, Slurp(cfg));

    // The next start: the file the read took is in place afterwards.
    controlsFileOps = kRealOps;
    // This read stands for the next start. It must also finish an interrupted save: a complete
    // temporary file ends up as vlminput.cfg and is gone under its own name.
    Fill(-1);
    EXPECT_TRUE(ReadControlsFile(folder.c_str()));
    for (int m = 0; m < COMMAND_COUNT; ++m) {
      EXPECT_EQ(c.newTables ? 7 : kKeys[m], KeyboardAssignments[m]) << m;
      EXPECT_EQ(c.newTables ? 7 : kButtons[m], ControllerAssignments[m]) << m;
    }
    EXPECT_EQ(c.newTables ? written : old, Slurp(cfg));
    EXPECT_FALSE(Exists(tmp));
  }
  controlsFileOps = kRealOps;
}

// A replace refused for a while (a scanner or the game holding the old
// file) is tried again after pauses, under three seconds in all; refused
// longer, the write in place takes over; where that fails too, the save
// reports that nothing was saved. Another failure is not tried again.
int refusals;            // how many tries are refused
ReplaceResult refusal;   // and how
int tries;
std::vector<unsigned> pauses;
bool inPlaceOpenFails;
// With refusals at 3, tries 1 to 3 are refused and the fourth reaches the real replace. kForever
// only has to exceed the ten tries a save makes.
ReplaceResult RefusingReplace(const char *from, const char *to) {
  if (++tries <= refusals) return refusal;
  return kRealOps.replace(from, to);
}
// Records the pause instead of sleeping, so the test checks the waiting without spending the time.
void KeepPause(unsigned milliseconds) { pauses.push_back(milliseconds); }
// Only the in-place path is refused. The temporary file still opens, so the save gets as far as
// the replace.
FILE *InPlaceFailingOpen(const char *path, const char *mode) {
  if (inPlaceOpenFails && path == inPlacePath) return nullptr;
  return kRealOps.open(path, mode);
}

TEST_F(ControlsFileTest, AHeldFileIsTriedAgainForAFewSeconds) {
  const std::string cfg = folder + "/vlminput.cfg", tmp = folder + "/vlminput.tmp";
  const int kForever = 1000;
  struct Case {
    int refusals;
    ReplaceResult refusal;
    bool inPlaceOpenFails;
    bool saved;
    int tries;  // replace calls
  } cases[] = {
      {1, REPLACE_BUSY, false, true, 2},
      {3, REPLACE_BUSY, false, true, 4},
      {9, REPLACE_BUSY, false, true, 10},  // the last try succeeds
      {kForever, REPLACE_BUSY, false, true, 10},  // in place
      {kForever, REPLACE_BUSY, true, false, 10},
      {2, REPLACE_DENIED, false, true, 3},
      {kForever, REPLACE_DENIED, false, true, 10},  // in place
      {kForever, REPLACE_DENIED, true, false, 10},
      {kForever, REPLACE_FAILED, false, false, 1},
  };
  inPlacePath = cfg;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.refusals << " refusals of kind " << c.refusal
                                    << (c.inPlaceOpenFails ? ", in place refused" : ""));
    Fill(1);
    std::ofstream(cfg, std::ios::binary) << FormatControlsFile();
    const std::string old = Slurp(cfg);
    controlsFileOps = kRealOps;
    controlsFileOps.open = InPlaceFailingOpen;
    controlsFileOps.replace = RefusingReplace;
    controlsFileOps.pause = KeepPause;
    controlsFileOps.debugLine = KeepDebugLine;
    refusals = c.refusals;
    refusal = c.refusal;
    inPlaceOpenFails = c.inPlaceOpenFails;
    tries = 0;
    pauses.clear();
    debugLines.clear();
    Fill(7);
    EXPECT_EQ(c.saved, WriteControlsFileTo(folder.c_str()));
    EXPECT_EQ(c.tries, tries);
    // There is a pause between tries but none after the last, so ten tries make nine pauses. The
    // limit checked next therefore keeps REPLACE_PAUSE_MS at 333 or below.
    EXPECT_EQ(std::vector<unsigned>(c.tries - 1, REPLACE_PAUSE_MS), pauses);
    EXPECT_LT((c.tries - 1) * REPLACE_PAUSE_MS, 3000);
    EXPECT_EQ(c.saved ? FormatControlsFile() : old, Slurp(cfg));
    EXPECT_EQ(!c.saved, Exists(tmp)) << "the new tables wait beside the old file";
    EXPECT_EQ(c.saved, debugLines.empty());
    controlsFileOps = kRealOps;
    // A failed save leaves its temporary file, which is removed here so that the next case starts
    // with the old file alone.
    remove(tmp.c_str());
  }
}

// A temporary file cut short (a crash during the save) is not taken, and
// leaves the tables to the complete file.
TEST_F(ControlsFileTest, AnIncompleteTemporaryFileIsPassedOver) {
  memcpy(KeyboardAssignments, kKeys, sizeof kKeys);
  memcpy(ControllerAssignments, kButtons, sizeof kButtons);
  std::ofstream(folder + "/vlminput.cfg", std::ios::binary) << FormatControlsFile();
  Fill(7);
  std::string written = FormatControlsFile();
  std::ofstream(folder + "/vlminput.tmp", std::ios::binary) << written.substr(0, 300);
  Fill(-1);
  EXPECT_TRUE(ReadControlsFile(folder.c_str()));
  EXPECT_EQ(0, memcmp(KeyboardAssignments, kKeys, sizeof kKeys));
  EXPECT_EQ(0, memcmp(ControllerAssignments, kButtons, sizeof kButtons));
}

}  // namespace
