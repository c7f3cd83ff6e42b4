// dx_snd: DirectSound driver list, the current device, buffers and the
// speaker test.
#include "config/Sound/dx_sound/dx_snd.h"

#include <stdlib.h>
#include <string.h>

#include "config/Sound/dx_sound/speaker_test.h"
#include "config/resources/test_sound.h"
#include "config/shell/settings_record.h"
#include "config/shell/wide_text.h"

// Wraps DirectSound around one current device kept in file-level state: OpenSoundDevice sets it,
// the buffer creators return null without it, and CloseSoundDevice releases and clears it. A
// successful open is to be paired with a close, since the next open overwrites the pointer. The
// driver list is separate static state, filled through a callback and usable with no device open.
// PlayTestSound runs the whole chain, from opening the chosen driver through filling, panning and
// playing a buffer to releasing everything again.
#define CHECK(result) CheckResult((result), "dx_snd", __LINE__)

DirectSoundCreateFunc DirectSoundCreateFn = DirectSoundCreate;
DirectSoundEnumerateFunc DirectSoundEnumerateFn = DirectSoundEnumerateW;

// The derived fields must agree with the rest: a block is 2 channels * 2 bytes = 4, and 44100 * 4
// = 176400 bytes per second. The mono format below gives 2 and 88200.
const WAVEFORMATEX PrimaryWaveFormat = {WAVE_FORMAT_PCM, 2, 44100, 176400,
                                        4, 16, 0};
const WAVEFORMATEX TestSoundFormat = {WAVE_FORMAT_PCM, 1, 44100, 88200,
                                      2, 16, 0};

namespace {

// Static storage starts zeroed, so the FreeSoundDrivers call that opens the first enumeration
// finds a count of 0 and frees nothing.
SoundDriverList driverList;
LPDIRECTSOUND currentDevice;
// Kept from the last OpenSoundDevice call because CreatePrimaryBuffer decides on 3D control later.
DWORD currentFlags;

// Trace lines of the layer; the utility keeps them silent.
void SoundTrace(const char *) {}

// Null text becomes an empty string, so a null result means only that malloc failed. The copy
// belongs to the list and is freed with free.
char *CopyText(const char *text) {
  if (!text) text = "";
  size_t n = strlen(text) + 1;
  char *copy = static_cast<char *>(malloc(n));
  if (copy) memcpy(copy, text, n);
  return copy;
}

// The names come in UTF-16 and are kept as UTF-8.
BOOL CALLBACK DriverCallback(LPGUID guid, LPCWSTR description, LPCWSTR module,
                             LPVOID context) {
  SoundDriverList *list = static_cast<SoundDriverList *>(context);
  // SoundOptions keeps the index in one byte and the table has 20 rows:
  // further drivers are not listed.
  if (list->count >= MAX_SOUND_DRIVERS) return FALSE;
  SoundDriverEntry &entry = list->entries[list->count];
  // A null guid has a meaning of its own, the primary sound driver, so it is kept as null and not
  // replaced by zero bytes.
  entry.guid = nullptr;
  if (guid) {
    entry.guid = static_cast<GUID *>(malloc(sizeof(GUID)));
    if (entry.guid) *entry.guid = *guid;
  }
  entry.description = CopyText(Narrow(description).c_str());
  entry.module = CopyText(Narrow(module).c_str());
  list->count++;
  return TRUE;
}

// A DirectX 6 buffer description: size, flags, bytes, reserved, format.
static_assert(sizeof(void *) != 4 || sizeof(DSBUFFERDESC1) == 20,
              "the 20-byte buffer description of DirectX 6");
// Zeroing the whole structure also clears the reserved field. DirectSound tells this shorter
// description from later ones by dwSize, which is why callers can cast its address to
// LPCDSBUFFERDESC.
DSBUFFERDESC1 BufferDesc(DWORD flags, DWORD bytes, const WAVEFORMATEX *format) {
  DSBUFFERDESC1 desc = {};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = flags;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = const_cast<WAVEFORMATEX *>(format);
  return desc;
}

// The clip lives in the program's resources.
const void *TestSoundClip() {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDR_TEST_SOUND),
                              MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  // The size must match exactly, because PlayTestSound copies TEST_SOUND_BYTES from the returned
  // pointer without asking for the length again.
  if (!found || SizeofResource(module, found) != TEST_SOUND_BYTES)
    return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  return loaded ? LockResource(loaded) : nullptr;
}

}  // namespace

// Only 0 passes, so other success codes, such as S_FALSE, count as failures for callers of CHECK.
bool CheckResult(HRESULT result, const char *, int) { return result == 0; }

// The caller gets a pointer to the static list, not a copy. A new call frees the strings and GUIDs
// of the previous one, so pointers taken from old entries must not be kept. A failed enumeration
// is not reported separately; the count is whatever the callback managed to add.
int EnumerateSoundDrivers(SoundDriverList **list) {
  FreeSoundDrivers();
  *list = &driverList;
  driverList.count = 0;
  CHECK(DirectSoundEnumerateFn(DriverCallback, &driverList));
  return driverList.count;
}

