// The input library over a replaceable device layer. Numbers passed to
// di_check are the call sites' line numbers that the debug lines report.
#include "config/input/input.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "config/input/input_devices.h"

namespace {

// Turns raw keyboard, mouse and joystick readings into per-player command bits, with press edges
// and auto-repeat, plus a clamped mouse position. Every device call goes through the installed
// layer, and the state lives in one file-wide object that the public functions share. A layer is
// installed first, then input_init opens and acquires the devices, and each input_poll reads them
// and derives the commands; the getters return what the last poll left. Devices that are lost are
// acquired again during the poll. input_shutdown hands the devices back to the layer.
const char kPath[] = "input\\input";

// Stands in when no layer was installed: DirectInput is not there.
class AbsentLayer : public InputDeviceLayer {
 public:
  // Failing here is enough to stop device creation: create_devices returns at once, so no
  // keyboard, mouse or joystick pointer is ever set through this layer.
  uint32_t create(void *, uint32_t) override { return INPUT_DIERR_DEVICENOTREG; }
  void release() override {}
  uint32_t enum_joysticks(JoystickFound, void *) override { return INPUT_DIERR_GENERIC; }
  uint32_t create_device(InputDeviceKind, const void *, InputDevice **) override {
    return INPUT_DIERR_GENERIC;
  }
  void release_device(InputDevice *) override {}
  uint32_t set_data_format(InputDevice *, InputDeviceKind) override { return INPUT_DIERR_GENERIC; }
  uint32_t set_cooperative_level(InputDevice *, void *, uint32_t) override {
    return INPUT_DIERR_GENERIC;
  }
  uint32_t set_buffer_size(InputDevice *, uint32_t) override { return INPUT_DIERR_GENERIC; }
  uint32_t set_range(InputDevice *, uint32_t, int32_t, int32_t) override { return INPUT_DIERR_GENERIC; }
  uint32_t set_dead_zone(InputDevice *, uint32_t, uint32_t) override { return INPUT_DIERR_GENERIC; }
  uint32_t get_capabilities(InputDevice *, input_device_caps *) override { return INPUT_DIERR_GENERIC; }
  uint32_t acquire(InputDevice *) override { return INPUT_DIERR_GENERIC; }
  uint32_t unacquire(InputDevice *) override { return INPUT_DIERR_GENERIC; }
  uint32_t poll(InputDevice *) override { return INPUT_DIERR_GENERIC; }
  uint32_t get_device_state(InputDevice *, uint32_t, void *) override { return INPUT_DIERR_GENERIC; }
  uint32_t get_device_data(InputDevice *, input_key_event *, uint32_t *) override {
    return INPUT_DIERR_GENERIC;
  }
  uint32_t milliseconds() override { return 0; }
  void debug_output(const char *) override {}
};

AbsentLayer absentLayer;

// One controller slot. Slots are filled from index 0 without gaps, and player n's joystick codes
// read slot n.
struct Joystick {
  InputDevice *device;
  bool acquired;
  input_device_caps caps;
  // The last state that was read successfully; a failed read leaves it as it was.
  input_joystick_state state;
  // Copied from caps by input_init; input_poll looks at no more than 32 of these buttons because
  // the masks below have 32 bits.
  int button_count;
  // One bit per button: held now, held at the previous poll, and pressed for those that went down
  // in between.
  uint32_t pressed, held, previous;
};

struct InputState {
  // Never null, so callers use it without a test; input_set_device_layer puts the absent layer
  // back when given null.
  InputDeviceLayer *layer = &absentLayer;
  bool created = false;  // the DirectInput object exists
  void *window = nullptr;

  InputDevice *keyboard = nullptr;
  bool keyboard_acquired = false;
  uint8_t keys[256] = {};
  input_key_event key_event = {};

  InputDevice *mouse = nullptr;
  bool mouse_acquired = false;
  input_mouse_state mouse_state = {};
  int32_t mouse_x = 0, mouse_y = 0;
  int32_t width = 640, height = 480, speed = 10;
  int32_t move_x = 0, move_y = 0;

