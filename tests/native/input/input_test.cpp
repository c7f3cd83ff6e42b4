// The input library over the fake device layer.
#include <gtest/gtest.h>

#include <functional>

#include "config/input/input.h"
#include "tests/native/input/fake_devices.h"

namespace {

// Code 0 means nothing assigned, so this empties all 3 rows of 32 command bits for both players.
// The tables belong to the library, not to the fixture, and would carry one test's assignments
// into the next.
void ClearCodes() {
  for (uint32_t player = 0; player < 2; ++player)
    for (uint32_t row = 0; row < 3; ++row)
      for (int k = 0; k < 32; ++k) set_command(row, 1u << k, 0, player);
}

// The devices member is built before SetUp runs and destroyed after the test body, and its
// destructor shuts the library down while the fake still exists.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearCodes();
    set_key_repeat(0, 0);
    set_joystick_range(100);
  }
  void Start(uint32_t flags = INPUT_KEYBOARD | INPUT_MOUSE | INPUT_JOYSTICK) {
    input_init(nullptr, nullptr, flags);
  }
  FakeJoystick &AddJoystick(uint32_t buttons = 10, uint32_t axes = 2) {
    devices.fake.joysticks.emplace_back();
    devices.fake.joysticks.back().buttons = buttons;
    devices.fake.joysticks.back().axes = axes;
    return devices.fake.joysticks.back();
  }
  ScopedFakeDevices devices;
};

// Each case maps one code to command bit 0x0400 and polls once. Codes up to 221 are keys, 106 to
// 108 in row 2 mouse buttons, 224 to 251 controller buttons and 252 to 255 stick directions. Codes
// 0, 222 and 223 must stay inactive even when the key byte at that index is down.
TEST_F(InputTest, WhatMakesACodeActive) {
  struct Case {
    const char *what;
    InputCode code;
    std::function<void(FakeDevices &)> set;
    bool active;
  } cases[] = {
      {"nothing assigned", 0, [](FakeDevices &f) { f.keys[0] = 0x80; }, false},
      {"code 222", 222, [](FakeDevices &f) { f.keys[222] = 0x80; }, false},
      {"code 223", 223, [](FakeDevices &f) { f.keys[223] = 0x80; }, false},
      {"key down", 30, [](FakeDevices &f) { f.keys[30] = 0x80; }, true},
      {"key byte without high bit", 30, [](FakeDevices &f) { f.keys[30] = 0x7F; }, false},
      {"highest key", 221, [](FakeDevices &f) { f.keys[221] = 0x80; }, true},
      {"mouse button 1", 106, [](FakeDevices &f) { f.mouse.buttons[0] = 0x80; }, true},
      {"mouse button 3", 108, [](FakeDevices &f) { f.mouse.buttons[2] = 0x80; }, true},
      {"mouse button 2 with 1 down", 107, [](FakeDevices &f) { f.mouse.buttons[0] = 0x80; }, false},
      {"controller button 1, any nonzero byte", 224,
       [](FakeDevices &f) { f.joysticks[0].state.buttons[0] = 1; }, true},
      {"controller button 28", 251, [](FakeDevices &f) { f.joysticks[0].state.buttons[27] = 0x80; },
       true},
      {"up while Y < 0", 252, [](FakeDevices &f) { f.joysticks[0].state.y = -1; }, true},
      {"down while Y > 0", 253, [](FakeDevices &f) { f.joysticks[0].state.y = 1; }, true},
      {"left while X < 0", 254, [](FakeDevices &f) { f.joysticks[0].state.x = -5; }, true},
      {"right while X > 0", 255, [](FakeDevices &f) { f.joysticks[0].state.x = 5; }, true},
      {"up with Y at 0", 252, [](FakeDevices &) {}, false},
      {"down with Y at 0", 253, [](FakeDevices &) {}, false},
      {"left with X at 0", 254, [](FakeDevices &) {}, false},
      {"down while Y < 0", 253, [](FakeDevices &f) { f.joysticks[0].state.y = -1; }, false},
  };
  // Code 251 is 224 + 27, the 28th button, so the controller has to have 28.
  AddJoystick(28);
  Start();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FakeDevices &f = devices.fake;
    memset(f.keys, 0, sizeof f.keys);
    f.mouse = {};
    f.joysticks[0].state = {};
    c.set(f);
    ClearCodes();
    set_command(c.code >= 224 ? 1 : c.code >= 106 && c.code <= 108 ? 2 : 0, 0x0400, c.code, 0);
    input_poll();
    EXPECT_EQ(get_player_commands(0).held, c.active ? 0x0400u : 0u);
  }
}

