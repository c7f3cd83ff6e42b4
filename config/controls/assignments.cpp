// Command assignments, key names, defaults and the capture of a press.
#include "config/controls/assignments.h"

#include <string.h>

#include "config/input/input.h"

// Holds one input code per command for keyboard and for controller, and passes changes made by
// AssignCode on to the input library. DetectAndAssign is meant to be called repeatedly: it looks
// for a press through DetectPressedCode, filters repeats with the remembered last code and
// command, and hands new ones to AssignCode. The default setters write the tables only and send no
// notification. A code of 0 stands for no assignment.
int32_t KeyboardAssignments[COMMAND_COUNT];
int32_t ControllerAssignments[COMMAND_COUNT];
int32_t ControlType = CONTROL_CONTROLLER;

const uint32_t CommandBits[COMMAND_COUNT] = {
    0x0020, 0x0040, 0x0080, 0x0010, 0x0004, 0x0008, 0x0001,
    0x0002, 0x0800, 0x0100, 0x1000, 0x4000, 0x8000, 0x2000,
};

#define NO "NONE"
#define B " "
// Indexed by input code: keyboard codes lie below 224, controller buttons start at 224, and 252 to
// 255 are the controller directions. Both NONE and a single blank mark a code that capture
// refuses.
const char *const KeyNames[256] = {
    // 0-15
    B, "ES", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", NO, NO, NO, NO,
    // 16-31
    "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", NO, NO, NO, NO, "A", "S",
    // 32-47
    "D", "F", "G", "H", "J", "K", "L", NO, NO, NO, NO, NO, "Z", "X", "C", "V",
    // 48-63
    "B", "N", "M", NO, NO, NO, NO, NO, NO, NO, NO, "F1", "F2", "F3", "F4", "F5",
    // 64-79
    "F6", "F7", "F8", "F9", NO, NO, NO, "N7", "N8", "N9", NO, "N4", "N5", "N6", NO, "N1",
    // 80-95
    "N2", "N3", "N0", NO, B, B, B, NO, NO, B, B, B, B, B, B, B,
    // 96-111
    B, B, B, B, NO, NO, NO, B, B, NO, NO, NO, NO, NO, NO, NO,
    // 112-127
    NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO,
    // 128-143
    NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO,
    // 144-159
    NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO,
    // 160-175
    NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO,
    // 176-191
    NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO,
    // 192-207
    NO, NO, NO, NO, NO, NO, NO, NO, "UP", NO, NO, "LT", NO, "RT", NO, NO,
    // 208-223
    "DN", NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO,
    // 224-239
    "B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8", "B9", "B10", "B11", "B12", "B13", "B14",
    "B15", "B16",
    // 240-255
    "B17", "B18", "B19", "B20", "B21", "B22", "B23", "B24", "B25", "B26", "B27", "B28", "UP",
    "DN", "LT", "RT",
};
#undef NO
#undef B

namespace {

// Entries follow the command order: ten actions, then up, down, left and right. The last four here
// are the arrow keys 200, 208, 203 and 205.
const int32_t kDefaultKeys[COMMAND_COUNT] = {32, 45, 30, 17, 16, 18, 44,
                                             46, 31, 33, 200, 208, 203, 205};
const int32_t kDefaultButtons[COMMAND_COUNT] = {226, 225, 224, 227, 228, 229, 230,
                                                231, 232, 233, 252, 253, 254, 255};

// Capture memory of the run.
int lastCode = -1;
int lastCommand = -1;
bool flushPending = true;

bool Assignable(int code) {
  const char *name = KeyName(code);
  return strcmp(name, "NONE") != 0 && strcmp(name, " ") != 0;
}

}  // namespace

// The mask keeps the index inside the table for out-of-range codes: 300 reads entry 44.
const char *KeyName(int code) { return KeyNames[code & 0xFF]; }

char *AssignedKeyName(char *buffer, int command) {
  if (command < 0 || command >= COMMAND_COUNT) return nullptr;
  const int32_t *table =
      ControlType == CONTROL_CONTROLLER ? ControllerAssignments : KeyboardAssignments;
  strcpy(buffer, KeyName(table[command]));
  return buffer;
}