  Joystick joysticks[INPUT_MAX_JOYSTICKS] = {};
  // Counts the slots filled while devices are being opened, whereas published is updated only once
  // input_init has finished opening them. The setters and get_joystick_count go by published.
  int found = 0;      // by the last enumeration
  // The controllers the enumeration offered, kept for input_init to open
  // again once listed is set (see input_list_controllers_once).
  bool keep_list = false, listed = false;
  int offered = 0;
  alignas(8) uint8_t offered_ids[4 * INPUT_MAX_JOYSTICKS][INPUT_DEVICE_ID_SIZE] = {};
  int published = 0;  // by the last input_init that asked for controllers
  uint32_t joystick_level = 0;

  uint32_t range = 100;
  uint32_t dead_zone = 10;
  uint32_t sensitivity = 10;
  // Indexed 0 to 100, hence 101 entries. The constructor's straight line equals what
  // set_joystick_sensitivity(10) computes.
  uint8_t curve[101];
  // Milliseconds; a rate of 0 switches repeating off altogether.
  uint32_t repeat_delay = 0, repeat_rate = 0;
  // Time since the last repeat fired, and how much of it is needed before the next one: the delay
  // after a press, the rate afterwards.
  uint32_t accumulated = 0, threshold = 0, last_time = 0;
  bool repeating = false;

  PlayerCommands players[INPUT_PLAYERS] = {};