void FreeSoundDrivers() {
  for (int i = 0; i < driverList.count; i++) {
    SoundDriverEntry &entry = driverList.entries[i];
    free(entry.guid);
    free(entry.description);
    free(entry.module);
    entry = SoundDriverEntry();
  }
  driverList.count = 0;
}

LPDIRECTSOUND OpenSoundDevice(HWND window, const GUID *driverGuid,
                              DWORD openFlags) {
  currentFlags = openFlags;
  SoundTrace("  DirectSoundCreate\n");
  LPDIRECTSOUND device = nullptr;
  // The device pointer is tested as well as the result, so a success code without an object still
  // counts as a failure.
  if (!CHECK(DirectSoundCreateFn(driverGuid, &device, nullptr)) || !device) {
    currentDevice = nullptr;
    return nullptr;
  }
  DWORD level = (openFlags & OPEN_EXCLUSIVE) ? DSSCL_EXCLUSIVE : DSSCL_NORMAL;
  // The documentation asks for the application's top-level window.
  HWND topLevel = window ? GetAncestor(window, GA_ROOT) : nullptr;
  // The cooperative level has to be set before buffers are played. If it is refused, the new
  // device is released here, because currentDevice does not hold it yet and CloseSoundDevice could
  // not find it.
  if (!CHECK(device->SetCooperativeLevel(topLevel ? topLevel : window, level))) {
    device->Release();
    currentDevice = nullptr;
    return nullptr;
  }
  // A driver that refuses the speaker setting is still used; the result is ignored.
  CHECK(device->SetSpeakerConfig(DSSPEAKER_STEREO));
  currentDevice = device;
  return device;
}

LPDIRECTSOUND CurrentSoundDevice() { return currentDevice; }

void CloseSoundDevice() {
  if (currentDevice) {
    currentDevice->Release();
    currentDevice = nullptr;
  }
}

LPDIRECTSOUNDBUFFER CreatePrimaryBuffer(const WAVEFORMATEX *format) {
  if (!currentDevice) return nullptr;
  DWORD flags = DSBCAPS_PRIMARYBUFFER;
  if (currentFlags & OPEN_PRIMARY_3D) flags |= DSBCAPS_CTRL3D;
  // DirectSound requires a size of 0 and no format in a primary buffer's description, so the
  // format is applied afterwards with SetFormat.
  DSBUFFERDESC1 desc = BufferDesc(flags, 0, nullptr);
  LPDIRECTSOUNDBUFFER buffer = nullptr;
  if (!CHECK(currentDevice->CreateSoundBuffer(
          reinterpret_cast<LPCDSBUFFERDESC>(&desc), &buffer, nullptr)) ||
      !buffer)
    return nullptr;
  // In the normal cooperative level the format stays as it is; accepted.
  if (format) CHECK(buffer->SetFormat(format));
  // A primary buffer can only be played looping. Keeping it running keeps the mixer active while
  // secondary buffers start and stop.
  CHECK(buffer->Play(0, 0, DSBPLAY_LOOPING));
  return buffer;
}

LPDIRECTSOUNDBUFFER CreateSecondaryBuffer(DWORD bytes,
                                          const WAVEFORMATEX *format,
                                          bool is3D, DWORD extraFlags) {
  if (!currentDevice) return nullptr;
  DWORD flags = extraFlags;
  // DirectSound does not allow pan control together with 3D control, so only the 2D branch asks
  // for DSBCAPS_CTRLPAN. SetSoundBufferPan therefore needs a buffer made with is3D false.
  if (is3D)
    flags |= DSBCAPS_STATIC | DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY |
             DSBCAPS_CTRLVOLUME | DSBCAPS_STICKYFOCUS |
             DSBCAPS_MUTE3DATMAXDISTANCE;
  else
    flags |= DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
             DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
  DSBUFFERDESC1 desc = BufferDesc(flags, bytes, format);
  LPDIRECTSOUNDBUFFER buffer = nullptr;
  if (!CHECK(currentDevice->CreateSoundBuffer(
          reinterpret_cast<LPCDSBUFFERDESC>(&desc), &buffer, nullptr)))
    return nullptr;
  return buffer;
}

bool ReleaseSoundBuffer(LPDIRECTSOUNDBUFFER buffer) {
  if (!buffer) return false;
  buffer->Release();
  return true;
}

bool Release3DBuffer(LPDIRECTSOUND3DBUFFER buffer) {
  if (!buffer) return false;
  buffer->Release();
  return true;
}