// Every key is down here, including keys[0], so an unassigned entry treated as key 0 would show up
// as held. Polling three times covers the later polls too, when there is a previous state.
TEST_F(InputTest, AllZeroTableNeverHolds) {
  AddJoystick();
  Start();
  memset(devices.fake.keys, 0x80, sizeof devices.fake.keys);
  memset(devices.fake.joysticks[0].state.buttons, 0x80, 32);
  devices.fake.mouse.buttons[0] = 0x80;
  for (int i = 0; i < 3; ++i) {
    input_poll();
    EXPECT_EQ(get_player_commands(0).held, 0u);
    EXPECT_EQ(get_player_commands(1).held, 0u);
  }
}

// Each player reads row 1 from the controller in the slot of the same number, so code 224 can be
// held for one player and not for the other.
TEST_F(InputTest, SecondPlayerReadsSecondController) {
  AddJoystick().state.buttons[0] = 0x80;
  Start();
  set_command(1, 0x1, 224, 0);
  set_command(1, 0x1, 224, 1);
  input_poll();
  EXPECT_EQ(get_player_commands(0).held, 1u);
  EXPECT_EQ(get_player_commands(1).held, 0u) << "slot 1 was never filled";

  // A controller added now is found only by a new Start. The commands are not set again, because
  // the code tables outlive a shutdown.
  input_shutdown();
  AddJoystick().state.buttons[0] = 0;
  devices.fake.joysticks[0].state.buttons[0] = 0;
  devices.fake.joysticks[1].state.buttons[0] = 0x80;
  Start();
  input_poll();
  EXPECT_EQ(get_player_commands(0).held, 0u);
  EXPECT_EQ(get_player_commands(1).held, 1u);
}

TEST_F(InputTest, KeyboardAndMouseServeBothPlayers) {
  Start();
  set_command(0, 0x2, 57, 0);
  set_command(2, 0x4, 106, 1);
  devices.fake.keys[57] = 0x80;
  devices.fake.mouse.buttons[0] = 0x80;
  set_command(0, 0x2, 57, 1);
  input_poll();
  EXPECT_EQ(get_player_commands(0).held, 0x2u);
  EXPECT_EQ(get_player_commands(1).held, 0x6u);
}

// pressed holds the bits that are in held but not in previous: 0x10 against 0 gives 0x10 in step
// one, and 0x10 against 0x10 gives 0 in step two. After a release the bit counts as new again.
TEST_F(InputTest, PressedOnlyOnTheFirstPoll) {
  Start();
  set_command(0, 0x10, 30, 0);
  struct Step {
    bool down;
    uint32_t pressed, held, previous;
  } steps[] = {
      {true, 0x10, 0x10, 0}, {true, 0, 0x10, 0x10}, {false, 0, 0, 0x10}, {true, 0x10, 0x10, 0}};
  for (const Step &s : steps) {
    devices.fake.keys[30] = s.down ? 0x80 : 0;
    input_poll();
    const PlayerCommands &p = get_player_commands(0);
    EXPECT_EQ(p.pressed, s.pressed);
    EXPECT_EQ(p.held, s.held);
    EXPECT_EQ(p.previous, s.previous);
  }
}

// INPUT_KEY_REPEAT brings a delay of 200 and a rate of 50. The press at 1000 fires at once, then
// at 1000 + 200 = 1200, then at 1250 and 1300. The release at 1310 ends the series, so the press
// at 1610 starts over and next fires at 1810.
TEST_F(InputTest, RepeatFiresOnPressThenAfterDelayThenAtRate) {
  devices.fake.now = 1000;
  Start(INPUT_KEYBOARD | INPUT_KEY_REPEAT);
  set_command(0, 0x1, 30, 0);
  struct Step {
    uint32_t at;
    bool down;
    bool fires;
  } steps[] = {
      {1000, true, true},   // pressed
      {1100, true, false},  {1199, true, false}, {1200, true, true},  // delay 200
      {1230, true, false},  {1250, true, true},  {1300, true, true},  // rate 50
      {1310, false, false}, {1600, false, false},
      {1610, true, true},   {1700, true, false}, {1810, true, true},  // pressed again
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.at);
    devices.fake.now = s.at;
    devices.fake.keys[30] = s.down ? 0x80 : 0;
    input_poll();
    EXPECT_EQ(get_player_commands(0).repeat, s.fires ? 0x1u : 0u);
    EXPECT_EQ(get_player_commands(1).repeat, 0u);
  }
}