  InputState() {
    for (int i = 0; i <= 100; ++i) curve[i] = static_cast<uint8_t>(i);
  }
};

InputState in;

void debug(const char *line) { in.layer->debug_output(line); }

void parameter_error(const char *function) {
  char line[128];
  snprintf(line, sizeof line, "INPUT PARAMETER ERROR - %s ()\n", function);
  debug(line);
  debug("Check the parameters passed to the input library.\n");
}

// The lowest set bit's index; the mask is nonzero by the caller's contract.
int lowest_bit(uint32_t mask) {
  for (int k = 0; k < 32; ++k)
    if (mask & (1u << k)) return k;
  // Reached only for a mask of 0, which is thus treated like bit 0.
  return 0;
}

// Does nothing while the flag says the keyboard is acquired. Code that learns the device was lost
// must therefore clear keyboard_acquired before calling this.
void acquire_keyboard() {
  if (in.keyboard && !in.keyboard_acquired)
    in.keyboard_acquired = di_check(in.layer->acquire(in.keyboard), kPath, 329);
}

void acquire_mouse() {
  if (in.mouse && !in.mouse_acquired)
    in.mouse_acquired = di_check(in.layer->acquire(in.mouse), kPath, 147);
}

// Unlike the keyboard and mouse versions this tests neither the pointer nor the flag, so the slot
// must hold an open device.
void acquire_joystick(Joystick &j) {
  j.acquired = di_check(in.layer->acquire(j.device), kPath, 651);
}

// Range and dead zone go to X and, with more than one axis, to Y; a
// failure on X skips Y.
void set_axes_range(Joystick &j, int32_t min, int32_t max) {
  // input_shutdown clears the device pointers but leaves published as it was, so a setter called
  // afterwards can meet an empty slot.
  if (!j.device || j.caps.axes == 0) return;
  if (!di_check(in.layer->set_range(j.device, INPUT_AXIS_X, min, max), kPath, 523)) return;
  if (j.caps.axes > 1)
    di_check(in.layer->set_range(j.device, INPUT_AXIS_Y, min, max), kPath, 538);
}

void set_axes_dead_zone(Joystick &j, uint32_t value) {
  if (!j.device || j.caps.axes == 0) return;
  if (!di_check(in.layer->set_dead_zone(j.device, INPUT_AXIS_X, value), kPath, 567)) return;
  if (j.caps.axes > 1)
    di_check(in.layer->set_dead_zone(j.device, INPUT_AXIS_Y, value), kPath, 582);
}

// Opens one controller into the next free slot. The slot counts only after every setup step has
// succeeded; otherwise the device is released and the next controller reuses the same slot, which
// keeps the slots gapless.
void joystick_found(void *, const void *id) {
  if (in.found >= INPUT_MAX_JOYSTICKS) return;
  Joystick &j = in.joysticks[in.found];
  InputDevice *device = nullptr;
  if (!di_check(in.layer->create_device(INPUT_DEVICE_JOYSTICK, id, &device), kPath, 602))
    return;
  // DirectInput expects the caller to fill in the structure's size before it asks for the
  // capabilities.
  j.caps.size = sizeof(input_device_caps);
  bool ok = di_check(in.layer->set_data_format(device, INPUT_DEVICE_JOYSTICK), kPath, 609) &&
            di_check(in.layer->set_cooperative_level(device, in.window, in.joystick_level),
                     kPath, 616) &&
            di_check(in.layer->get_capabilities(device, &j.caps), kPath, 623);
  if (!ok) {
    in.layer->release_device(device);
    j.device = nullptr;
    return;
  }
  j.device = device;
  j.acquired = false;
  ++in.found;
}

// The enumeration's callback. It copies the id before trying to open the controller, so one that
// fails to open, or finds all slots taken, is still tried again by a later input_init that works
// from the kept list. Ids beyond the array's rows are not kept, though opening is still attempted.
void joystick_offered(void *context, const void *id) {
  if (in.keep_list && in.offered < static_cast<int>(sizeof in.offered_ids / sizeof in.offered_ids[0]))
    memcpy(in.offered_ids[in.offered++], id, INPUT_DEVICE_ID_SIZE);
  joystick_found(context, id);
}

void create_keyboard(uint32_t base) {
  InputDevice *device = nullptr;
  if (!di_check(in.layer->create_device(INPUT_DEVICE_KEYBOARD, nullptr, &device), kPath, 293))
    return;
  // Stored before the setup steps, so input_shutdown releases the device even if one of them
  // fails. In that case it stays open but is not acquired here.
  in.keyboard = device;
  bool ok =
      di_check(in.layer->set_data_format(device, INPUT_DEVICE_KEYBOARD), kPath, 296) &&
      di_check(in.layer->set_cooperative_level(device, in.window,
                                               base | INPUT_LEVEL_NONEXCLUSIVE),
               kPath, 301) &&
      di_check(in.layer->set_buffer_size(device, 32), kPath, 316);
  // The setup chain stops at its first failure. The capabilities are fetched only as a last check
  // that the device answers; their contents are dropped.
  if (ok) {
    input_device_caps caps = {};
    caps.size = sizeof caps;
    ok = di_check(in.layer->get_capabilities(device, &caps), kPath, 320);
  }
  if (ok) acquire_keyboard();
}

void create_mouse(uint32_t base, bool exclusive) {
  InputDevice *device = nullptr;
  if (!di_check(in.layer->create_device(INPUT_DEVICE_MOUSE, nullptr, &device), kPath, 112))
    return;
  in.mouse = device;
  // Only the mouse and the joysticks can be exclusive; the keyboard is opened nonexclusive
  // whatever the flags say. If both mouse flags are given, exclusive wins.
  uint32_t level = base | (exclusive ? INPUT_LEVEL_EXCLUSIVE : INPUT_LEVEL_NONEXCLUSIVE);
  bool ok = di_check(in.layer->set_data_format(device, INPUT_DEVICE_MOUSE), kPath, 114) &&
            di_check(in.layer->set_cooperative_level(device, in.window, level), kPath, 119) &&
            di_check(in.layer->set_buffer_size(device, 64), kPath, 134);
  if (ok) {
    input_device_caps caps = {};
    caps.size = sizeof caps;
    ok = di_check(in.layer->get_capabilities(device, &caps), kPath, 138);
  }
  if (ok) acquire_mouse();
}

// Opens what the flags ask for, in the order keyboard, mouse, joysticks. Each kind is independent:
// a keyboard that fails does not keep the mouse from being tried. Only a failed create ends
// everything.
void create_devices(void *instance, uint32_t flags) {
  uint32_t base = (flags & INPUT_BACKGROUND) ? INPUT_LEVEL_BACKGROUND : INPUT_LEVEL_FOREGROUND;
  // Without DirectInput no controller is found either.
  if (flags & (INPUT_JOYSTICK_EXCLUSIVE | INPUT_JOYSTICK)) in.found = 0;
  in.created = di_check(in.layer->create(instance, 0x0500), kPath, 25);
  if (!in.created) return;
  if (flags & (INPUT_KEYBOARD | INPUT_KEYBOARD_ALT)) create_keyboard(base);
  if (flags & (INPUT_MOUSE_EXCLUSIVE | INPUT_MOUSE))
    create_mouse(base, (flags & INPUT_MOUSE_EXCLUSIVE) != 0);
  if (flags & (INPUT_JOYSTICK_EXCLUSIVE | INPUT_JOYSTICK)) {
    // Must be set before any controller is opened, since joystick_found reads it instead of taking
    // it as an argument.
    in.joystick_level = base | ((flags & INPUT_JOYSTICK_EXCLUSIVE) ? INPUT_LEVEL_EXCLUSIVE
                                                                  : INPUT_LEVEL_NONEXCLUSIVE);
    // With a kept list the enumeration is skipped and the remembered ids are opened directly.
    // Otherwise the list is collected anew, and listed becomes true only if the enumeration
    // succeeded and keeping was requested, so a failed one is repeated at the next input_init.
    if (in.listed) {
      for (int k = 0; k < in.offered; ++k) joystick_found(nullptr, in.offered_ids[k]);
    } else {
      in.offered = 0;
      in.listed = di_check(in.layer->enum_joysticks(joystick_offered, nullptr), kPath, 489) &&
                  in.keep_list;
    }
    for (int s = 0; s < in.found; ++s) {
      Joystick &j = in.joysticks[s];
      set_axes_range(j, -1000, 1000);
      // In hundredths of a percent: 1000 of 10000 is 10 percent, the same figure
      // set_joystick_dead_zone(10) works out for a range of 100.
      set_axes_dead_zone(j, 1000);
      acquire_joystick(j);
    }
  }
}

// Reads a keyboard or mouse state; on a lost device acquires it again and
// reads once more. True when the state was read.
bool read_state(InputDevice *device, bool &acquired, void (*reacquire)(), uint32_t size,
                void *state, int retry_line) {
  if (!device) return false;
  // Compared by hand rather than through di_check, so a failing first read writes no debug lines;
  // only the retry is reported.
  uint32_t result = in.layer->get_device_state(device, size, state);
  if (result == INPUT_DI_OK) return true;
  if (result != INPUT_DIERR_INPUTLOST) return false;
  // The flag passed in must be the one that reacquire tests and sets. If it were left true,
  // reacquire would return without doing anything and the retry would run on a device still lost.
  acquired = false;
  reacquire();
  if (!acquired) return false;
  return di_check(in.layer->get_device_state(device, size, state), kPath, retry_line);
}

// DirectInput answers a poll with its S_FALSE code when the device needs no polling, so that
// result must count as success too.
bool poll_succeeded(uint32_t result) {
  return result == INPUT_DI_OK || result == INPUT_DI_FALSE;
}

// Polls, then fetches the state; each of the two steps may find the device lost, and each then
// acquires it again and retries once. Whenever it gives up, the slot keeps its previous state.
void read_joystick(Joystick &j) {
  uint32_t result = in.layer->poll(j.device);
  if (result == INPUT_DIERR_INPUTLOST) {
    j.acquired = false;
    acquire_joystick(j);
    if (!j.acquired) return;
    result = in.layer->poll(j.device);
  }
  if (!poll_succeeded(result)) return;
  // Read into a local first, so a failed call cannot leave the slot's state half written.
  input_joystick_state state;
  result = in.layer->get_device_state(j.device, sizeof state, &state);
  if (result == INPUT_DIERR_INPUTLOST) {
    j.acquired = false;
    acquire_joystick(j);
    if (!j.acquired) return;
    result = di_check(in.layer->get_device_state(j.device, sizeof state, &state), kPath, 711)
                 ? INPUT_DI_OK
                 : INPUT_DIERR_GENERIC;
  }
  if (result == INPUT_DI_OK) j.state = state;
}

// Turns the mouse's relative motion into a position inside width by height. The caller runs it
// only after a successful read, otherwise the same motion would be added again.
void move_mouse() {
  // Speed must stay at 10 or below, since 11 would divide by zero. At 10 the divisor is 1 and
  // motion passes unchanged; at 8 it is 3, so a motion of 7 moves 2 and the remainder is dropped.
  int32_t divisor = 11 - in.speed;
  in.move_x = in.mouse_state.x / divisor;
  in.move_y = in.mouse_state.y / divisor;
  in.mouse_x += in.move_x;
  if (in.mouse_x < 0) in.mouse_x = 0;
  // The last valid column is width - 1: from 635, a move of 10 gives 645, which is pulled back to
  // 639 at width 640.
  if (in.mouse_x >= in.width) in.mouse_x = in.width - 1;
  in.mouse_y += in.move_y;
  if (in.mouse_y < 0) in.mouse_y = 0;
  if (in.mouse_y >= in.height) in.mouse_y = in.height - 1;
}

// Tells whether one bound code is down. The code's number selects the device: 106 to 108 are mouse
// buttons 0 to 2, other codes below 224 are keyboard keys, and the rest belong to the joystick in
// the player's own slot, 252 to 255 being its axis directions. Code 0 marks an unbound entry.
bool code_active(InputCode code, int player, bool have_keys, bool have_mouse) {
  if (code == 0 || code == 222 || code == 223) return false;
  // Has to come before the keyboard test, which would otherwise take these three numbers as keys.
  if (code == 106 || code == 107 || code == 108)
    return have_mouse && (in.mouse_state.buttons[code - 106] & 0x80) != 0;
  // DirectInput sets the high bit of a key's byte while it is down. Without a fresh read the old
  // array is ignored, so keys count as released.
  if (code < 224) return have_keys && (in.keys[code] & 0x80) != 0;
  const input_joystick_state &s = in.joysticks[player].state;
  switch (code) {
    case 252: return s.y < 0;
    case 253: return s.y > 0;
    case 254: return s.x < 0;
    case 255: return s.x > 0;
    // Button number is the code minus 224, so 230 is button 6 and 251, the last before the axes,
    // is button 27.
    default: return s.buttons[code - 224] != 0;
  }
}

// Fires on a press, then once after the delay, then at the rate while something stays held. With
// 200 and 50, polled often enough, a press at 0 ms fires at 0, 200, 250 and 300. Relies on pressed
// and held already being computed for this poll.
void repeat_step(PlayerCommands &p) {
  uint32_t now = in.layer->milliseconds();
  // Unsigned subtraction gives the right interval even when the millisecond counter wraps around
  // to 0.
  in.accumulated += now - in.last_time;
  in.last_time = now;
  bool fire = false;
  if (p.pressed != 0) {
    in.threshold = in.repeat_delay;
    in.repeating = false;
    in.accumulated = 0;
    fire = true;
  } else if (p.held != 0 && in.accumulated >= in.threshold) {
    in.threshold = in.repeat_rate;
    in.repeating = true;
    // Starting from zero drops any overshoot: a repeat due at 200 but polled at 210 puts the next
    // one at 260 or later.
    in.accumulated = 0;
    fire = true;
  }
  // All held commands repeat together, not just the one that was pressed last.
  p.repeat = fire ? p.held : 0;
}

}  // namespace

