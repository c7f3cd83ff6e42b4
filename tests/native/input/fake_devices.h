// A device layer for tests: a keyboard, a mouse and any number of
// controllers whose states, events and failures the test sets.
#pragma once

#include <stdint.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "config/input/input_devices.h"

struct FakeDevice {
  InputDeviceKind kind;
  int index;  // controllers: position in FakeDevices::joysticks
  bool acquired = false;
  bool released = false;
  uint32_t level = 0;
};

struct FakeJoystick {
  uint32_t axes = 2;
  uint32_t buttons = 10;
  input_joystick_state state = {};
  // A setup step that fails: "format", "level" or "caps"; empty for none.
  std::string failing_step;
  std::vector<std::string> properties;  // "range X -100 100", "deadzone Y 1000"
  int acquires = 0;
  // Results the next Poll and GetDeviceState calls give before the
  // normal ones.
  std::deque<uint32_t> poll_results;
  std::deque<uint32_t> state_results;
};

class FakeDevices : public InputDeviceLayer {
 public:
  bool create_fails = false;
  bool keyboard_present = true;
  bool mouse_present = true;
  uint8_t keys[256] = {};
  std::deque<input_key_event> key_events;
  input_mouse_state mouse = {};
  std::deque<FakeJoystick> joysticks;  // references stay valid as it grows
  std::deque<uint32_t> keyboard_state_results;
  std::deque<uint32_t> keyboard_data_results;
  std::deque<uint32_t> mouse_state_results;
  std::deque<uint32_t> acquire_results;  // for any device, in call order
  uint32_t now = 0;
  std::vector<std::string> debug_lines;
  int keyboard_acquires = 0;
  int created = 0;  // live DirectInput objects
  int enumerations = 0;  // of the controllers
  std::vector<FakeDevice *> devices;

  // For callers on other threads (a capture timer): the reads and Press /
  // Release hold this; a test that changes a state directly holds it too.
  std::mutex mutex;
  // How long each keyboard state read takes, the reads so far, and whether
  // one is going on now.
  std::atomic<int> read_delay_ms{0};
  std::atomic<int> keyboard_reads{0};
  std::atomic<bool> reading{false};
  // Calls on a device after it was released, and releases during a read.
  std::atomic<int> misuse{0};

  ~FakeDevices() override;

  // Queues a key press (down) or release (up) as a buffered event and sets
  // the key's state byte.
  void Press(uint8_t code);
  void Release(uint8_t code);
  int LiveDevices() const;
  std::string Debug() const;

  uint32_t create(void *instance, uint32_t version) override;
  void release() override;
  uint32_t enum_joysticks(JoystickFound found, void *context) override;
  uint32_t create_device(InputDeviceKind kind, const void *id, InputDevice **device) override;
  void release_device(InputDevice *device) override;
  uint32_t set_data_format(InputDevice *device, InputDeviceKind kind) override;
  uint32_t set_cooperative_level(InputDevice *device, void *window, uint32_t level) override;
  uint32_t set_buffer_size(InputDevice *device, uint32_t size) override;
  uint32_t set_range(InputDevice *device, uint32_t axis, int32_t min, int32_t max) override;
  uint32_t set_dead_zone(InputDevice *device, uint32_t axis, uint32_t value) override;
  uint32_t get_capabilities(InputDevice *device, input_device_caps *caps) override;
  uint32_t acquire(InputDevice *device) override;
  uint32_t unacquire(InputDevice *device) override;
  uint32_t poll(InputDevice *device) override;
  uint32_t get_device_state(InputDevice *device, uint32_t size, void *state) override;
  uint32_t get_device_data(InputDevice *device, input_key_event *records,
                           uint32_t *count) override;
  uint32_t milliseconds() override { return now; }
  void debug_output(const char *line) override { debug_lines.push_back(line); }
};

// Installs a fresh FakeDevices for one test and puts the old layer back.
class ScopedFakeDevices {
 public:
  ScopedFakeDevices() { previous_ = input_set_device_layer(&fake); }
  ~ScopedFakeDevices() {
    input_shutdown();
    input_set_device_layer(previous_);
  }
  FakeDevices fake;

 private:
  InputDeviceLayer *previous_;
};