// Rate 0 turns repeat off altogether: not even the press at t = 0 fires, nor the poll at 200 where
// the delay is over.
TEST_F(InputTest, NoRepeatWithRateZero) {
  Start();
  set_key_repeat(200, 0);
  set_command(0, 0x1, 30, 0);
  devices.fake.keys[30] = 0x80;
  for (uint32_t t = 0; t < 1000; t += 100) {
    devices.fake.now = t;
    input_poll();
    EXPECT_EQ(get_player_commands(0).repeat, 0u);
  }
}

// The return value is row * 32 + bit: 0x0800 is bit 11, so row 1 gives 32 + 11 = 43. 0x8001 has
// bits 0 and 15 set and the lowest one decides, so row 2 gives 64.
TEST_F(InputTest, SetCommand) {
  EXPECT_EQ(set_command(1, 0x0800, 233, 0), 43);
  EXPECT_EQ(get_player_commands(0).codes[1][11], 233);
  EXPECT_EQ(set_command(2, 0x8001, 0x1E9, 1), 64) << "lowest bit, low byte of the code";
  EXPECT_EQ(get_player_commands(1).codes[2][0], 0xE9);

  Start();
  devices.fake.debug_lines.clear();
  PlayerCommands before[2] = {get_player_commands(0), get_player_commands(1)};
  EXPECT_EQ(set_command(3, 0x1, 30, 0), 0);
  EXPECT_EQ(set_command(0, 0x1, 30, 2), 0);
  EXPECT_EQ(set_command(0xFFFFFFFF, 0x1, 30, 0), 0);
  EXPECT_EQ(0, memcmp(&before[0], &get_player_commands(0), sizeof before[0]));
  EXPECT_EQ(0, memcmp(&before[1], &get_player_commands(1), sizeof before[1]));
  ASSERT_EQ(devices.fake.debug_lines.size(), 6u);
  EXPECT_EQ(devices.fake.debug_lines[0], "INPUT PARAMETER ERROR - set_command ()\n");
}

TEST_F(InputTest, DefaultCommands) {
  // Leaves a code at row 0, bit 0, which the default table does not use; the comparison fails
  // unless loading the defaults clears it.
  set_command(0, 0x1, 99, 0);
  Start(INPUT_KEYBOARD | INPUT_DEFAULT_COMMANDS);
  struct Entry {
    int row, bit, code;
  } table[] = {
      {0, 12, 200}, {0, 14, 208}, {0, 15, 203}, {0, 13, 205}, {0, 5, 28},  {0, 6, 1},
      {0, 11, 57},  {0, 8, 59},   {0, 3, 201},  {0, 2, 209},  {1, 0, 230}, {1, 1, 231},
      {1, 2, 228},  {1, 3, 229},  {1, 4, 227},  {1, 5, 226},  {1, 6, 225}, {1, 7, 224},
      {1, 8, 232},  {1, 11, 233}, {1, 12, 252}, {1, 13, 255}, {1, 14, 253}, {1, 15, 254},
      {2, 5, 106},  {2, 6, 107},
  };
  for (int player = 0; player < 2; ++player) {
    InputCode expected[3][32] = {};
    for (const Entry &e : table) expected[e.row][e.bit] = static_cast<InputCode>(e.code);
    EXPECT_EQ(0, memcmp(expected, get_player_commands(player).codes, sizeof expected))
        << "player " << player;
  }
}