// Returns the previous layer, or null if it was the absent one, so passing the result back
// restores the earlier situation. Open devices are not closed here: call input_shutdown first, or
// their pointers would be handed to a layer that did not create them. The library keeps only the
// pointer and never deletes a layer.
InputDeviceLayer *input_set_device_layer(InputDeviceLayer *layer) {
  InputDeviceLayer *old = in.layer == &absentLayer ? nullptr : in.layer;
  in.layer = layer ? layer : &absentLayer;
  // Kept controllers belong to the layer that offered them.
  in.keep_list = in.listed = false;
  in.offered = 0;
  return old;
}

// The next input_init enumerates and remembers the ids; later ones reopen from them. Call it after
// input_set_device_layer, which switches the keeping off. Calling it again forces a fresh
// enumeration.
void input_list_controllers_once() {
  in.keep_list = true;
  in.listed = false;
  in.offered = 0;
}

void input_init(void *instance, void *window, uint32_t flags) {
  for (PlayerCommands &p : in.players) p.pressed = p.held = 0;
  in.mouse_x = in.mouse_y = 0;
  in.width = 640;
  in.height = 480;
  in.speed = 10;
  in.window = window;
  create_devices(instance, flags & 0xFF);
  if (flags & INPUT_DEFAULT_COMMANDS) {
    set_default_commands(0);
    set_default_commands(1);
  }
  if (flags & INPUT_KEY_REPEAT) set_key_repeat(200, 50);
  if (flags & (INPUT_JOYSTICK_EXCLUSIVE | INPUT_JOYSTICK)) {
    // Must precede the setters below, which loop over published and would otherwise work on the
    // count of an earlier input_init.
    in.published = in.found;
    for (int s = 0; s < in.published; ++s)
      in.joysticks[s].button_count = static_cast<int>(in.joysticks[s].caps.buttons);
    // Range goes before dead zone, because the dead zone is computed as a share of in.range.
    set_joystick_range(100);
    set_joystick_dead_zone(10);
    set_joystick_sensitivity(10);
  }
  in.accumulated = 0;
  // Starts the repeat clock now, so the first poll does not count the time since some earlier or
  // zero moment.
  in.last_time = in.layer->milliseconds();
}

