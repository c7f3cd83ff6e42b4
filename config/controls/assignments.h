// The 14 assignable commands, the keyboard and controller assignment
// tables, the names of the 256 input codes and the capture of the next
// press from the input library.
#pragma once

#include <stdint.h>

enum { COMMAND_COUNT = 14, ACTION_COMMAND_COUNT = 10 };

// Which table the controls page shows and edits.
enum { CONTROL_KEYBOARD = 0, CONTROL_CONTROLLER = 1 };

extern int32_t KeyboardAssignments[COMMAND_COUNT];
extern int32_t ControllerAssignments[COMMAND_COUNT];
extern int32_t ControlType;  // starts as CONTROL_CONTROLLER
extern const char *const KeyNames[256];

// The command bit that set_command receives for each command.
extern const uint32_t CommandBits[COMMAND_COUNT];

const char *KeyName(int code);
// Copies the name of the code that the table chosen by ControlType holds
// for the command; null and nothing copied for a command outside 0-13.
// The buffer needs 5 bytes: "NONE" with its terminator (a code read from
// the controls file may have no name).
char *AssignedKeyName(char *buffer, int command);
void SetDefaultKeyboardKeys();
void SetDefaultControllerButtons();
void SetDefaultControls();
// source: CONTROL_KEYBOARD or CONTROL_CONTROLLER.
int DetectPressedCode(int source);
bool DetectAndAssign(int command);
// Code c to command m in table T; row 0 keyboard, 1 controller.
bool AssignCode(int32_t *table, int row, int code, int command);
void NotifyInputCommand(int row, int code, int command);

// Forgets the last accepted assignment and arms the first-capture flush
// again, as at the start of a run.
void ResetCaptureMemory();
