// Stand-ins at DirectDraw's entry points for drivers that Wine does not
// have: several drivers, chosen Direct3D devices, a missing display mode, a
// missing DirectDraw 4 or Direct3D 2 interface. Where Wine's own object can
// serve, the fake passes the call on to it.
#pragma once

#include <windows.h>
#include <d3d.h>
#include <ddraw.h>

#include <cstring>
#include <string>
#include <vector>

struct FakeDevice {
    GUID guid;
    std::string description;
    std::string name;
    DWORD hardwareFlags;     // 0: an emulation device
    bool allRequiredCaps;    // otherwise square textures only
    DWORD descriptionSize;   // dwSize handed to the callback
};

struct FakeDriver {
    bool hasGuid;
    GUID guid;
    std::string description;
    std::string name;
    bool createFails;                // DirectDrawCreate fails
    bool hide640x480x16;             // Wine's modes without that one
    bool noDirect3D2;
    bool noDirectDraw4;
    std::vector<FakeDevice> devices;
    bool withoutWine = false;        // no Wine object underneath: no modes, no live test
};

// The drivers that the fake DirectDrawEnumerateA reports, and what the fake
// DirectDrawCreate saw.
struct FakeDirectDrawWorld {
    std::vector<FakeDriver> drivers;
    std::vector<GUID> createdWith;  // the GUID of every create, zero for none
    std::vector<bool> createdWithNull;  // whether each create got NULL
    std::vector<HWND> cooperativeWindows;  // the window of every SetCooperativeLevel
    int liveObjects = 0;            // fakes not yet released
};

extern FakeDirectDrawWorld fakeWorld;

HRESULT WINAPI FakeDirectDrawCreate(GUID* guid, IDirectDraw** directDraw, IUnknown* outer);
HRESULT WINAPI FakeDirectDrawEnumerate(LPDDENUMCALLBACKA callback, void* context);

inline GUID MakeGuid(DWORD n) {
    GUID guid;
    std::memset(&guid, 0, sizeof guid);
    guid.Data1 = n;
    guid.Data4[0] = 0x42;
    return guid;
}