// Clears every pointer and the created flag as it goes, so a second call finds nothing to release
// and makes no layer calls.
void input_shutdown() {
  if (in.keyboard) in.layer->unacquire(in.keyboard);
  if (in.mouse) in.layer->unacquire(in.mouse);
  in.keyboard_acquired = in.mouse_acquired = false;
  if (in.created) in.layer->release();
  in.created = false;
  if (in.mouse) in.layer->release_device(in.mouse);
  in.mouse = nullptr;
  if (in.keyboard) in.layer->release_device(in.keyboard);
  in.keyboard = nullptr;
  for (Joystick &j : in.joysticks) {
    if (j.device) in.layer->release_device(j.device);
    j.device = nullptr;
    j.acquired = false;
  }
}

// One frame of input. All devices are read first, then the mouse is moved, then both players'
// commands and the joystick button masks are derived from those readings. Call it once per frame:
// pressed lasts for one poll only, so an extra call would swallow a press.
void input_poll() {
  bool have_mouse = read_state(in.mouse, in.mouse_acquired, acquire_mouse,
                               sizeof in.mouse_state, &in.mouse_state, 177);
  bool have_keys =
      read_state(in.keyboard, in.keyboard_acquired, acquire_keyboard, sizeof in.keys, in.keys, 370);
  for (int s = 0; s < in.found; ++s)
    if (in.joysticks[s].device) read_joystick(in.joysticks[s]);
  if (have_mouse) move_mouse();

  for (int player = 0; player < INPUT_PLAYERS; ++player) {
    PlayerCommands &p = in.players[player];
    p.previous = p.held;
    p.held = 0;
    // The rows are alternatives for the same 32 commands: a command is held if its code in any row
    // is active. By default bit 12 is set by key 200 or by joystick code 252.
    for (int row = 0; row < INPUT_ROWS; ++row)
      for (int k = 0; k < 32; ++k)
        if (code_active(p.codes[row][k], player, have_keys, have_mouse)) p.held |= 1u << k;
    // Down now but not before: with previous 0110 and held 0011, pressed is 0001. Switching from
    // one row's code to another's without a gap makes no new press.
    p.pressed = p.held & ~p.previous;
    if (in.repeat_rate != 0)
      repeat_step(p);
    else
      p.repeat = 0;  // nothing repeats, so no stale output either
  }

  for (int s = 0; s < in.published; ++s) {
    Joystick &j = in.joysticks[s];
    j.previous = j.held;
    j.held = 0;
    int count = j.button_count < 32 ? j.button_count : 32;
    for (int b = 0; b < count; ++b)
      if (j.state.buttons[b] != 0) j.held |= 1u << b;
    j.pressed = j.held & ~j.previous;
  }
}

