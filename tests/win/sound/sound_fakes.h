// Small stand-ins for DirectSound, its property set and DirectMusic, for
// what Wine cannot produce: EAX drivers, lost buffers, drivers that fail,
// many ports.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>
#include <dmusicc.h>

#include <string>
#include <vector>

// What the next fake DirectSound object does.
struct FakeDriver {
  bool createFails = false;
  bool cooperativeLevelFails = false;
  bool hardwareBuffers = true;     // DSBCAPS_LOCHARDWARE can be created
  bool has3DInterface = true;      // 3D buffers give IDirectSound3DBuffer
  bool hasPropertySet = true;      // the 3D buffer gives IKsPropertySet
  HRESULT querySupportResult = S_OK;
  ULONG eaxSupport = 0;            // KSPROPERTY_SUPPORT_GET / _SET
  bool eaxOnlyOnOneDriver = false; // then only eaxDriver reports eaxSupport
  GUID eaxDriver = {};
  int lockLosses = 0;              // Lock reports DSERR_BUFFERLOST this often
  bool restoreFails = false;
  bool playLost = false;           // Play reports DSERR_BUFFERLOST
  bool playFails = false;
  bool neverEnds = false;          // GetStatus keeps reporting playing
  DWORD playingPolls = 3;          // polls that report playing before the end
};

// What the fakes saw.
struct FakeLog {
  int created = 0;          // DirectSound objects created
  GUID createGuid = {};     // the GUID of the last DirectSoundCreate
  bool createGuidNull = false;
  DWORD cooperativeLevel = 0;
  std::vector<HWND> cooperativeWindows;  // every SetCooperativeLevel's window
  std::vector<DWORD> bufferFlags;   // flags of every CreateSoundBuffer
  std::vector<DWORD> bufferBytes;
  std::vector<LONG> pans;           // every SetPan
  std::vector<DWORD> playFlags;     // every Play of a secondary buffer
  int locks = 0, restores = 0, unlocks = 0, statusPolls = 0;
  std::vector<unsigned char> written;  // what was copied into the last buffer
  GUID queriedSet = {};
  ULONG queriedProperty = 0;
};

extern FakeDriver fakeDriver;
extern FakeLog fakeLog;

// COM objects of the fakes that are still alive.
int FakeObjectsAlive();
// Puts the fakes in place of DirectSoundCreate with a fresh configuration.
void UseFakeDirectSound(const FakeDriver &driver);
// Back to the real DirectSound.
void UseRealDirectSound();

// Drivers listed by the fake DirectSoundEnumerateW: (has GUID, description).
void UseFakeSoundDriverList(int count);

// A fake DirectMusic that lists these ports.
struct FakePort {
  GUID guid;
  DWORD flags;
  DWORD effects;
  std::wstring description;
};
void UseFakeDirectMusic(const std::vector<FakePort> &ports, bool createFails = false);
void UseRealDirectMusic();
