// The device layer under the input library: the DirectInput calls that the
// library makes, as an interface, so that tests can give it controllers,
// presses, axis positions and lost input. Results are DirectInput's.
#pragma once

#include <stdint.h>

#include "config/input/input.h"

enum InputDeviceKind {
  INPUT_DEVICE_KEYBOARD,
  INPUT_DEVICE_MOUSE,
  INPUT_DEVICE_JOYSTICK,
};

// Cooperative levels, DirectInput's DISCL_ values.
enum : uint32_t {
  INPUT_LEVEL_EXCLUSIVE = 0x01,
  INPUT_LEVEL_NONEXCLUSIVE = 0x02,
  INPUT_LEVEL_FOREGROUND = 0x04,
  INPUT_LEVEL_BACKGROUND = 0x08,
};

// Axis offsets in the joystick state (DIJOFS_X, DIJOFS_Y).
enum : uint32_t { INPUT_AXIS_X = 0, INPUT_AXIS_Y = 4 };

struct InputDevice;  // a device of the layer

enum { INPUT_DEVICE_ID_SIZE = 16 };

class InputDeviceLayer {
 public:
  virtual ~InputDeviceLayer() {}
  // DirectInputCreateA with version 0x0500; release() drops that object.
  virtual uint32_t create(void *instance, uint32_t version) = 0;
  virtual void release() = 0;
  // Attached controllers in the layer's order; found() returns nothing,
  // enumeration always continues. 'id' points at the controller's 16-byte
  // identity (DirectInput's instance GUID), which the library may copy.
  typedef void (*JoystickFound)(void *context, const void *id);
  virtual uint32_t enum_joysticks(JoystickFound found, void *context) = 0;
  // 'id' is null for the keyboard and the mouse.
  virtual uint32_t create_device(InputDeviceKind kind, const void *id,
                                 InputDevice **device) = 0;
  virtual void release_device(InputDevice *device) = 0;
  virtual uint32_t set_data_format(InputDevice *device,
                                   InputDeviceKind kind) = 0;
  virtual uint32_t set_cooperative_level(InputDevice *device, void *window,
                                         uint32_t level) = 0;
  virtual uint32_t set_buffer_size(InputDevice *device, uint32_t size) = 0;
  virtual uint32_t set_range(InputDevice *device, uint32_t axis, int32_t min,
                             int32_t max) = 0;
  virtual uint32_t set_dead_zone(InputDevice *device, uint32_t axis,
                                 uint32_t value) = 0;
  virtual uint32_t get_capabilities(InputDevice *device,
                                    input_device_caps *caps) = 0;
  virtual uint32_t acquire(InputDevice *device) = 0;
  virtual uint32_t unacquire(InputDevice *device) = 0;
  virtual uint32_t poll(InputDevice *device) = 0;
  virtual uint32_t get_device_state(InputDevice *device, uint32_t size,
                                    void *state) = 0;
  // records null and *count 0xFFFFFFFF discards the buffer.
  virtual uint32_t get_device_data(InputDevice *device,
                                   input_key_event *records,
                                   uint32_t *count) = 0;
  // System milliseconds (timeGetTime) and the debugger output.
  virtual uint32_t milliseconds() = 0;
  virtual void debug_output(const char *line) = 0;
};

// Installs the layer the library uses from the next call on and returns the
// one it replaces. Without one, DirectInput counts as unavailable.
InputDeviceLayer *input_set_device_layer(InputDeviceLayer *layer);

#if defined(_WIN32)
// The DirectInput layer of the program.
InputDeviceLayer *input_directinput_layer();
#endif