// Binds a code to the lowest bit of the mask, so 0x0048 binds bit 3 only, and replaces that
// entry's earlier code. Returns the entry's position counted across rows: mask 0x1000 in row 1
// gives 12 + 32 = 44. Rejected arguments return 0, which is also the position of row 0, bit 0.
int set_command(uint32_t row, uint32_t mask, uint32_t code, uint32_t player) {
  if (row > 2 || player > 1) {
    parameter_error("set_command");
    return 0;
  }
  int k = lowest_bit(mask);
  in.players[player].codes[row][k] = static_cast<InputCode>(code & 0xFF);
  return k + 32 * static_cast<int>(row);
}

void set_default_commands(uint32_t player) {
  // Row 0 holds keys, row 1 joystick codes and row 2 mouse buttons. The bits agree across rows:
  // 0x1000 is both the up arrow, 200, and the stick's negative y, 252.
  static const struct { uint8_t row; uint32_t mask; uint8_t code; } table[] = {
      {0, 0x1000, 200}, {0, 0x4000, 208}, {0, 0x8000, 203}, {0, 0x2000, 205},
      {0, 0x0020, 28},  {0, 0x0040, 1},   {0, 0x0800, 57},  {0, 0x0100, 59},
      {0, 0x0008, 201}, {0, 0x0004, 209},
      {1, 0x0001, 230}, {1, 0x0002, 231}, {1, 0x0004, 228}, {1, 0x0008, 229},
      {1, 0x0010, 227}, {1, 0x0020, 226}, {1, 0x0040, 225}, {1, 0x0080, 224},
      {1, 0x0100, 232}, {1, 0x0800, 233}, {1, 0x1000, 252}, {1, 0x2000, 255},
      {1, 0x4000, 253}, {1, 0x8000, 254},
      {2, 0x0020, 106}, {2, 0x0040, 107},
  };
  if (player > 1) return;
  // Wipes all the player's rows first, so custom bindings that the table does not overwrite do not
  // survive.
  memset(in.players[player].codes, 0, sizeof in.players[player].codes);
  for (const auto &e : table) set_command(e.row, e.mask, e.code, player);
}

