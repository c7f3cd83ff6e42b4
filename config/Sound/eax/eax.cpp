// eax: the EAX 2.0 listener probe on a throw-away hardware 3D buffer.
#include "config/Sound/eax/eax.h"

#include "config/Sound/dx_sound/dx_snd.h"
#include "config/shell/settings_record.h"

// Finds out whether a sound driver lets the EAX 2.0 listener properties be both read and written.
// HasEaxSupport opens the driver and a primary buffer, and ProbeEax then builds a chain on that
// device: a small buffer, its 3D interface and its property set. The chain lives in three
// file-level pointers that ReleaseEaxProbe frees in reverse order. QueryEaxListener asks the last
// of them, so it answers false before a probe.
#define CHECK(result) CheckResult((result), "eax", __LINE__)

const GUID DSPROPSETID_EAX20_ListenerProperties = {
    0x0306A6A8, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};

namespace {

LPDIRECTSOUNDBUFFER probeBuffer;
LPDIRECTSOUND3DBUFFER probe3DBuffer;
LPKSPROPERTYSET propertySet;

void EaxTrace(const char *) {}

}  // namespace

bool HasEaxSupport(HWND window) {
  GUID driver = settings.soundGuid;
  if (!OpenSoundDevice(window, &driver, 0)) return false;
  bool supported = false;
  LPDIRECTSOUNDBUFFER primary = CreatePrimaryBuffer(&PrimaryWaveFormat);
  if (primary) {
    supported = ProbeEax(&PrimaryWaveFormat);
    // Needed after success, when the probe objects are still held; after a failed probe the
    // pointers are already null and this does nothing.
    ReleaseEaxProbe();
    ReleaseSoundBuffer(primary);
  }
  CloseSoundDevice();
  return supported;
}

bool ProbeEax(const WAVEFORMATEX *format) {
  LPDIRECTSOUND device = CurrentSoundDevice();
  EaxTrace("  EAX: creating bogus sound buffer\n");
  DSBUFFERDESC1 desc = {};
  desc.dwSize = sizeof(desc);
  // DSBCAPS_LOCHARDWARE makes creation fail when no hardware buffer is to be had, so such a driver
  // is reported as having no support.
  desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_LOCHARDWARE | DSBCAPS_CTRL3D |
                 DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME |
                 DSBCAPS_STICKYFOCUS | DSBCAPS_MUTE3DATMAXDISTANCE;
  desc.dwBufferBytes = 64;
  desc.lpwfxFormat = const_cast<WAVEFORMATEX *>(format);
  probeBuffer = nullptr;
  if (!device ||
      !CHECK(device->CreateSoundBuffer(reinterpret_cast<LPCDSBUFFERDESC>(&desc),
                                       &probeBuffer, nullptr)) ||
      !probeBuffer) {
    probeBuffer = nullptr;
    return false;
  }
  EaxTrace("  EAX: creating bogus 3D buffer\n");
  probe3DBuffer = Query3DBuffer(probeBuffer);
  if (!probe3DBuffer) {
    ReleaseSoundBuffer(probeBuffer);
    probeBuffer = nullptr;
    return false;
  }
  EaxTrace("  EAX: Establishing listener property set interface\n");
  if (!CHECK(probe3DBuffer->QueryInterface(
          IID_IKsPropertySet, reinterpret_cast<void **>(&propertySet))) ||
      !propertySet) {
    // Cleared first so that ReleaseEaxProbe skips it and frees only the two buffer interfaces.
    propertySet = nullptr;
    ReleaseEaxProbe();
    return false;
  }
  EaxTrace("  EAX: Checking for EAX support\n");
  if (QueryEaxListener()) return true;
  ReleaseEaxProbe();
  return false;
}

void ReleaseEaxProbe() {
  if (propertySet) {
    propertySet->Release();
    propertySet = nullptr;
  }
  Release3DBuffer(probe3DBuffer);
  probe3DBuffer = nullptr;
  ReleaseSoundBuffer(probeBuffer);
  probeBuffer = nullptr;
}

bool QueryEaxListener() {
  if (!propertySet) return false;
  ULONG support = 0;
  if (!CHECK(propertySet->QuerySupport(DSPROPSETID_EAX20_ListenerProperties,
                                       DSPROPERTY_EAXLISTENER_ALLPARAMETERS,
                                       &support)))
    return false;
  // Both bits must be set: a driver offering only reading gives 1 against the needed 3 and fails.
  const ULONG both = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
  return (support & both) == both;
}
