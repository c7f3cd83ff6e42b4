// The input library's device layer over DirectInput 5.
#define DIRECTINPUT_VERSION 0x0500
#include <windows.h>
#include <mmsystem.h>
#include <dinput.h>

#include "config/input/input_devices.h"
#include "config/shell/wide_text.h"

namespace {

// This is the object behind the opaque InputDevice handle: create_device allocates it and hands it
// out cast, Get casts it back, and release_device drops its interfaces and deletes it. device2
// stays null for the keyboard and the mouse.
struct DirectInputDevice {
  IDirectInputDeviceW *device;
  IDirectInputDevice2W *device2;  // controllers only: it has Poll
};

DirectInputDevice *Get(InputDevice *d) { return reinterpret_cast<DirectInputDevice *>(d); }

// The library's structures reach DirectInput by cast or as raw buffers, so a differing size would
// make it read or write past them. These checks compare sizes only; the field order must be kept
// by hand.
static_assert(sizeof(DIDEVICEOBJECTDATA) == sizeof(input_key_event), "event layout");
static_assert(sizeof(DIMOUSESTATE) == sizeof(input_mouse_state), "mouse layout");
static_assert(sizeof(DIJOYSTATE) == sizeof(input_joystick_state), "joystick layout");
static_assert(sizeof(DIDEVCAPS) == sizeof(input_device_caps), "capabilities layout");

// HRESULT is signed. The cast keeps the bits, so failures compare equal to unsigned constants such
// as 0x8007000C.
uint32_t Result(HRESULT hr) { return static_cast<uint32_t>(hr); }

class DirectInputLayer : public InputDeviceLayer {
 public:
  // Clearing the pointer first means that after a failed creation enum_joysticks and create_device
  // answer INPUT_DIERR_GENERIC. An object from an earlier call must be dropped with release()
  // beforehand, as its pointer is overwritten here.
  uint32_t create(void *instance, uint32_t version) override {
    direct_input_ = nullptr;
    return Result(DirectInputCreateW(static_cast<HINSTANCE>(instance), version, &direct_input_,
                                     nullptr));
  }

  void release() override {
    if (direct_input_) direct_input_->Release();
    direct_input_ = nullptr;
  }

  uint32_t enum_joysticks(JoystickFound found, void *context) override {
    if (!direct_input_) return INPUT_DIERR_GENERIC;
    // The record can live on the stack because EnumDevices makes all its callbacks before it
    // returns.
    Enumeration e = {found, context};
    return Result(direct_input_->EnumDevices(DIDEVTYPE_JOYSTICK, Offered, &e,
                                             DIEDFL_ATTACHEDONLY));
  }

  uint32_t create_device(InputDeviceKind kind, const void *id, InputDevice **out) override {
    *out = nullptr;
    if (!direct_input_) return INPUT_DIERR_GENERIC;
    // id is dereferenced only for a controller, so the null passed for the keyboard and the mouse
    // is never read.
    const GUID &guid = kind == INPUT_DEVICE_KEYBOARD ? GUID_SysKeyboard
                       : kind == INPUT_DEVICE_MOUSE  ? GUID_SysMouse
                                                     : *static_cast<const GUID *>(id);
    IDirectInputDeviceW *device = nullptr;
    HRESULT hr = direct_input_->CreateDevice(guid, &device, nullptr);
    if (hr != DI_OK) return Result(hr);
    // The wrapper is allocated only once the device exists, so on failure *out stays null and the
    // caller has nothing to release.
    DirectInputDevice *wrapper = new DirectInputDevice{device, nullptr};
    // The result can be ignored: a failed query leaves device2 null, and poll then answers
    // INPUT_DI_FALSE.
    if (kind == INPUT_DEVICE_JOYSTICK)
      device->QueryInterface(IID_IDirectInputDevice2W,
                             reinterpret_cast<void **>(&wrapper->device2));
    *out = reinterpret_cast<InputDevice *>(wrapper);
    return DI_OK;
  }

  void release_device(InputDevice *handle) override {
    DirectInputDevice *d = Get(handle);
    if (!d) return;
    // QueryInterface added a reference of its own, so both pointers need a Release.
    if (d->device2) d->device2->Release();
    d->device->Release();
    delete d;
  }

  // The format fixes the layout that get_device_state later fills, 80 bytes for a controller for
  // example. DirectInput wants it set before the device is acquired.
  uint32_t set_data_format(InputDevice *d, InputDeviceKind kind) override {
    const DIDATAFORMAT *format = kind == INPUT_DEVICE_KEYBOARD ? &c_dfDIKeyboard
                                 : kind == INPUT_DEVICE_MOUSE  ? &c_dfDIMouse
                                                               : &c_dfDIJoystick;
    return Result(Get(d)->device->SetDataFormat(format));
  }