void set_key_repeat(uint32_t delay, uint32_t rate) {
  in.repeat_delay = delay;
  in.repeat_rate = rate;
}

// Accepts 0 to 100 and gives the axes -range to range. The value is remembered even with no
// controllers, since the dead zone calculation needs it; an existing dead zone is not recomputed
// here.
void set_joystick_range(uint32_t range) {
  if (range > 100) {
    parameter_error("set_joystick_range");
    return;
  }
  in.range = range;
  int32_t r = static_cast<int32_t>(range);
  for (int s = 0; s < in.published; ++s) set_axes_range(in.joysticks[s], -r, r);
}

void set_joystick_dead_zone(uint32_t value) {
  in.dead_zone = value;
  // The dead zone is a share of the range. A range of 0 leaves the axes no
  // travel at all, so no dead zone is asked for then.
  uint32_t units = 0;
  if (in.range != 0) {
    double share = static_cast<double>(value) / in.range * 10000.0;
    // Converting a double too large for 32 bits would be undefined, so such shares are capped. An
    // ordinary case: 5 in a range of 50 gives 1000.
    units = share >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(share);
  }
  for (int s = 0; s < in.published; ++s) set_axes_dead_zone(in.joysticks[s], units);
}

void set_joystick_sensitivity(uint32_t value) {
  if (value > 10) {
    parameter_error("set_joystick_sensitivity");
    return;
  }
  in.sensitivity = value;
  double exponent = 2.0 - 0.1 * value;
  for (int i = 0; i <= 100; ++i) {
    // The small bias keeps results that are whole numbers in exact
    // arithmetic from falling one short through rounding of 0.01 * i.
    double y = 100.0 * pow(0.01 * i, exponent) + 1e-9;
    in.curve[i] = static_cast<uint8_t>(y);
  }
}

int get_joystick_count() { return in.published; }

// Reports the device's own count, which may exceed the 32 buttons that input_poll puts into the
// masks.
int get_joystick_button_count(int slot) {
  if (slot < 0 || slot >= INPUT_MAX_JOYSTICKS) return 0;
  return static_cast<int>(in.joysticks[slot].caps.buttons);
}

input_joystick_state get_joystick_state(int slot) {
  if (slot < 0 || slot >= INPUT_MAX_JOYSTICKS) return input_joystick_state{};
  return in.joysticks[slot].state;
}

// Takes one buffered key event, oldest first. False means none was delivered; after a lost device
// the keyboard is acquired again but the read is not repeated, so events can come only with a
// later call.
bool read_keyboard_event(input_key_event *event) {
  if (!in.keyboard) return false;
  uint32_t count = 1;
  uint32_t result = in.layer->get_device_data(in.keyboard, &in.key_event, &count);
  // DirectInput uses its S_FALSE code here for an overflowed buffer; the events still in it are
  // valid, so it is handled as success.
  if (result == INPUT_DI_OK || result == INPUT_DI_FALSE) {
    if (count == 0) return false;
    if (event) *event = in.key_event;
    return true;
  }
  if (result == INPUT_DIERR_INPUTLOST) {
    in.keyboard_acquired = false;
    acquire_keyboard();
  }
  return false;
}