// The largest range is 100 and the largest sensitivity 10; -1 arrives as 4294967295 and is refused
// like 101. A refused call logs two lines, sends nothing to the controller and leaves the curve
// alone.
TEST_F(InputTest, RangeAndSensitivityLimits) {
  FakeJoystick &j = AddJoystick();
  Start();
  j.properties.clear();
  devices.fake.debug_lines.clear();
  set_joystick_range(101);
  set_joystick_sensitivity(11);
  set_joystick_range(static_cast<uint32_t>(-1));
  EXPECT_TRUE(j.properties.empty());
  EXPECT_EQ(devices.fake.debug_lines.size(), 6u);
  EXPECT_EQ(devices.fake.debug_lines[0], "INPUT PARAMETER ERROR - set_joystick_range ()\n");
  EXPECT_EQ(devices.fake.debug_lines[2], "INPUT PARAMETER ERROR - set_joystick_sensitivity ()\n");
  EXPECT_EQ(get_joystick_curve()[50], 50) << "curve unchanged";

  // Both zeros are valid. Sensitivity 0 gives 50 * 50 / 100 = 25, and range 0 pins both axes at 0.
  set_joystick_sensitivity(0);
  EXPECT_EQ(get_joystick_curve()[50], 25);
  set_joystick_range(0);
  EXPECT_EQ(j.properties, (std::vector<std::string>{"range X 0 0", "range Y 0 0"}));
}

// The value sent is dead_zone * 10000 / range in whole numbers: 10 * 10000 / 30 = 3333. In the
// last case the product does not fit in 32 bits, and the result is held at the largest 32-bit
// value instead of wrapping.
TEST_F(InputTest, DeadZoneIsAShareOfTheRange) {
  FakeJoystick &j = AddJoystick();
  Start();
  struct Case {
    uint32_t range, dead_zone;
    const char *sent;
  } cases[] = {
      {100, 10, "1000"}, {50, 10, "2000"}, {30, 10, "3333"}, {100, 0, "0"},
      {1, 1, "10000"},
      {0, 10, "0"},  // no travel, no dead zone; never a division by zero
      {1, 0xFFFFFFFF, "4294967295"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.range);
    set_joystick_range(c.range);
    // set_joystick_range sends properties of its own, which must go before the dead zone lines are
    // compared.
    j.properties.clear();
    set_joystick_dead_zone(c.dead_zone);
    EXPECT_EQ(j.properties, (std::vector<std::string>{std::string("deadzone X ") + c.sent,
                                                      std::string("deadzone Y ") + c.sent}));
  }
}

// The expected values follow 100 * (i / 100) ^ (2 - sensitivity / 10), rounded down: at
// sensitivity 5 the exponent is 1.5 and i = 25 gives 12.5, so 12. Points 29 and 57 matter because
// 0.29 * 100 and 0.57 * 100 fall just under the whole number in double arithmetic, where plain
// truncation would lose 1.
TEST_F(InputTest, SensitivityCurve) {
  struct Case {
    uint32_t sensitivity;
    int i;
    int value;
  } cases[] = {
      {10, 0, 0}, {10, 29, 29}, {10, 57, 57}, {10, 100, 100},  // a straight line
      {0, 10, 1}, {0, 30, 9},   {0, 55, 30},  {0, 99, 98},  {0, 100, 100},  // i * i / 100
      {5, 25, 12}, {5, 50, 35}, {5, 100, 100},
  };
  for (const Case &c : cases) {
    set_joystick_sensitivity(c.sensitivity);
    EXPECT_EQ(get_joystick_curve()[c.i], c.value) << c.sensitivity << " at " << c.i;
  }
  set_joystick_sensitivity(10);
  for (int i = 0; i <= 100; ++i) EXPECT_EQ(get_joystick_curve()[i], i);
  set_joystick_sensitivity(0);
  for (int i = 0; i <= 100; ++i) EXPECT_EQ(get_joystick_curve()[i], i * i / 100);
}

