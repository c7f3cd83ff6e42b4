/*
 * Imitates enough of the DirectSound and DirectMusic COM interfaces to run the sound code without
 * hardware. The UseFake functions swap the function pointers through which the program creates and
 * lists devices; from then on a device makes buffers, a buffer gives a 3D interface and that gives
 * a property set, as far as fakeDriver allows. What the DirectSound fakes are asked goes to
 * fakeLog, and objects count themselves in one shared counter. Nearly all switches are read at the
 * moment of the call, so a new configuration also changes objects that already exist.
 */
#include "tests/win/sound/sound_fakes.h"

#include <string.h>

#include "config/Sound/dx_sound/dx_snd.h"
#include "config/music/dx_music/dx_music.h"

FakeDriver fakeDriver;
FakeLog fakeLog;

namespace {

// Not reset when a new configuration is installed, so an object leaked by one test still shows up
// in the next.
int alive;

// Reference counting shared by the fakes.
template <class Interface>
class Fake : public Interface {
 public:
  Fake() { alive++; }
  // Virtual because Release deletes through this base, while the object may be a FakeBuffer with
  // its own memory to free.
  virtual ~Fake() { alive--; }
  // Answers IUnknown with the object itself and leaves any other interface to Other. What Other
  // grants is a separate object with its own count, so releasing a buffer does not end the 3D
  // interface obtained from it. Asking an object for its own interface gives E_NOINTERFACE.
  STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
      *out = static_cast<Interface *>(this);
      AddRef();
    } else {
      *out = Other(iid);  // a new object, already counted once
    }
    return *out ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is copied first, because refs_ no longer exists after the delete.
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 protected:
  virtual void *Other(REFIID) { return nullptr; }

 private:
  // Starts at 1, the reference that the creator hands to its caller; hence no AddRef follows a
  // new.
  ULONG refs_ = 1;
};

class FakePropertySet : public Fake<IKsPropertySet> {
 public:
  STDMETHODIMP Get(REFGUID, ULONG, LPVOID, ULONG, LPVOID, ULONG, ULONG *) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP Set(REFGUID, ULONG, LPVOID, ULONG, LPVOID, ULONG) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP QuerySupport(REFGUID set, ULONG property, ULONG *support) override {
    fakeLog.queriedSet = set;
    fakeLog.queriedProperty = property;
    *support = fakeDriver.eaxSupport;
    // A property set does not know its device, so the GUID of the latest DirectSoundCreate
    // decides. With eaxDriver 0xD0000001, a device opened with another GUID reports 0.
    if (fakeDriver.eaxOnlyOnOneDriver &&
        memcmp(&fakeLog.createGuid, &fakeDriver.eaxDriver, sizeof(GUID)) != 0)
      *support = 0;
    // The support bits are already written even when this is a failure, so a caller that looks at
    // the bits alone would take the driver for a capable one.
    return fakeDriver.querySupportResult;
  }
};

// Parameter calls succeed without storing anything, and the getters leave the caller's variables
// as they were.
class Fake3DBuffer : public Fake<IDirectSound3DBuffer> {
 public:
  STDMETHODIMP GetAllParameters(LPDS3DBUFFER) override { return S_OK; }
  STDMETHODIMP GetConeAngles(LPDWORD, LPDWORD) override { return S_OK; }
  STDMETHODIMP GetConeOrientation(LPD3DVECTOR) override { return S_OK; }
  STDMETHODIMP GetConeOutsideVolume(LPLONG) override { return S_OK; }
  STDMETHODIMP GetMaxDistance(LPD3DVALUE) override { return S_OK; }
  STDMETHODIMP GetMinDistance(LPD3DVALUE) override { return S_OK; }
  STDMETHODIMP GetMode(LPDWORD) override { return S_OK; }
  STDMETHODIMP GetPosition(LPD3DVECTOR) override { return S_OK; }
  STDMETHODIMP GetVelocity(LPD3DVECTOR) override { return S_OK; }
  STDMETHODIMP SetAllParameters(LPCDS3DBUFFER, DWORD) override { return S_OK; }
  STDMETHODIMP SetConeAngles(DWORD, DWORD, DWORD) override { return S_OK; }
  STDMETHODIMP SetConeOrientation(D3DVALUE, D3DVALUE, D3DVALUE, DWORD) override { return S_OK; }
  STDMETHODIMP SetConeOutsideVolume(LONG, DWORD) override { return S_OK; }
  STDMETHODIMP SetMaxDistance(D3DVALUE, DWORD) override { return S_OK; }
  STDMETHODIMP SetMinDistance(D3DVALUE, DWORD) override { return S_OK; }
  STDMETHODIMP SetMode(DWORD, DWORD) override { return S_OK; }
  STDMETHODIMP SetPosition(D3DVALUE, D3DVALUE, D3DVALUE, DWORD) override { return S_OK; }
  STDMETHODIMP SetVelocity(D3DVALUE, D3DVALUE, D3DVALUE, DWORD) override { return S_OK; }