  uint32_t set_cooperative_level(InputDevice *d, void *window, uint32_t level) override {
    return Result(Get(d)->device->SetCooperativeLevel(static_cast<HWND>(window), level));
  }

  uint32_t set_buffer_size(InputDevice *d, uint32_t size) override {
    DIPROPDWORD property = {};
    property.diph.dwSize = sizeof property;
    property.diph.dwHeaderSize = sizeof property.diph;
    // With DIPH_DEVICE the property belongs to the whole device and dwObj must be 0. The size
    // counts events, not bytes; DirectInput's default of 0 gives no buffered data.
    property.diph.dwObj = 0;
    property.diph.dwHow = DIPH_DEVICE;
    property.dwData = size;
    return Result(Get(d)->device->SetProperty(DIPROP_BUFFERSIZE, &property.diph));
  }

  uint32_t set_range(InputDevice *d, uint32_t axis, int32_t min, int32_t max) override {
    DIPROPRANGE property = {};
    property.diph.dwSize = sizeof property;
    property.diph.dwHeaderSize = sizeof property.diph;
    // With DIPH_BYOFFSET the axis is named by its byte offset in the joystick state: INPUT_AXIS_Y
    // is 4 because y follows the four-byte x.
    property.diph.dwObj = axis;
    property.diph.dwHow = DIPH_BYOFFSET;
    property.lMin = min;
    property.lMax = max;
    return Result(Get(d)->device->SetProperty(DIPROP_RANGE, &property.diph));
  }

  // DirectInput measures the dead zone in hundredths of a percent of the way from the centre, from
  // 0 to 10000, so 1000 means 10 percent.
  uint32_t set_dead_zone(InputDevice *d, uint32_t axis, uint32_t value) override {
    DIPROPDWORD property = {};
    property.diph.dwSize = sizeof property;
    property.diph.dwHeaderSize = sizeof property.diph;
    property.diph.dwObj = axis;
    property.diph.dwHow = DIPH_BYOFFSET;
    property.dwData = value;
    return Result(Get(d)->device->SetProperty(DIPROP_DEADZONE, &property.diph));
  }

  uint32_t get_capabilities(InputDevice *d, input_device_caps *caps) override {
    // GetCapabilities rejects a structure whose size is not filled in; setting it here spares the
    // callers.
    caps->size = sizeof(DIDEVCAPS);
    return Result(Get(d)->device->GetCapabilities(reinterpret_cast<DIDEVCAPS *>(caps)));
  }

  uint32_t acquire(InputDevice *d) override { return Result(Get(d)->device->Acquire()); }
  uint32_t unacquire(InputDevice *d) override { return Result(Get(d)->device->Unacquire()); }

  uint32_t poll(InputDevice *d) override {
    // A device without the second interface needs no polling.
    return Get(d)->device2 ? Result(Get(d)->device2->Poll()) : INPUT_DI_FALSE;
  }

  uint32_t get_device_state(InputDevice *d, uint32_t size, void *state) override {
    return Result(Get(d)->device->GetDeviceState(size, state));
  }

  uint32_t get_device_data(InputDevice *d, input_key_event *records,
                           uint32_t *count) override {
    // DWORD is a different type from uint32_t on Windows, so the count goes through a local. It
    // carries the capacity of records in and the number of events out; the final argument 0
    // removes the events read from the buffer.
    DWORD n = *count;
    HRESULT hr = Get(d)->device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA),
                                          reinterpret_cast<DIDEVICEOBJECTDATA *>(records), &n,
                                          0);
    *count = n;
    return Result(hr);
  }

  // The counter wraps to 0 after 2^32 ms, about 49.7 days, so times should be compared by unsigned
  // subtraction.
  uint32_t milliseconds() override { return timeGetTime(); }
  void debug_output(const char *line) override { OutputDebugStringW(Widen(line).c_str()); }

 private:
  struct Enumeration {
    JoystickFound found;
    void *context;
  };

  // DirectInput calls this without an object, so the receiver travels in context. The identity is
  // a local copy that dies on return, so found must copy the 16 bytes if it keeps them.
  static BOOL CALLBACK Offered(LPCDIDEVICEINSTANCEW instance, LPVOID context) {
    Enumeration *e = static_cast<Enumeration *>(context);
    GUID id = instance->guidInstance;
    e->found(e->context, &id);
    return DIENUM_CONTINUE;
  }

  IDirectInputW *direct_input_ = nullptr;
};

DirectInputLayer directInputLayer;

}  // namespace

InputDeviceLayer *input_directinput_layer() { return &directInputLayer; }