// Setup first sends a range of 1000 and then the configured 100, each followed by the dead zone.
// Only axes the controller has are set, so the second one gets X alone and the third nothing, yet
// all three count.
TEST_F(InputTest, ControllerSetupAndAxisProperties) {
  FakeJoystick &two = AddJoystick(10, 2);
  FakeJoystick &one = AddJoystick(4, 1);
  FakeJoystick &none = AddJoystick(4, 0);
  Start(INPUT_KEYBOARD | INPUT_JOYSTICK);
  EXPECT_EQ(get_joystick_count(), 3);
  EXPECT_EQ(two.properties,
            (std::vector<std::string>{"range X -1000 1000", "range Y -1000 1000",
                                      "deadzone X 1000", "deadzone Y 1000", "range X -100 100",
                                      "range Y -100 100", "deadzone X 1000", "deadzone Y 1000"}));
  EXPECT_EQ(one.properties,
            (std::vector<std::string>{"range X -1000 1000", "deadzone X 1000", "range X -100 100",
                                      "deadzone X 1000"}));
  EXPECT_TRUE(none.properties.empty());
  EXPECT_EQ(two.acquires, 1);
  for (FakeDevice *d : devices.fake.devices)
    if (d->kind == INPUT_DEVICE_JOYSTICK) EXPECT_EQ(d->level, INPUT_LEVEL_FOREGROUND | INPUT_LEVEL_NONEXCLUSIVE);
  EXPECT_EQ(get_joystick_button_count(0), 10);
  EXPECT_EQ(get_joystick_button_count(1), 4);
  // Slot 7 exists but is empty, and 8 is one past the last slot; both answer 0.
  EXPECT_EQ(get_joystick_button_count(7), 0);
  EXPECT_EQ(get_joystick_button_count(8), 0);
}

// An expected level of 0 means no device of that kind was opened, since the opened ones get a
// nonzero level.
TEST_F(InputTest, CooperativeLevels) {
  struct Case {
    uint32_t flags;
    uint32_t keyboard, mouse, joystick;
  } cases[] = {
      {0x22, 0x06, 0, 0x06},
      {0x02 | 0x08 | 0x80, 0x0A, 0x0A, 0},
      {0x01 | 0x04 | 0x08 | 0x10 | 0x20, 0x06, 0x05, 0x05},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.flags);
    devices.fake.joysticks.clear();
    AddJoystick();
    // Records from earlier cases stay in devices after their release, so only those from here on
    // belong to this case.
    size_t first = devices.fake.devices.size();
    Start(c.flags);
    uint32_t seen[3] = {};
    for (size_t i = first; i < devices.fake.devices.size(); ++i)
      seen[devices.fake.devices[i]->kind] = devices.fake.devices[i]->level;
    EXPECT_EQ(seen[INPUT_DEVICE_KEYBOARD], c.keyboard);
    EXPECT_EQ(seen[INPUT_DEVICE_MOUSE], c.mouse);
    EXPECT_EQ(seen[INPUT_DEVICE_JOYSTICK], c.joystick);
    input_shutdown();
  }
}

// Controller i has i + 1 buttons, so a button count tells which controller sits in a slot. With
// controller 1 failing, the slots hold controllers 0 and 2 to 8: slot 1 has 3 buttons and slot 7
// has 9.
TEST_F(InputTest, EightControllersAtMostAndFailedOnesAreNotCounted) {
  for (int i = 0; i < 10; ++i) AddJoystick(static_cast<uint32_t>(i + 1));
  devices.fake.joysticks[1].failing_step = "caps";
  Start(INPUT_JOYSTICK);
  EXPECT_EQ(get_joystick_count(), 8);
  EXPECT_EQ(get_joystick_button_count(0), 1);
  EXPECT_EQ(get_joystick_button_count(1), 3) << "the failed controller's slot went to the next";
  EXPECT_EQ(get_joystick_button_count(7), 9);
  int created = 0, live = 0;
  for (FakeDevice *d : devices.fake.devices) {
    if (d->kind != INPUT_DEVICE_JOYSTICK) continue;
    ++created;
    live += !d->released;
  }
  EXPECT_EQ(created, 9) << "the tenth controller is not opened";
  EXPECT_EQ(live, 8);
  EXPECT_NE(devices.fake.Debug().find("LINE 623 \n"), std::string::npos);

  input_shutdown();
  EXPECT_EQ(devices.fake.LiveDevices(), 0);
  EXPECT_EQ(devices.fake.created, 0);
  EXPECT_EQ(get_joystick_count(), 8) << "counts survive a shutdown";
}

