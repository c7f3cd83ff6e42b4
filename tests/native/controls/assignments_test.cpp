// Key names, defaults, the swap rule and the capture of a press.
#include <gtest/gtest.h>

#include <map>
#include <string.h>

#include "config/controls/assignments.h"
#include "config/input/input.h"
#include "tests/native/input/fake_devices.h"

namespace {

// Checks how a code gets into the two assignment tables and what the input library is told about
// it. The fixture marks player 0's library entries with 0xEE, the tests call the assignment
// functions, and Notified then lists the commands whose mark is gone. The capture tests put a fake
// keyboard and controller underneath and run one poll and one try to assign per tick. The tables,
// the control type and the capture memory are globals that outlive a test, so SetUp resets them
// before anything else.
const int32_t kDefaultKeys[COMMAND_COUNT] = {32, 45, 30, 17, 16, 18, 44,
                                             46, 31, 33, 200, 208, 203, 205};

TEST(KeyNames, Table) {
  struct Case {
    int code;
    const char *name;
  } cases[] = {
      {0, " "},     {1, "ES"},    {2, "1"},     {10, "9"},    {11, "0"},   {12, "NONE"},
      {14, "NONE"}, {15, "NONE"}, {16, "Q"},    {25, "P"},    {26, "NONE"}, {28, "NONE"},
      {29, "NONE"}, {30, "A"},    {38, "L"},    {39, "NONE"}, {44, "Z"},   {50, "M"},
      {51, "NONE"}, {57, "NONE"}, {58, "NONE"}, {59, "F1"},   {67, "F9"},  {68, "NONE"},
      {70, "NONE"}, {71, "N7"},   {73, "N9"},   {74, "NONE"}, {75, "N4"},  {77, "N6"},
      {78, "NONE"}, {79, "N1"},   {82, "N0"},   {83, "NONE"}, {84, " "},   {86, " "},
      {87, "NONE"}, {88, "NONE"}, {89, " "},    {99, " "},    {100, "NONE"}, {103, " "},
      {104, " "},   {105, "NONE"}, {106, "NONE"}, {156, "NONE"}, {181, "NONE"}, {199, "NONE"},
      {200, "UP"},  {201, "NONE"}, {203, "LT"}, {205, "RT"},  {208, "DN"}, {221, "NONE"},
      {222, "NONE"}, {223, "NONE"}, {224, "B1"}, {233, "B10"}, {251, "B28"}, {252, "UP"},
      {253, "DN"},  {254, "LT"},  {255, "RT"},
  };
  for (const Case &c : cases) EXPECT_STREQ(KeyName(c.code), c.name) << c.code;

  // A name of one space differs from "NONE", so the 17 blank codes are part of the 109 and 92
  // codes have a visible name. The totals catch a changed entry among the codes that the cases
  // above do not sample.
  int named = 0, blank = 0;
  for (int code = 0; code < 256; ++code) {
    EXPECT_LE(strlen(KeyName(code)), 4u);
    named += strcmp(KeyName(code), "NONE") != 0;
    blank += strcmp(KeyName(code), " ") == 0;
  }
  EXPECT_EQ(named, 109);
  EXPECT_EQ(blank, 17);
}

class AssignmentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCaptureMemory();
    memset(KeyboardAssignments, 0, sizeof KeyboardAssignments);
    memset(ControllerAssignments, 0, sizeof ControllerAssignments);
    ControlType = CONTROL_CONTROLLER;
    MarkLibraryCodes();
  }
  // Fills player 0's codes with a mark, so that every entry that the
  // assignment passes to the library shows.
  static void MarkLibraryCodes() {
    // The mark 0xEE is 238, which is also a possible button code. A test must not assign 238
    // itself, because Notified would take that entry for an untouched one.
    for (uint32_t row = 0; row < 3; ++row)
      for (int k = 0; k < 32; ++k) set_command(row, 1u << k, 0xEE, 0);
  }
  // Commands whose library entry changed, with the code it received.
  static std::map<int, int> Notified(int row) {
    std::map<int, int> seen;
    for (int m = 0; m < COMMAND_COUNT; ++m) {
      // The library files a command's code under the index of its bit, so a bit of 0x10 is read at
      // index 4. __builtin_ctz is undefined for 0, so each entry of CommandBits needs a bit set.
      int k = __builtin_ctz(CommandBits[m]);
      int code = get_player_commands(0).codes[row][k];
      if (code != 0xEE) seen[m] = code;
    }
    return seen;
  }
  ScopedFakeDevices devices;
};