 protected:
  void *Other(REFIID iid) override {
    if (IsEqualIID(iid, IID_IKsPropertySet) && fakeDriver.hasPropertySet)
      return static_cast<IKsPropertySet *>(new FakePropertySet);
    return nullptr;
  }
};

// A buffer with real memory behind Lock but no sound: playback advances by calls of GetStatus, not
// by time.
class FakeBuffer : public Fake<IDirectSoundBuffer> {
 public:
  FakeBuffer(DWORD flags, DWORD bytes) : flags_(flags), data_(bytes) {}
  STDMETHODIMP GetCaps(LPDSBCAPS) override { return S_OK; }
  STDMETHODIMP GetCurrentPosition(LPDWORD, LPDWORD) override { return S_OK; }
  STDMETHODIMP GetFormat(LPWAVEFORMATEX, DWORD, LPDWORD) override { return S_OK; }
  STDMETHODIMP GetVolume(LPLONG) override { return S_OK; }
  STDMETHODIMP GetPan(LPLONG) override { return S_OK; }
  STDMETHODIMP GetFrequency(LPDWORD) override { return S_OK; }
  STDMETHODIMP GetStatus(LPDWORD status) override {
    fakeLog.statusPolls++;
    // With playingPolls at 3, three polls report playing and the fourth finds 0 and ends it. With
    // neverEnds the condition stops before the decrement. The counter wraps after the last poll,
    // which does no harm, as Play loads it anew.
    if (playing_ && !fakeDriver.neverEnds && pollsLeft_-- == 0) playing_ = false;
    *status = playing_ ? DSBSTATUS_PLAYING : 0;
    return S_OK;
  }
  STDMETHODIMP Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC) override { return S_OK; }
  STDMETHODIMP Lock(DWORD offset, DWORD bytes, LPVOID *p1, LPDWORD n1, LPVOID *p2,
                    LPDWORD n2, DWORD) override {
    fakeLog.locks++;
    // Fails until Restore has worked off the losses: with lockLosses at 2, two successful restores
    // are needed before a lock succeeds.
    if (lost_ > 0) return DSERR_BUFFERLOST;
    if (offset + bytes > data_.size()) return DSERR_INVALIDPARAM;
    *p1 = data_.data() + offset;
    *n1 = bytes;
    // Real DirectSound may split a range at the buffer's end; here the range is one piece and the
    // second part is empty.
    if (p2) *p2 = nullptr;
    if (n2) *n2 = 0;
    return S_OK;
  }
  STDMETHODIMP Play(DWORD, DWORD, DWORD flags) override {
    // Leaves before the log and the failure switches, so playLost and playFails affect secondary
    // buffers only.
    if (flags_ & DSBCAPS_PRIMARYBUFFER) return S_OK;
    // Logged ahead of the failures, so refused attempts are counted as well.
    fakeLog.playFlags.push_back(flags);
    if (fakeDriver.playLost) return DSERR_BUFFERLOST;
    if (fakeDriver.playFails) return DSERR_INVALIDCALL;
    playing_ = true;
    pollsLeft_ = fakeDriver.playingPolls;
    return S_OK;
  }
  STDMETHODIMP SetCurrentPosition(DWORD) override { return S_OK; }
  // What DirectSound answers below the priority cooperative level, given here whatever level was
  // set.
  STDMETHODIMP SetFormat(LPCWAVEFORMATEX) override { return DSERR_PRIOLEVELNEEDED; }
  STDMETHODIMP SetVolume(LONG) override { return S_OK; }
  STDMETHODIMP SetPan(LONG pan) override {
    fakeLog.pans.push_back(pan);
    return S_OK;
  }
  STDMETHODIMP SetFrequency(DWORD) override { return S_OK; }
  STDMETHODIMP Stop() override {
    playing_ = false;
    return S_OK;
  }
  STDMETHODIMP Unlock(LPVOID, DWORD, LPVOID, DWORD) override {
    fakeLog.unlocks++;
    // Copies the whole buffer, not just the locked range, so a test can read the samples after the
    // buffer is released.
    fakeLog.written = data_;
    return S_OK;
  }
  STDMETHODIMP Restore() override {
    fakeLog.restores++;
    // The attempt is counted, but lost_ stays, so a lost buffer remains lost.
    if (fakeDriver.restoreFails) return DSERR_BUFFERLOST;
    if (lost_ > 0) lost_--;
    return S_OK;
  }

 protected:
  void *Other(REFIID iid) override {
    // As in DirectSound, only a buffer created with DSBCAPS_CTRL3D has a 3D interface.
    if (IsEqualIID(iid, IID_IDirectSound3DBuffer) && (flags_ & DSBCAPS_CTRL3D) &&
        fakeDriver.has3DInterface)
      return static_cast<IDirectSound3DBuffer *>(new Fake3DBuffer);
    return nullptr;
  }

 private:
  DWORD flags_;
  std::vector<unsigned char> data_;
  bool playing_ = false;
  DWORD pollsLeft_ = 0;
  // Read once at creation: each buffer has the full number of losses of its own.
  int lost_ = fakeDriver.lockLosses;
};