// Listed once, the controllers are opened again without enumerating; a
// controller whose setup fails still leaves its slot to the next one.
TEST_F(InputTest, ControllersListedOnceAreReopenedWithoutEnumerating) {
  for (int i = 0; i < 10; ++i) AddJoystick(static_cast<uint32_t>(i + 1));
  devices.fake.joysticks[1].failing_step = "caps";
  Start(INPUT_JOYSTICK);
  input_shutdown();
  EXPECT_EQ(devices.fake.enumerations, 1);
  Start(INPUT_JOYSTICK);
  input_shutdown();
  EXPECT_EQ(devices.fake.enumerations, 2) << "not kept unless asked";

  // From here one enumeration serves all three runs, so the total goes from 2 to 3. The setup
  // itself is repeated each time, and controller 1 fails again.
  input_list_controllers_once();
  for (int run = 0; run < 3; ++run) {
    Start(INPUT_KEYBOARD | INPUT_JOYSTICK);
    EXPECT_EQ(get_joystick_count(), 8);
    EXPECT_EQ(get_joystick_button_count(1), 3);
    EXPECT_EQ(get_joystick_button_count(7), 9);
    input_shutdown();
  }
  EXPECT_EQ(devices.fake.enumerations, 3);
  EXPECT_EQ(devices.fake.LiveDevices(), 0);

  input_list_controllers_once();  // a new page lists them afresh
  // Controller 1 still fails, so of the two left one is counted. A list kept from before would
  // still name ten.
  devices.fake.joysticks.resize(2);
  Start(INPUT_JOYSTICK);
  EXPECT_EQ(devices.fake.enumerations, 4);
  EXPECT_EQ(get_joystick_count(), 1);
  input_shutdown();
}

// The second controller has 6 buttons, so a count of 6 in slot 0 shows that it took the place of
// the failed one.
TEST_F(InputTest, FailingSetupSteps) {
  for (const char *step : {"format", "level"}) {
    SCOPED_TRACE(step);
    devices.fake.joysticks.clear();
    AddJoystick().failing_step = step;
    AddJoystick(6);
    devices.fake.debug_lines.clear();
    Start(INPUT_JOYSTICK);
    EXPECT_EQ(get_joystick_count(), 1);
    EXPECT_EQ(get_joystick_button_count(0), 6);
    EXPECT_NE(devices.fake.Debug().find(std::string("LINE ") + (step[0] == 'f' ? "609" : "616")),
              std::string::npos);
    input_shutdown();
  }
}

// When create fails there are no devices at all: polling gives nothing held even with the key
// down, and read_keyboard_event has to return false without writing to the null event.
TEST_F(InputTest, WithoutDirectInput) {
  devices.fake.create_fails = true;
  AddJoystick();
  Start();
  EXPECT_EQ(devices.fake.debug_lines,
            (std::vector<std::string>{
                "DIRECT INPUT ERROR\n",
                "   ERROR: The device or device instance is not registered with DirectInput. "
                "This value is equal to the REGDB_E_CLASSNOTREG standard COM return value. in "
                "FILE input\\input LINE 25 \n"}));
  EXPECT_TRUE(devices.fake.devices.empty());
  EXPECT_EQ(get_joystick_count(), 0);
  set_command(0, 1, 30, 0);
  devices.fake.keys[30] = 0x80;
  input_poll();
  EXPECT_EQ(get_player_commands(0).held, 0u);
  EXPECT_FALSE(read_keyboard_event(nullptr));
  EXPECT_EQ(flush_keyboard_events(), 0);
}