// The first other holder of the code receives what the command had before, and further holders get
// 0. With 30 held by commands 0, 1 and 2, giving it to command 5 moves 18 to command 0 and clears
// 1 and 2. A command that already has the code has nothing to hand over, so another holder is
// cleared. An action can take a direction's code without the direction losing it.
TEST_F(AssignmentsTest, SwapRule) {
  struct Case {
    const char *what;
    std::map<int, int> before;  // on top of the default keys
    int code, command;
    std::map<int, int> changed;   // entries that differ from 'before' afterwards
    std::map<int, int> notified;  // what the library was told
  } cases[] = {
      {"X to command 0 swaps with command 1", {}, 45, 0, {{0, 45}, {1, 32}}, {{0, 45}, {1, 32}}},
      {"a key nobody holds", {}, 19, 4, {{4, 19}}, {{4, 19}}},
      {"a direction's key to an action: both hold it", {}, 200, 3, {{3, 200}}, {{3, 200}}},
      {"an action's key to a direction swaps", {}, 32, 10, {{0, 200}, {10, 32}},
       {{0, 200}, {10, 32}}},
      {"several holders: the first swaps, the rest are cleared",
       {{0, 30}, {1, 30}, {2, 30}}, 30, 5, {{0, 18}, {1, 0}, {2, 0}, {5, 30}},
       {{0, 18}, {1, 0}, {2, 0}, {5, 30}}},
      {"the key the command already has", {}, 32, 0, {}, {{0, 32}}},
      {"held by the command and a later one", {{7, 32}}, 32, 0, {{7, 0}}, {{0, 32}, {7, 0}}},
      {"held by the command and an earlier one", {{4, 44}}, 44, 6, {{4, 0}},
       {{4, 0}, {6, 44}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetDefaultKeyboardKeys();
    for (auto &e : c.before) KeyboardAssignments[e.first] = e.second;
    int32_t before[COMMAND_COUNT];
    memcpy(before, KeyboardAssignments, sizeof before);
    // The marks are renewed for each case, or codes told to the library in the case before would
    // still count as notified.
    MarkLibraryCodes();
    EXPECT_TRUE(AssignCode(KeyboardAssignments, 0, c.code, c.command));
    std::map<int, int> changed;
    for (int m = 0; m < COMMAND_COUNT; ++m)
      if (KeyboardAssignments[m] != before[m]) changed[m] = KeyboardAssignments[m];
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(Notified(0), c.notified);
  }
}

TEST_F(AssignmentsTest, ControllerTableTellsRowOne) {
  SetDefaultControllerButtons();  // no controller: 0 for the actions
  ControllerAssignments[0] = 226;
  ControllerAssignments[1] = 225;
  // The second argument is the library row. The swap is told in row 1 for both commands it
  // touched, and row 0 keeps its marks.
  AssignCode(ControllerAssignments, 1, 225, 0);
  EXPECT_EQ(ControllerAssignments[0], 225);
  EXPECT_EQ(ControllerAssignments[1], 226);
  EXPECT_EQ(Notified(1), (std::map<int, int>{{0, 225}, {1, 226}}));
  EXPECT_TRUE(Notified(0).empty());
}

// A button's code is 224 plus its index, and an action gets its default only if the controller has
// that button. With two buttons, commands 1 and 2 get 225 and 224, while command 0 would need 226
// and gets 0. The directions keep 252 to 255 even without a controller.
TEST_F(AssignmentsTest, DefaultControllerButtonsFollowTheButtonCount) {
  struct Case {
    int buttons;  // -1: no controller
    int32_t expected[COMMAND_COUNT];
  } cases[] = {
      {-1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 252, 253, 254, 255}},
      {2, {0, 225, 224, 0, 0, 0, 0, 0, 0, 0, 252, 253, 254, 255}},
      {6, {226, 225, 224, 227, 228, 229, 0, 0, 0, 0, 252, 253, 254, 255}},
      {10, {226, 225, 224, 227, 228, 229, 230, 231, 232, 233, 252, 253, 254, 255}},
      {32, {226, 225, 224, 227, 228, 229, 230, 231, 232, 233, 252, 253, 254, 255}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.buttons);
    devices.fake.joysticks.clear();
    if (c.buttons >= 0) {
      devices.fake.joysticks.emplace_back();
      devices.fake.joysticks.back().buttons = static_cast<uint32_t>(c.buttons);
    }
    input_init(nullptr, nullptr, INPUT_KEYBOARD | INPUT_JOYSTICK);
    input_shutdown();
    // A fill of zeros would hide an entry that was skipped, since 0 is itself a default here. 0x55
    // in each byte makes it show.
    memset(ControllerAssignments, 0x55, sizeof ControllerAssignments);
    memset(KeyboardAssignments, 0x55, sizeof KeyboardAssignments);
    SetDefaultControllerButtons();
    EXPECT_EQ(0, memcmp(ControllerAssignments, c.expected, sizeof c.expected));
    EXPECT_EQ(KeyboardAssignments[0], 0x55555555) << "the other table is left alone";
    SetDefaultControls();
    EXPECT_EQ(0, memcmp(KeyboardAssignments, kDefaultKeys, sizeof kDefaultKeys));
    EXPECT_EQ(0, memcmp(ControllerAssignments, c.expected, sizeof c.expected));
  }
  EXPECT_EQ(Notified(0).size() + Notified(1).size(), 0u) << "defaults tell the library nothing";
}

TEST_F(AssignmentsTest, AssignedKeyNameFollowsTheControlType) {
  SetDefaultKeyboardKeys();
  ControllerAssignments[8] = 232;
  KeyboardAssignments[9] = 28;  // from a file: kept, though it has no name
  char buffer[12];
  ControlType = CONTROL_KEYBOARD;
  EXPECT_STREQ(AssignedKeyName(buffer, 8), "S");
  EXPECT_STREQ(AssignedKeyName(buffer, 9), "NONE");
  ControlType = CONTROL_CONTROLLER;
  EXPECT_STREQ(AssignedKeyName(buffer, 8), "B9");
  EXPECT_STREQ(AssignedKeyName(buffer, 0), " ");
  strcpy(buffer, "keep");
  // A command outside 0 to 13 gives null and leaves the buffer as it was, so the buffer alone does
  // not tell a caller that the lookup failed.
  EXPECT_EQ(AssignedKeyName(buffer, 14), nullptr);
  EXPECT_EQ(AssignedKeyName(buffer, -1), nullptr);
  EXPECT_STREQ(buffer, "keep");
}

class CaptureTest : public AssignmentsTest {
 protected:
  // The order matters: the controller must be in the fake before input_init looks for devices, and
  // SetDefaultControls comes last because it hands out buttons by their count.
  void SetUp() override {
    AssignmentsTest::SetUp();
    devices.fake.joysticks.emplace_back();
    devices.fake.joysticks.back().buttons = 30;
    input_init(nullptr, nullptr, INPUT_KEYBOARD | INPUT_JOYSTICK);
    SetDefaultControls();
  }
  // One tick of the capture: poll, then try to assign.
  bool Tick(int command) {
    input_poll();
    return DetectAndAssign(command);
  }
  FakeJoystick &pad() { return devices.fake.joysticks[0]; }
};

// The press made before the first call is dropped by that call, so the second finds nothing and
// command 8 still has its default 31.
TEST_F(CaptureTest, FirstCaptureThrowsAwayBufferedKeys) {
  devices.fake.Press(25);
  EXPECT_FALSE(Tick(8));
  EXPECT_FALSE(Tick(8));
  EXPECT_EQ(KeyboardAssignments[8], 31);
  devices.fake.Press(25);
  EXPECT_TRUE(Tick(8));
  EXPECT_EQ(KeyboardAssignments[8], 25);
  devices.fake.Press(19);
  EXPECT_TRUE(Tick(8)) << "the flush happens once per run";
}

TEST_F(CaptureTest, RefusedKeys) {
  Tick(0);  // the first call only flushes
  // Enter, Space, F10, F11, keypad minus and plus, keypad Enter, the
  // blank-named 84 and 89, and unused 222.
  for (uint8_t code : {28, 57, 68, 87, 74, 78, 156, 84, 89, 222}) {
    devices.fake.Press(code);
    EXPECT_FALSE(Tick(0)) << int(code);
    devices.fake.Release(code);
    EXPECT_FALSE(Tick(0)) << "a key-up is used up without effect";
  }
  EXPECT_EQ(0, memcmp(KeyboardAssignments, kDefaultKeys, sizeof kDefaultKeys));
  EXPECT_TRUE(Notified(0).empty());
}

// What is remembered is the pair of code and command. Code 32 is refused the second time for
// command 0 but accepted for command 1, which hands its own 45 to command 0.
TEST_F(CaptureTest, SamePressForTheSameCommandTwiceIsIgnored) {
  Tick(0);
  devices.fake.Press(32);
  EXPECT_TRUE(Tick(0));
  devices.fake.Release(32);
  Tick(0);
  devices.fake.Press(32);
  EXPECT_FALSE(Tick(0)) << "a repeat of the last accepted assignment";
  devices.fake.Press(32);
  EXPECT_TRUE(Tick(1)) << "another command takes it";
  EXPECT_EQ(KeyboardAssignments[1], 32);
  EXPECT_EQ(KeyboardAssignments[0], 45);
}

// ControlType is set to the other device each time, to show that it has no say in the choice.
// Button index 2 is code 226, held by command 0, which therefore receives command 4's old 228.
TEST_F(CaptureTest, SourceOfThePressChoosesTheTable) {
  Tick(0);
  ControlType = CONTROL_KEYBOARD;
  pad().state.buttons[2] = 0x80;
  EXPECT_TRUE(Tick(4));
  EXPECT_EQ(ControllerAssignments[4], 226);
  EXPECT_EQ(ControllerAssignments[0], 228) << "swapped in the controller table";
  EXPECT_EQ(0, memcmp(KeyboardAssignments, kDefaultKeys, sizeof kDefaultKeys));
  EXPECT_EQ(Notified(1), (std::map<int, int>{{0, 228}, {4, 226}}));

  ControlType = CONTROL_CONTROLLER;
  devices.fake.Press(19);
  EXPECT_TRUE(Tick(5)) << "a key wins over a button held in the same tick";
  EXPECT_EQ(KeyboardAssignments[5], 19);
  EXPECT_EQ(ControllerAssignments[5], 229);
}

// The cases share one set of tables and one capture memory, so their order counts: the fifth is
// refused only because the fourth was accepted. With buttons 5 and 2 down together the lower index
// wins, giving 224 + 2 = 226.
TEST_F(CaptureTest, ControllerButtons) {
  Tick(0);
  struct Case {
    std::vector<int> down;  // button indexes
    uint8_t byte;
    int command;
    int assigned;  // 0: refused
  } cases[] = {
      {{}, 0x80, 3, 0},
      {{1}, 0x01, 3, 0},  // a state byte without the high bit
      {{5, 2}, 0x80, 3, 226},
      {{28}, 0x80, 3, 252},  // a 29th button is named "UP"
      {{28}, 0x80, 3, 0},    // the same again for the same command
      {{29}, 0x80, 7, 253},
      {{30}, 0x80, 7, 0},    // beyond the controller's 30 buttons
  };
  for (const Case &c : cases) {
    memset(pad().state.buttons, 0, 32);
    for (int b : c.down) pad().state.buttons[b] = c.byte;
    bool assigned = Tick(c.command);
    EXPECT_EQ(assigned, c.assigned != 0);
    if (assigned) EXPECT_EQ(ControllerAssignments[c.command], c.assigned);
  }
}

TEST_F(CaptureTest, OnlyThirtyTwoButtonsAreLookedAt) {
  pad().buttons = 40;
  // The new count of 40 is set between a shutdown and a new init, so that the library sees it.
  // Index 31 then gives 224 + 31 = 255, the last code that fits in a byte.
  input_shutdown();
  input_init(nullptr, nullptr, INPUT_KEYBOARD | INPUT_JOYSTICK);
  Tick(0);
  pad().state.buttons[31] = 0x80;
  EXPECT_TRUE(Tick(2));
  EXPECT_EQ(ControllerAssignments[2], 255);
  memset(pad().state.buttons, 0, 32);
  EXPECT_FALSE(Tick(3));
}

TEST_F(CaptureTest, NoControllerNoKeyboard) {
  input_shutdown();
  devices.fake.keyboard_present = false;
  devices.fake.joysticks.clear();
  input_init(nullptr, nullptr, INPUT_KEYBOARD | INPUT_JOYSTICK);
  // One call would prove little, since the first only flushes; the later ones really look for a
  // press.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Tick(0));
  EXPECT_EQ(DetectPressedCode(CONTROL_CONTROLLER), 0);
}

// The commands run from 0 to 13, so 14 and -1 are the nearest values outside the table on either
// side.
TEST_F(CaptureTest, NotifyIgnoresCommandsOutsideTheTable) {
  NotifyInputCommand(0, 30, 14);
  NotifyInputCommand(0, 30, -1);
  EXPECT_TRUE(Notified(0).empty());
  NotifyInputCommand(1, 233, 9);
  EXPECT_EQ(Notified(1), (std::map<int, int>{{9, 233}}));
}

}  // namespace