int flush_keyboard_events() {
  if (!in.keyboard) return 0;
  // A null buffer with the largest possible count asks DirectInput to discard everything and to
  // report in count how many events that was.
  uint32_t count = 0xFFFFFFFFu;
  uint32_t result = in.layer->get_device_data(in.keyboard, nullptr, &count);
  if (result == INPUT_DI_OK || result == INPUT_DI_FALSE) return static_cast<int>(count);
  if (result == INPUT_DIERR_INPUTLOST) {
    in.keyboard_acquired = false;
    acquire_keyboard();
  }
  return 0;
}

// Only INPUT_DI_OK passes. Other success codes are logged and return false, so callers that accept
// them compare the result themselves.
bool di_check(uint32_t result, const char *path, int line) {
  if (result == INPUT_DI_OK) return true;
  char text[512];
  snprintf(text, sizeof text, "   ERROR: %s in FILE %s LINE %d \n", di_error_text(result), path,
           line);
  debug("DIRECT INPUT ERROR\n");
  debug(text);
  return false;
}

// Always returns a string literal, unknown values included, so the result is never null and needs
// no freeing.
const char *di_error_text(uint32_t result) {
  switch (result) {
    case 0:
      return "The operation completed successfully. This value is equal to the S_OK standard "
             "COM return value.";
    case 1:
      return "This value is equal to the S_FALSE standard COM return value.";
    case 2:
      return "The device is a polled device. As a result, device buffering will not collect "
             "any data and event notifications will not be signaled until the "
             "IDirectInputDevice::GetDeviceState method is called.";
    case 6:
      return "The joystick driver is not present.";
    case 11:
      return "An invalid parameter was passed.";
    case 166:
      return "The joystick driver cannot update the device information from the registry.";
    case 167:
      return "The specified joystick is not connected to the computer.";
    case 0x8000000A:
      return "Data is not yet available";
    case 0x80004001:
      return "The function called is not supported at this time. This value is equal tot the "
             "E_NOTIMPL standard COM return value.";
    case 0x80004002:
      return "The specified interface is not supported by the object. This value is equal to "
             "the E_NOINTERFACE standard COM return value.";
    case 0x80004005:
      return "An undetermined error occurred inside the DirectInput subsystem. This value is "
             "equal to the E_FAIL standard COM return value.";
    case 0x80040110:
      return "This object does not support aggregation. This value is equal to the "
             "CLASS_E_NOAGGREGATION standard COM return value.";
    case 0x80040154:
      return "The device or device instance is not registered with DirectInput. This value is "
             "equal to the REGDB_E_CLASSNOTREG standard COM return value.";
    case 0x80070002:
      return "The requested object does not exist.";
    case 0x80070005:
      return "This value is equal to the E_ACCESSDENIED standard COM return value.";
    case 0x8007000C:
      return "The operation cannot be performed unless the device is acquired.";
    case 0x8007000E:
      return "The DirectInput subsystem couldn't allocate sufficient memory to complete the "
             "caller's request. This value is equal to the E_OUTOFMEMORY standard COM return "
             "value.";
    case 0x80070015:
      return "This object has not been initialized.";
    case 0x8007001E:
      return "Access to the input device has been lost. It must be re-acquired.";
    case 0x80070057:
      return "An invalid parameter was passed to the returning function, or the object was "
             "not in a state that permitted the function to be called. This value is equal to "
             "the E_INVALIDARG standard COM return value.";
    case 0x80070077:
      return "The object could not be created due to an incompatible driver version or "
             "mismatched or incomplete driver components.";
    case 0x800700AA:
      return "The operation cannot be performed while the device is acquired.";
    case 0x8007047E:
      return "The application requires a newer version of DirectInput.";
    case 0x80070481:
      return "The application was written for an unsupported prerelease version of "
             "DirectInput.";
    case 0x800704DF:
      return "This object is already initialized";
    default:
      return "Unrecognized error value.";
  }
}

// Any number other than 1 yields player 0, so the index cannot leave the array. The reference is
// to live data that the next input_poll changes.
const PlayerCommands &get_player_commands(int player) {
  return in.players[player == 1 ? 1 : 0];
}

void get_mouse_position(int32_t *x, int32_t *y) {
  if (x) *x = in.mouse_x;
  if (y) *y = in.mouse_y;
}

// Points at the 101 live entries, which set_joystick_sensitivity rewrites in place.
const uint8_t *get_joystick_curve() { return in.curve; }