class FakeDirectSound : public Fake<IDirectSound> {
 public:
  STDMETHODIMP CreateSoundBuffer(LPCDSBUFFERDESC desc, LPLPDIRECTSOUNDBUFFER out,
                                 IUnknown *) override {
    *out = nullptr;
    // Logged before the checks, so the log also holds requests that are then refused.
    fakeLog.bufferFlags.push_back(desc->dwFlags);
    fakeLog.bufferBytes.push_back(desc->dwBufferBytes);
    // DSBUFFERDESC1 is the older, shorter layout without the 3D algorithm GUID; only that size is
    // accepted.
    if (desc->dwSize != sizeof(DSBUFFERDESC1)) return DSERR_INVALIDPARAM;
    if ((desc->dwFlags & DSBCAPS_LOCHARDWARE) && !fakeDriver.hardwareBuffers)
      return DSERR_CONTROLUNAVAIL;
    *out = new FakeBuffer(desc->dwFlags, desc->dwBufferBytes);
    return S_OK;
  }
  STDMETHODIMP GetCaps(LPDSCAPS) override { return S_OK; }
  STDMETHODIMP DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER, LPLPDIRECTSOUNDBUFFER) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP SetCooperativeLevel(HWND window, DWORD level) override {
    fakeLog.cooperativeLevel = level;
    fakeLog.cooperativeWindows.push_back(window);
    return fakeDriver.cooperativeLevelFails ? DSERR_INVALIDPARAM : S_OK;
  }
  STDMETHODIMP Compact() override { return S_OK; }
  STDMETHODIMP GetSpeakerConfig(LPDWORD) override { return S_OK; }
  STDMETHODIMP SetSpeakerConfig(DWORD) override { return DSERR_UNSUPPORTED; }
  STDMETHODIMP Initialize(LPCGUID) override { return S_OK; }
};

HRESULT WINAPI FakeCreate(LPCGUID guid, LPDIRECTSOUND *out, LPUNKNOWN) {
  fakeLog.createGuidNull = guid == nullptr;
  // A null GUID leaves the previous one in createGuid, so createGuidNull has to be read along with
  // it.
  if (guid) fakeLog.createGuid = *guid;
  *out = nullptr;
  if (fakeDriver.createFails) return DSERR_NODRIVER;
  fakeLog.created++;
  *out = new FakeDirectSound;
  return S_OK;
}

int fakeDriverCount;