// A lock that reaches past the end of the buffer wraps and comes back as two regions: 40 bytes
// from offset 80 of a 100-byte buffer give 20 and 20. A lost buffer is restored and locked once
// more; its old contents are gone, so the caller must write all it needs.
bool LockSoundBuffer(LPDIRECTSOUNDBUFFER buffer, DWORD bytes, void **first,
                     DWORD *firstBytes, void **second, DWORD *secondBytes,
                     DWORD offset) {
  if (!buffer) return false;
  HRESULT hr = buffer->Lock(offset, bytes, first, firstBytes, second,
                            secondBytes, 0);
  if (hr == DSERR_BUFFERLOST) {
    if (!CHECK(buffer->Restore())) return false;
    hr = buffer->Lock(offset, bytes, first, firstBytes, second, secondBytes,
                      0);
  }
  return CHECK(hr);
}

void UnlockSoundBuffer(LPDIRECTSOUNDBUFFER buffer, void *first,
                       DWORD firstBytes, void *second, DWORD secondBytes) {
  if (buffer) CHECK(buffer->Unlock(first, firstBytes, second, secondBytes));
}

// Starts from the beginning on each call. After a loss the memory is restored but not played,
// since its contents must first be written again.
int PlaySoundBuffer(LPDIRECTSOUNDBUFFER buffer, DWORD playFlags) {
  if (!buffer) return 0;
  CHECK(buffer->SetCurrentPosition(0));
  HRESULT hr = buffer->Play(0, 0, playFlags);
  if (hr == DSERR_BUFFERLOST) {
    CHECK(buffer->Restore());
    return -1;
  }
  return CHECK(hr) ? 1 : 0;
}

bool SetSoundBufferPan(LPDIRECTSOUNDBUFFER buffer, LONG pan) {
  // Values outside -10000 to 10000 are rejected, not clamped; 0 is the centre.
  if (!buffer || pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return false;
  return CHECK(buffer->SetPan(pan));
}

// Succeeds only for a buffer created with 3D control. The interface carries its own reference, so
// it needs Release3DBuffer in addition to the release of the buffer itself.
LPDIRECTSOUND3DBUFFER Query3DBuffer(LPDIRECTSOUNDBUFFER buffer) {
  if (!buffer) return nullptr;
  LPDIRECTSOUND3DBUFFER buffer3D = nullptr;
  if (!CHECK(buffer->QueryInterface(IID_IDirectSound3DBuffer,
                                    reinterpret_cast<void **>(&buffer3D))))
    return nullptr;
  return buffer3D;
}

void PlayTestSound(HWND window, int position) {
  GUID driver = settings.soundGuid;
  if (!OpenSoundDevice(window, &driver, 0)) return;
  LPDIRECTSOUNDBUFFER primary = CreatePrimaryBuffer(&PrimaryWaveFormat);
  LPDIRECTSOUNDBUFFER secondary = nullptr;
  const void *clip = TestSoundClip();
  // A failure at this point leaves secondary null and falls through to the common releases at the
  // end, which accept null.
  if (primary && clip)
    secondary = CreateSecondaryBuffer(TEST_SOUND_BYTES, &TestSoundFormat,
                                      false, DSBCAPS_LOCSOFTWARE);
  if (secondary) {
    void *first = nullptr, *second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    if (LockSoundBuffer(secondary, TEST_SOUND_BYTES, &first, &firstBytes,
                        &second, &secondBytes, 0)) {
      // One region for a whole-buffer lock; copy what the regions hold.
      const DWORD clipBytes = TEST_SOUND_BYTES;
      // With the usual single region n1 is 55680 and n2 is 0. Were the first region 50000 bytes,
      // n2 would be 5680, limited to what the second region holds.
      DWORD n1 = firstBytes < clipBytes ? firstBytes : clipBytes;
      if (first) memcpy(first, clip, n1);
      DWORD n2 = clipBytes - n1;
      if (n2 > secondBytes) n2 = secondBytes;
      if (second && n2)
        memcpy(second, static_cast<const char *>(clip) + n1, n2);
      UnlockSoundBuffer(secondary, first, firstBytes, second, secondBytes);
    }
    SetSoundBufferPan(secondary, SpeakerTestPan(position, settings.soundOptions));
    // Flags of 0 mean no looping, so the playing status clears by itself when the clip ends and
    // the wait below can finish.
    if (PlaySoundBuffer(secondary, 0) != 0) {
      // Bounded: a buffer that never reports the end must not hang the page.
      DWORD start = GetTickCount();
      for (;;) {
        DWORD status = 0;
        if (!CHECK(secondary->GetStatus(&status)) ||
            !(status & DSBSTATUS_PLAYING))
          break;
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
        // gives 32 ms.
        if (GetTickCount() - start > TEST_SOUND_WAIT_MS) break;
        Sleep(5);
      }
    }
  }
  // Buffers go before the device that created them, as releasing the device also destroys its
  // buffers.
  ReleaseSoundBuffer(secondary);
  ReleaseSoundBuffer(primary);
  CloseSoundDevice();
}
