/*
 * Answers input calls for tests: the handles it gives out are FakeDevice records behind a cast,
 * and reads return the keys, mouse and joysticks the test fills in. Results queued by a test come
 * first, one per call, and the normal result follows once the queue is empty. A successful create
 * must come before create_device, and acquire before a read can succeed. Released records stay
 * allocated until the destructor, so a late call can be counted in misuse instead of touching
 * freed memory.
 */
#include "tests/native/input/fake_devices.h"

#include <string.h>

#include <chrono>
#include <thread>

namespace {

FakeDevice *Get(InputDevice *d) { return reinterpret_cast<FakeDevice *>(d); }

// A queue of {A, B} gives A, then B, then otherwise for every later call.
uint32_t Next(std::deque<uint32_t> &results, uint32_t otherwise) {
  if (results.empty()) return otherwise;
  uint32_t r = results.front();
  results.pop_front();
  return r;
}

}  // namespace

FakeDevices::~FakeDevices() {
  for (FakeDevice *d : devices) delete d;
}

void FakeDevices::Press(uint8_t code) {
  std::lock_guard<std::mutex> hold(mutex);
  keys[code] = 0x80;
  key_events.push_back({code, 0x80, now, 0});
}

void FakeDevices::Release(uint8_t code) {
  std::lock_guard<std::mutex> hold(mutex);
  keys[code] = 0;
  key_events.push_back({code, 0x00, now, 0});
}

int FakeDevices::LiveDevices() const {
  int n = 0;
  for (FakeDevice *d : devices) n += !d->released;
  return n;
}

std::string FakeDevices::Debug() const {
  std::string all;
  for (const std::string &line : debug_lines) all += line;
  return all;
}

uint32_t FakeDevices::create(void *, uint32_t version) {
  // A failed create does not raise created, and while that is 0 create_device fails as well.
  if (create_fails || version != 0x0500) return INPUT_DIERR_DEVICENOTREG;
  ++created;
  return INPUT_DI_OK;
}

void FakeDevices::release() { --created; }

uint32_t FakeDevices::enum_joysticks(JoystickFound found, void *context) {
  ++enumerations;
  for (size_t i = 0; i < joysticks.size(); ++i) {
    // An identity of 16 bytes, the index in its first four.
    int id[INPUT_DEVICE_ID_SIZE / sizeof(int)] = {static_cast<int>(i)};
    // id lives for this one turn of the loop, so a callback that wants it later has to copy the
    // bytes.
    found(context, id);
  }
  return INPUT_DI_OK;
}

uint32_t FakeDevices::create_device(InputDeviceKind kind, const void *id, InputDevice **device) {
  *device = nullptr;
  if (created <= 0) return INPUT_DIERR_GENERIC;
  if (kind == INPUT_DEVICE_KEYBOARD && !keyboard_present) return 0x80070002;
  if (kind == INPUT_DEVICE_MOUSE && !mouse_present) return 0x80070002;
  FakeDevice *d = new FakeDevice;
  d->kind = kind;
  // Keyboard and mouse get -1, so set_range, set_dead_zone and poll, which index joysticks
  // directly, are for controllers only.
  d->index = kind == INPUT_DEVICE_JOYSTICK ? *static_cast<const int *>(id) : -1;
  devices.push_back(d);
  *device = reinterpret_cast<InputDevice *>(d);
  return INPUT_DI_OK;
}

void FakeDevices::release_device(InputDevice *device) {
  if (Get(device)->released || reading) ++misuse;  // twice, or under a read
  Get(device)->released = true;
}

uint32_t FakeDevices::set_data_format(InputDevice *device, InputDeviceKind) {
  FakeDevice *d = Get(device);
  if (d->kind == INPUT_DEVICE_JOYSTICK && joysticks[d->index].failing_step == "format")
    return 0x80070057;
  return INPUT_DI_OK;
}

uint32_t FakeDevices::set_cooperative_level(InputDevice *device, void *, uint32_t level) {
  FakeDevice *d = Get(device);
  // Stored before the failure check, so a test sees the level asked for even when the step fails.
  d->level = level;
  if (d->kind == INPUT_DEVICE_JOYSTICK && joysticks[d->index].failing_step == "level")
    return 0x80070057;
  return INPUT_DI_OK;
}

uint32_t FakeDevices::set_buffer_size(InputDevice *, uint32_t) { return INPUT_DI_OK; }

uint32_t FakeDevices::set_range(InputDevice *device, uint32_t axis, int32_t min, int32_t max) {
  FakeDevice *d = Get(device);
  joysticks[d->index].properties.push_back("range " + std::string(axis == INPUT_AXIS_X ? "X" : "Y") +
                                           " " + std::to_string(min) + " " + std::to_string(max));
  return INPUT_DI_OK;
}