TEST_F(InputTest, LostKeyboardIsAcquiredAgainInTheSamePoll) {
  Start(INPUT_KEYBOARD);
  set_command(0, 0x1, 30, 0);
  devices.fake.keys[30] = 0x80;
  devices.fake.debug_lines.clear();

  // One queued loss: the first read fails, the library acquires, and the second read finds the
  // queue empty and succeeds, all within one input_poll.
  devices.fake.keyboard_state_results = {INPUT_DIERR_INPUTLOST};
  int acquires = devices.fake.keyboard_acquires;
  input_poll();
  EXPECT_EQ(get_player_commands(0).held, 1u);
  EXPECT_EQ(devices.fake.keyboard_acquires, acquires + 1);
  EXPECT_TRUE(devices.fake.debug_lines.empty());

  // The retry is lost too. There is no third attempt, which would have succeeded, and the keys of
  // the poll before are not kept.
  devices.fake.keyboard_state_results = {INPUT_DIERR_INPUTLOST, INPUT_DIERR_INPUTLOST};
  input_poll();
  EXPECT_EQ(get_player_commands(0).held, 0u);
  EXPECT_NE(devices.fake.Debug().find("LINE 370 \n"), std::string::npos);

  devices.fake.debug_lines.clear();
  devices.fake.keyboard_state_results = {INPUT_DIERR_INPUTLOST};
  // Now the acquire itself fails, reported under its own number. The fake keeps its acquired flag,
  // so the next case starts from a working keyboard.
  devices.fake.acquire_results = {INPUT_DIERR_GENERIC};
  input_poll();
  EXPECT_EQ(get_player_commands(0).held, 0u);
  EXPECT_NE(devices.fake.Debug().find("LINE 329 \n"), std::string::npos);

  devices.fake.debug_lines.clear();
  // Only a lost device is retried: a second read would succeed here, so held staying 0 shows that
  // none was made.
  devices.fake.keyboard_state_results = {INPUT_DIERR_NOTACQUIRED};
  input_poll();
  EXPECT_EQ(get_player_commands(0).held, 0u) << "other failures: no data, nothing written";
  EXPECT_TRUE(devices.fake.debug_lines.empty());
}

// Poll and state read can each report the loss, and either one leads to an acquire. An empty poll
// queue gives INPUT_DI_FALSE, which counts as success just as INPUT_DI_OK does.
TEST_F(InputTest, LostControllerIsAcquiredAgain) {
  FakeJoystick &j = AddJoystick();
  Start(INPUT_JOYSTICK);
  set_command(1, 0x1, 224, 0);
  j.state.buttons[0] = 0x80;
  devices.fake.debug_lines.clear();
  struct Case {
    std::deque<uint32_t> poll, state, acquire;
    bool held;
    const char *line;  // in the debug output, or null for none
  } cases[] = {
      {{INPUT_DIERR_INPUTLOST}, {}, {}, true, nullptr},
      {{}, {INPUT_DIERR_INPUTLOST}, {}, true, nullptr},
      {{INPUT_DIERR_INPUTLOST}, {}, {INPUT_DIERR_GENERIC}, false, "LINE 651 \n"},
      {{}, {INPUT_DIERR_INPUTLOST, INPUT_DIERR_GENERIC}, {}, false, "LINE 711 \n"},
      {{INPUT_DIERR_GENERIC}, {}, {}, false, nullptr},
      {{INPUT_DI_OK}, {}, {}, true, nullptr},
  };
  for (const Case &c : cases) {
    // A poll with the button up comes first, so that held can be 1 only if the next poll really
    // read the new state.
    j.state.buttons[0] = 0;
    input_poll();  // the stored state goes back to "released"
    j.state.buttons[0] = 0x80;
    // Queued only after that poll, which would otherwise use the results up.
    j.poll_results = c.poll;
    j.state_results = c.state;
    devices.fake.acquire_results = c.acquire;
    devices.fake.debug_lines.clear();
    input_poll();
    EXPECT_EQ(get_player_commands(0).held, c.held ? 1u : 0u);
    if (c.line)
      EXPECT_NE(devices.fake.Debug().find(c.line), std::string::npos);
    else
      EXPECT_TRUE(devices.fake.debug_lines.empty()) << devices.fake.Debug();
  }
}

// Movements are added up and kept within 0 to 639 and 0 to 479: 10 - 30 stops at 0 and 15 + 500 at
// 479. The overshoot is not remembered, so the next step of -1 gives 638 and 478 at once.
TEST_F(InputTest, MousePositionStaysOnTheScreen) {
  Start(INPUT_MOUSE);
  struct Step {
    int32_t dx, dy, x, y;
  } steps[] = {{10, 20, 10, 20}, {-30, -5, 0, 15}, {700, 500, 639, 479}, {-1, -1, 638, 478}};
  for (const Step &s : steps) {
    devices.fake.mouse.x = s.dx;
    devices.fake.mouse.y = s.dy;
    input_poll();
    int32_t x, y;
    get_mouse_position(&x, &y);
    EXPECT_EQ(x, s.x);
    EXPECT_EQ(y, s.y);
  }
}