void SetDefaultKeyboardKeys() {
  memcpy(KeyboardAssignments, kDefaultKeys, sizeof KeyboardAssignments);
}

void SetDefaultControllerButtons() {
  int buttons = get_joystick_button_count(0);
  for (int m = 0; m < COMMAND_COUNT; ++m) {
    int code = kDefaultButtons[m];
    bool direction = m >= ACTION_COMMAND_COUNT;
    // Subtracting 223 turns a code into a button number: 226 is the third button and needs a
    // controller with at least 3, otherwise the command gets 0. Directions do not depend on the
    // button count.
    ControllerAssignments[m] = direction || buttons >= code - 223 ? code : 0;
  }
}

void SetDefaultControls() {
  SetDefaultControllerButtons();
  SetDefaultKeyboardKeys();
}

int DetectPressedCode(int source) {
  if (source == CONTROL_KEYBOARD) {
    input_key_event event;
    // Each call takes at most one event from the queue. Only an event with the 0x80 bit, a key
    // going down, yields a code; a release gives 0.
    if (read_keyboard_event(&event) && (event.data & 0x80)) return event.ofs & 0xFF;
    return 0;
  }
  int buttons = get_joystick_button_count(0);
  // With 32 buttons the highest code is 224 + 31 = 255, the last entry of the name table.
  if (buttons > 32) buttons = 32;
  input_joystick_state state = get_joystick_state(0);
  for (int i = 0; i < buttons; ++i)
    if (state.buttons[i] & 0x80) return 224 + i;
  return 0;
}

bool DetectAndAssign(int command) {
  // The first call only discards key events queued before capture began, so an old press is not
  // taken as the choice.
  if (flushPending) {
    flush_keyboard_events();
    flushPending = false;
    return false;
  }
  int k = DetectPressedCode(CONTROL_KEYBOARD);
  if (k != 0) {
    if (!Assignable(k)) return false;
    if (k == lastCode && command == lastCommand) return false;
    lastCode = k;
    lastCommand = command;
    return AssignCode(KeyboardAssignments, 0, k, command);
  }
  int j = DetectPressedCode(CONTROL_CONTROLLER);
  // The button state is polled, so a held button shows up on every call; without this test it
  // would be assigned again each time.
  if (j == 0 || (j == lastCode && command == lastCommand)) return false;
  lastCode = j;
  lastCommand = command;
  return AssignCode(ControllerAssignments, 1, j, command);
}

// Swaps codes, so the command that held the new code receives the old one. With the default keys,
// giving 30 to command 0 moves its 32 to command 2. If no action command holds the code, first
// stays equal to command and the swap changes nothing.
bool AssignCode(int32_t *table, int row, int code, int command) {
  if (command < 0 || command >= COMMAND_COUNT) return true;
  int holders = 0;
  int first = command;
  for (int i = 0; i < ACTION_COMMAND_COUNT; ++i) {
    if (table[i] != code) continue;
    if (holders == 0) first = i;
    ++holders;
  }
  table[first] = table[command];
  table[command] = code;
  NotifyInputCommand(row, table[first], first);
  NotifyInputCommand(row, code, command);
  // One holder was dealt with by the swap; further action commands with the same code are set to
  // 0. If commands 2 and 5 both hold 30 and 30 is given to 5, command 2 is cleared.
  int toClear = holders - 1;
  for (int i = 0; i < COMMAND_COUNT && toClear > 0; ++i) {
    if (i == command || table[i] != code) continue;
    table[i] = 0;
    NotifyInputCommand(row, 0, i);
    --toClear;
  }
  return true;
}

void NotifyInputCommand(int row, int code, int command) {
  if (command < 0 || command >= COMMAND_COUNT) return;
  set_command(static_cast<uint32_t>(row), CommandBits[command], static_cast<uint32_t>(code), 0);
}

void ResetCaptureMemory() {
  // No code or command is -1, so the next press cannot be mistaken for a repeat.
  lastCode = -1;
  lastCommand = -1;
  flushPending = true;
}
