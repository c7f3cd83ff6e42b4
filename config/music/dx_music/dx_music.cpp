// dx_music: the DirectMusic software synthesizer ports, read once at start.
#include "config/music/dx_music/dx_music.h"

#include <string.h>

#include "config/Sound/dx_sound/dx_snd.h"
#include "config/Sound/eax/eax.h"
#include "config/shell/vlmconfig.h"
#include "config/shell/wide_text.h"

#define CHECK(result) CheckResult((result), "dx_music", __LINE__)

namespace {

// The caps pointers in the MidiPortEntry records point into this array, so freeing it or
// enumerating again leaves them dangling.
DMUS_PORTCAPS *portCaps;  // MAX_PORT_CAPS records while held
int portCount;

HRESULT CreateDirectMusic(IDirectMusic **music) {
  return CoCreateInstance(CLSID_DirectMusic, nullptr,
                          CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                          IID_IDirectMusic, reinterpret_cast<void **>(music));
}

}  // namespace

DirectMusicCreateFunc DirectMusicCreateFn = CreateDirectMusic;

void FreePortCapabilities() {
  delete[] portCaps;
  portCaps = nullptr;
  portCount = 0;
}

int EnumerateDirectMusicPorts() {
  HRESULT hr = CoInitialize(nullptr);
  // S_FALSE means COM was already initialised on this thread; it still counts and needs its own
  // CoUninitialize. A failure must not be balanced, hence the plain return, which also leaves an
  // earlier table in place.
  if (hr != S_OK && hr != S_FALSE) return 0;
  FreePortCapabilities();
  IDirectMusic *music = nullptr;
  if (!CHECK(DirectMusicCreateFn(&music)) || !music) {
    CoUninitialize();
    return 0;
  }
  portCaps = new DMUS_PORTCAPS[MAX_PORT_CAPS]();
  for (int index = 0; index < MAX_PORT_CAPS; index++) {
    // DirectMusic needs the size filled in before it writes the record.
    portCaps[index].dwSize = sizeof(DMUS_PORTCAPS);
    // S_FALSE marks the end of the list.
    if (!CHECK(music->EnumPort(index, &portCaps[index]))) break;
    // Counting only after a successful read keeps the record that ended the loop out of reach of
    // GetPortCapabilities.
    portCount++;
  }
  // The object must go before COM is shut down; the records are plain data and outlive both.
  music->Release();
  CoUninitialize();
  return portCount;
}

DMUS_PORTCAPS *GetPortCapabilities(int index) {
  if (!portCaps || index < 0 || index >= portCount) return nullptr;
  return &portCaps[index];
}

GUID GetPortGuid(int index) {
  GUID guid = {};
  if (DMUS_PORTCAPS *caps = GetPortCapabilities(index)) guid = caps->guidPort;
  return guid;
}

// midiPorts needs room for MAX_PORT_CAPS (16) entries. Other ports are skipped without a gap: if
// port 0 is no software synthesizer but 1 and 2 are, they fill entries 0 and 1 and the result is
// 2.
int EnumerateMidiPorts(MidiPortEntry *midiPorts) {
  int ports = EnumerateDirectMusicPorts();
  int filled = 0;
  for (int index = 0; index < ports; index++) {
    DMUS_PORTCAPS *caps = GetPortCapabilities(index);
    if (!caps || !(caps->dwFlags & DMUS_PC_SOFTWARESYNTH)) continue;
    MidiPortEntry &entry = midiPorts[filled++];
    entry.supportsDls = entry.supportsReverb = entry.supportsChorus = 0;
    entry.portGuid = GetPortGuid(index);
    entry.caps = caps;
    memset(entry.name, 0, sizeof(entry.name));
    wchar_t description[DMUS_MAX_DESCRIPTION];
    memcpy(description, caps->wszDescription, sizeof description);
    // The terminator is forced in case the description fills all its units.
    description[DMUS_MAX_DESCRIPTION - 1] = 0;
    CopyUtf8(entry.name, sizeof(entry.name), Narrow(description));
    entry.supportsDls = (caps->dwFlags & DMUS_PC_DLS) ? 1 : 0;
    entry.supportsReverb = (caps->dwEffectFlags & DMUS_EFFECT_REVERB) ? 1 : 0;
    entry.supportsChorus = (caps->dwEffectFlags & DMUS_EFFECT_CHORUS) ? 1 : 0;
  }
  return filled;
}

bool ValidateSavedSound(SettingsRecord &s) {
  return CheckSavedSound(s, HasEaxSupport(sheetWindow));
}

void ChooseDefaultSound(SettingsRecord &s) {
  ApplyDefaultSound(s, HasEaxSupport(sheetWindow));
}