// Events come back in the order they were queued, one per read, and bit 0x80 of data tells a press
// from a release.
TEST_F(InputTest, KeyboardEvents) {
  Start(INPUT_KEYBOARD);
  input_key_event event;
  EXPECT_FALSE(read_keyboard_event(&event));
  devices.fake.Press(25);
  devices.fake.Release(25);
  ASSERT_TRUE(read_keyboard_event(&event));
  EXPECT_EQ(event.ofs, 25u);
  EXPECT_EQ(event.data & 0x80, 0x80u);
  ASSERT_TRUE(read_keyboard_event(&event));
  EXPECT_EQ(event.data & 0x80, 0u);

  devices.fake.keyboard_data_results = {INPUT_DI_FALSE};
  devices.fake.Press(30);
  ASSERT_TRUE(read_keyboard_event(&event)) << "a buffer overflow still gives the event";
  EXPECT_EQ(event.ofs, 30u);

  int acquires = devices.fake.keyboard_acquires;
  devices.fake.Press(31);
  // The failed read acquires the keyboard but does not try again, so the event for 31 stays queued
  // and the flush below counts it with 32 and 33.
  devices.fake.keyboard_data_results = {INPUT_DIERR_INPUTLOST};
  EXPECT_FALSE(read_keyboard_event(&event));
  EXPECT_EQ(devices.fake.keyboard_acquires, acquires + 1);

  devices.fake.Press(32);
  devices.fake.Press(33);
  EXPECT_EQ(flush_keyboard_events(), 3);
  EXPECT_FALSE(read_keyboard_event(&event));
  // A flush that meets a lost device reports 0 and acquires, the second acquire since the count
  // was taken.
  devices.fake.keyboard_data_results = {INPUT_DIERR_INPUTLOST};
  EXPECT_EQ(flush_keyboard_events(), 0);
  EXPECT_EQ(devices.fake.keyboard_acquires, acquires + 2);
}

TEST_F(InputTest, RestartAcquiresTheKeyboardAgain) {
  for (int run = 0; run < 3; ++run) {
    Start(INPUT_KEYBOARD | INPUT_JOYSTICK);
    devices.fake.Press(25);
    input_key_event event;
    EXPECT_TRUE(read_keyboard_event(&event)) << "run " << run;
    input_shutdown();
    input_shutdown();  // a second shutdown finds nothing to release
  }
  EXPECT_EQ(devices.fake.keyboard_acquires, 3);
  EXPECT_EQ(devices.fake.LiveDevices(), 0);
  // release lowers the count with no floor, so a second shutdown that released again would show
  // here as a negative number.
  EXPECT_EQ(devices.fake.created, 0);
}

// Result 0 passes without output, while 1 fails although COM itself counts S_FALSE as a success. A
// failure logs two lines, the second with the error text, the name and the number passed in.
TEST_F(InputTest, DiCheck) {
  Start(0);
  devices.fake.debug_lines.clear();
  EXPECT_TRUE(di_check(0, "x", 1));
  EXPECT_TRUE(devices.fake.debug_lines.empty());
  EXPECT_FALSE(di_check(1, "input\\input", 177)) << "S_FALSE is a failure";
  EXPECT_EQ(devices.fake.debug_lines,
            (std::vector<std::string>{
                "DIRECT INPUT ERROR\n",
                "   ERROR: This value is equal to the S_FALSE standard COM return value. in FILE "
                "input\\input LINE 177 \n"}));
  struct Case {
    uint32_t result;
    const char *text;
  } cases[] = {
      {0x8007001E, "Access to the input device has been lost. It must be re-acquired."},
      {0x80004001, "The function called is not supported at this time. This value is equal tot "
                   "the E_NOTIMPL standard COM return value."},
      {0x800704DF, "This object is already initialized"},
      {0x8000000A, "Data is not yet available"},
      {167, "The specified joystick is not connected to the computer."},
      {3, "Unrecognized error value."},
      {0x80070003, "Unrecognized error value."},
  };
  for (const Case &c : cases) EXPECT_STREQ(di_error_text(c.result), c.text);
}

}  // namespace
