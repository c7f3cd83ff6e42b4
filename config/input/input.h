// The input library: keyboard, mouse and up to eight game controllers read
// through a device layer (DirectInput on Windows) and turned into two
// players' 32-bit command masks. One static instance; calls must not
// overlap (the caller serialises them).
#pragma once

#include <stdint.h>

// One byte naming a key (DirectInput scan code), a mouse button (106-108),
// a controller button (224-251) or a controller direction (252-255).
typedef uint8_t InputCode;

// Flags of input_init; only the low 8 bits reach device creation.
// winuser.h names SendInput's event kinds INPUT_MOUSE and INPUT_KEYBOARD;
// this program sends no input, and the library's flags take the names.
#undef INPUT_MOUSE
#undef INPUT_KEYBOARD
enum : uint32_t {
  INPUT_KEYBOARD = 0x01,  // 0x02 opens the keyboard as well
  INPUT_KEYBOARD_ALT = 0x02,
  INPUT_MOUSE_EXCLUSIVE = 0x04,
  INPUT_MOUSE = 0x08,
  INPUT_JOYSTICK_EXCLUSIVE = 0x10,
  INPUT_JOYSTICK = 0x20,
  INPUT_BACKGROUND = 0x80,
  INPUT_KEY_REPEAT = 0x4000,
  INPUT_DEFAULT_COMMANDS = 0x8000,
};

enum { INPUT_PLAYERS = 2, INPUT_ROWS = 3, INPUT_MAX_JOYSTICKS = 8 };
enum { INPUT_ROW_KEYBOARD = 0, INPUT_ROW_CONTROLLER = 1, INPUT_ROW_MOUSE = 2 };

// One player's command masks and code table.
struct PlayerCommands {
  uint32_t pressed;   // became active in the last poll
  uint32_t held;      // active in the last poll
  uint32_t repeat;    // auto-repeat output: held when a repeat fired, else 0
  uint32_t previous;  // held of the poll before
  InputCode codes[INPUT_ROWS][32];
};

// DirectInput's buffered device-object data (16 bytes).
struct input_key_event {
  uint32_t ofs;  // scan code
  uint32_t data;  // high bit of the low byte: the key went down
  uint32_t time_stamp;
  uint32_t sequence;
};

// DirectInput's mouse state (16 bytes).
struct input_mouse_state {
  int32_t x, y, z;
  uint8_t buttons[4];
};

// DirectInput's joystick state (80 bytes).
struct input_joystick_state {
  int32_t x, y, z;
  int32_t rx, ry, rz;
  int32_t sliders[2];
  uint32_t pov[4];
  uint8_t buttons[32];
};

// DirectInput's device capabilities (44 bytes).
struct input_device_caps {
  uint32_t size;
  uint32_t flags;
  uint32_t dev_type;
  uint32_t axes;
  uint32_t buttons;
  uint32_t povs;
  uint32_t ff_sample_period;
  uint32_t ff_min_time_resolution;
  uint32_t firmware_revision;
  uint32_t hardware_revision;
  uint32_t ff_driver_version;
};

static_assert(sizeof(input_key_event) == 16, "device-object data");
static_assert(sizeof(input_mouse_state) == 16, "mouse state");
static_assert(sizeof(input_joystick_state) == 80, "joystick state");
static_assert(sizeof(input_device_caps) == 44, "device capabilities");

// Results of the device layer, as DirectInput gives them.
enum : uint32_t {
  INPUT_DI_OK = 0,
  INPUT_DI_FALSE = 1,  // DI_BUFFEROVERFLOW, DI_NOEFFECT
  INPUT_DIERR_NOTACQUIRED = 0x8007000C,
  INPUT_DIERR_INPUTLOST = 0x8007001E,
  INPUT_DIERR_GENERIC = 0x80004005,
  INPUT_DIERR_DEVICENOTREG = 0x80040154,
};

// instance and window are the module instance and the cooperative window
// (HINSTANCE and HWND on Windows).
void input_init(void *instance, void *window, uint32_t flags);
// From this call on, the controllers found by the next enumeration are kept
// and every later input_init opens them again without enumerating, until
// the next call. Enumerating takes long where many devices are attached.
void input_list_controllers_once();
void input_shutdown();
void input_poll();
int set_command(uint32_t row, uint32_t mask, uint32_t code, uint32_t player);
void set_default_commands(uint32_t player);
void set_key_repeat(uint32_t delay, uint32_t rate);
void set_joystick_range(uint32_t range);
void set_joystick_dead_zone(uint32_t value);
void set_joystick_sensitivity(uint32_t value);
int get_joystick_count();
int get_joystick_button_count(int slot);
input_joystick_state get_joystick_state(int slot);
// True and the event in *event when one came.
bool read_keyboard_event(input_key_event *event);
int flush_keyboard_events();
bool di_check(uint32_t result, const char *path, int line);
const char *di_error_text(uint32_t result);

// What the masks and the mouse give; nothing in the utility reads them.
const PlayerCommands &get_player_commands(int player);
void get_mouse_position(int32_t *x, int32_t *y);
// The sensitivity curve, 101 entries.
const uint8_t *get_joystick_curve();
