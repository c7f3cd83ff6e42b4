// dx_snd: the thin layer over DirectSound. One DirectSound object at a time
// (the current device); buffers, locking, playing, panning; the speaker test.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include "config/Sound/dx_sound/sound_driver_list.h"

// OpenFlags of OpenSoundDevice.
enum : DWORD {
  OPEN_PRIMARY_3D = 0x1,  // primary buffer with 3D control
  OPEN_EXCLUSIVE = 0x2,   // exclusive cooperative level instead of normal
};

enum { TEST_SOUND_BYTES = 55680 };  // 27,840 samples, 16-bit mono, 44.1 kHz

extern const WAVEFORMATEX PrimaryWaveFormat;  // 2 ch, 44,100 Hz, 16 bit
extern const WAVEFORMATEX TestSoundFormat;    // 1 ch, 44,100 Hz, 16 bit

// Lists the drivers once; stores the reference to the list; returns the count.
int EnumerateSoundDrivers(SoundDriverList **list);
void FreeSoundDrivers();

LPDIRECTSOUND OpenSoundDevice(HWND window, const GUID *driverGuid,
                              DWORD openFlags);
LPDIRECTSOUND CurrentSoundDevice();
void CloseSoundDevice();

LPDIRECTSOUNDBUFFER CreatePrimaryBuffer(const WAVEFORMATEX *format);
LPDIRECTSOUNDBUFFER CreateSecondaryBuffer(DWORD bytes,
                                          const WAVEFORMATEX *format,
                                          bool is3D, DWORD extraFlags);
bool ReleaseSoundBuffer(LPDIRECTSOUNDBUFFER buffer);
bool Release3DBuffer(LPDIRECTSOUND3DBUFFER buffer);
bool LockSoundBuffer(LPDIRECTSOUNDBUFFER buffer, DWORD bytes, void **first,
                     DWORD *firstBytes, void **second, DWORD *secondBytes,
                     DWORD offset);
void UnlockSoundBuffer(LPDIRECTSOUNDBUFFER buffer, void *first,
                       DWORD firstBytes, void *second, DWORD secondBytes);
// 1 playing, 0 failed, -1 the buffer was lost and has been restored.
int PlaySoundBuffer(LPDIRECTSOUNDBUFFER buffer, DWORD playFlags);
bool SetSoundBufferPan(LPDIRECTSOUNDBUFFER buffer, LONG pan);
LPDIRECTSOUND3DBUFFER Query3DBuffer(LPDIRECTSOUNDBUFFER buffer);

// True exactly when result is 0 (DS_OK, S_OK). Reports nothing; the module
// name and line say which call it was.
bool CheckResult(HRESULT result, const char *module, int line);

// Plays the stored clip on the chosen driver: position 0 centre, 1 left,
// 2 right (sides swapped with reversed speakers). Returns when it has ended.
// `window` is the application's top-level window (the sheet).
void PlayTestSound(HWND window, int position);

// Replaceable entry points of DirectSound; tests put fakes here.
typedef HRESULT(WINAPI *DirectSoundCreateFunc)(LPCGUID, LPDIRECTSOUND *,
                                               LPUNKNOWN);
typedef HRESULT(WINAPI *DirectSoundEnumerateFunc)(LPDSENUMCALLBACKW, LPVOID);
extern DirectSoundCreateFunc DirectSoundCreateFn;
extern DirectSoundEnumerateFunc DirectSoundEnumerateFn;