uint32_t FakeDevices::set_dead_zone(InputDevice *device, uint32_t axis, uint32_t value) {
  FakeDevice *d = Get(device);
  joysticks[d->index].properties.push_back("deadzone " +
                                           std::string(axis == INPUT_AXIS_X ? "X" : "Y") + " " +
                                           std::to_string(value));
  return INPUT_DI_OK;
}

uint32_t FakeDevices::get_capabilities(InputDevice *device, input_device_caps *caps) {
  FakeDevice *d = Get(device);
  // The caller has to set size before the call, as DirectInput requires of its own structures.
  if (caps->size != sizeof(input_device_caps)) return 0x80070057;
  if (d->kind == INPUT_DEVICE_JOYSTICK) {
    FakeJoystick &j = joysticks[d->index];
    if (j.failing_step == "caps") return 0x80070057;
    caps->axes = j.axes;
    caps->buttons = j.buttons;
  } else {
    caps->axes = d->kind == INPUT_DEVICE_MOUSE ? 3 : 0;
    caps->buttons = d->kind == INPUT_DEVICE_MOUSE ? 3 : 128;
  }
  return INPUT_DI_OK;
}

uint32_t FakeDevices::acquire(InputDevice *device) {
  FakeDevice *d = Get(device);
  if (d->released) ++misuse;
  if (d->kind == INPUT_DEVICE_KEYBOARD) ++keyboard_acquires;
  if (d->kind == INPUT_DEVICE_JOYSTICK) ++joysticks[d->index].acquires;
  uint32_t r = Next(acquire_results, INPUT_DI_OK);
  // A failed acquire leaves the flag as it was; it does not undo an earlier success.
  if (r == INPUT_DI_OK) d->acquired = true;
  return r;
}

uint32_t FakeDevices::unacquire(InputDevice *device) {
  Get(device)->acquired = false;
  return INPUT_DI_OK;
}

uint32_t FakeDevices::poll(InputDevice *device) {
  FakeDevice *d = Get(device);
  if (d->released) ++misuse;
  std::lock_guard<std::mutex> hold(mutex);
  // The normal answer is INPUT_DI_FALSE, not INPUT_DI_OK, so callers must accept both as a poll
  // that worked.
  return Next(joysticks[d->index].poll_results, INPUT_DI_FALSE);
}

uint32_t FakeDevices::get_device_state(InputDevice *device, uint32_t size, void *state) {
  FakeDevice *d = Get(device);
  if (d->released) ++misuse;
  if (d->kind == INPUT_DEVICE_KEYBOARD) {
    // The delay runs before the lock is taken, so Press and Release can go on during a slow read,
    // and release_device sees reading set and counts misuse.
    reading = true;
    ++keyboard_reads;
    if (read_delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(read_delay_ms));
    reading = false;
  }
  std::lock_guard<std::mutex> hold(mutex);
  uint32_t r = INPUT_DI_OK;
  switch (d->kind) {
    case INPUT_DEVICE_KEYBOARD:
      r = Next(keyboard_state_results, INPUT_DI_OK);
      if (r == INPUT_DI_OK && size == 256) memcpy(state, keys, 256);
      break;
    case INPUT_DEVICE_MOUSE:
      r = Next(mouse_state_results, INPUT_DI_OK);
      if (r == INPUT_DI_OK && size == sizeof mouse) memcpy(state, &mouse, sizeof mouse);
      break;
    case INPUT_DEVICE_JOYSTICK: {
      FakeJoystick &j = joysticks[d->index];
      r = Next(j.state_results, INPUT_DI_OK);
      if (r == INPUT_DI_OK && size == sizeof j.state) memcpy(state, &j.state, sizeof j.state);
      break;
    }
  }
  // Checked after the queue, so a read on an unacquired device still uses up a queued result, and
  // a queued failure is returned in place of INPUT_DIERR_NOTACQUIRED.
  if (r == INPUT_DI_OK && !d->acquired) return INPUT_DIERR_NOTACQUIRED;
  return r;
}

uint32_t FakeDevices::get_device_data(InputDevice *device, input_key_event *records,
                                      uint32_t *count) {
  FakeDevice *d = Get(device);
  if (d->released) ++misuse;
  std::lock_guard<std::mutex> hold(mutex);
  uint32_t r = Next(keyboard_data_results, INPUT_DI_OK);
  // INPUT_DI_FALSE still delivers events. Any other failure returns before key_events is touched,
  // so the events wait for a later read.
  if (r != INPUT_DI_OK && r != INPUT_DI_FALSE) return r;
  if (!d->acquired) return INPUT_DIERR_NOTACQUIRED;
  // Without a buffer the call only counts and drops: with three events queued, *count becomes 3
  // whatever it held before.
  if (!records) {
    *count = static_cast<uint32_t>(key_events.size());
    key_events.clear();
    return r;
  }
  uint32_t n = 0;
  while (n < *count && !key_events.empty()) {
    records[n++] = key_events.front();
    key_events.pop_front();
  }
  *count = n;
  return r;
}