// Entry 0 plays the primary driver, with a null GUID and an empty module name; entry 1 gets a GUID
// starting with 0xD0000001, and so on. GUID and texts are locals of the loop, so the callback has
// to copy what it wants to keep.
HRESULT WINAPI FakeEnumerate(LPDSENUMCALLBACKW callback, LPVOID context) {
  for (int i = 0; i < fakeDriverCount; i++) {
    GUID guid = {0xD0000000u + (DWORD)i, 0, 0, {0}};
    wchar_t description[32], module[32];
    wsprintfW(description, L"Karta %d", i);
    wsprintfW(module, L"karta%d.drv", i);
    // A callback that returns FALSE ends the listing, as with the real function.
    if (!callback(i == 0 ? nullptr : &guid, i == 0 ? L"Podstawowy sterownik" : description,
                  i == 0 ? L"" : module, context))
      break;
  }
  return S_OK;
}

std::vector<FakePort> fakePorts;

class FakeMusic : public Fake<IDirectMusic> {
 public:
  STDMETHODIMP EnumPort(DWORD index, LPDMUS_PORTCAPS caps) override {
    if (caps->dwSize != sizeof(DMUS_PORTCAPS)) return E_INVALIDARG;
    // The end of the list is S_FALSE, which is a success code: a caller has to compare with S_OK,
    // as SUCCEEDED would go on.
    if (index >= fakePorts.size()) return S_FALSE;
    const FakePort &p = fakePorts[index];
    caps->guidPort = p.guid;
    caps->dwFlags = p.flags;
    caps->dwEffectFlags = p.effects;
    wcsncpy(caps->wszDescription, p.description.c_str(), DMUS_MAX_DESCRIPTION - 1);
    return S_OK;
  }
  STDMETHODIMP CreateMusicBuffer(LPDMUS_BUFFERDESC, LPDIRECTMUSICBUFFER *, LPUNKNOWN) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP CreatePort(REFCLSID, LPDMUS_PORTPARAMS, LPDIRECTMUSICPORT *, LPUNKNOWN) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP EnumMasterClock(DWORD, LPDMUS_CLOCKINFO) override { return S_FALSE; }
  STDMETHODIMP GetMasterClock(LPGUID, struct IReferenceClock **) override { return E_NOTIMPL; }
  STDMETHODIMP SetMasterClock(REFGUID) override { return E_NOTIMPL; }
  STDMETHODIMP Activate(WINBOOL) override { return S_OK; }
  STDMETHODIMP GetDefaultPort(LPGUID) override { return E_NOTIMPL; }
  STDMETHODIMP SetDirectSound(LPDIRECTSOUND, HWND) override { return S_OK; }
};

bool musicCreateFails;

HRESULT FakeMusicCreate(IDirectMusic **out) {
  *out = nullptr;
  if (musicCreateFails) return REGDB_E_CLASSNOTREG;
  *out = new FakeMusic;
  return S_OK;
}

// Taken during static initialisation, before a test can swap the pointers, so the UseReal
// functions have something to put back.
const DirectSoundCreateFunc realCreate = DirectSoundCreateFn;
const DirectSoundEnumerateFunc realEnumerate = DirectSoundEnumerateFn;
const DirectMusicCreateFunc realMusicCreate = DirectMusicCreateFn;

}  // namespace

int FakeObjectsAlive() { return alive; }

void UseFakeDirectSound(const FakeDriver &driver) {
  fakeDriver = driver;
  // The log starts empty with each configuration, so a test that installs a second one loses what
  // the first recorded.
  fakeLog = FakeLog();
  DirectSoundCreateFn = FakeCreate;
}

// Puts back the driver list too, but keeps fakeDriver and fakeLog, which can still be read
// afterwards.
void UseRealDirectSound() {
  DirectSoundCreateFn = realCreate;
  DirectSoundEnumerateFn = realEnumerate;
}

void UseFakeSoundDriverList(int count) {
  fakeDriverCount = count;
  DirectSoundEnumerateFn = FakeEnumerate;
}

void UseFakeDirectMusic(const std::vector<FakePort> &ports, bool createFails) {
  fakePorts = ports;
  musicCreateFails = createFails;
  DirectMusicCreateFn = FakeMusicCreate;
}

void UseRealDirectMusic() { DirectMusicCreateFn = realMusicCreate; }
