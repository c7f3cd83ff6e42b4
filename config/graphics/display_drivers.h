// The list of DirectDraw display drivers with their Direct3D devices, built
// once at start, and the live full-screen test of every driver. The rules
// over the built list are in display_rules.h.
#pragma once

#include <windows.h>
#include <ddraw.h>

#include "config/graphics/display_rules.h"

// Builds the list and stores the reference to it in *list; returns the
// number of drivers found.
int EnumerateDisplayDrivers(DisplayDriverList** list);
// Releases every text of every driver and device.
void FreeDisplayDrivers();

// Live-tests every driver in 640 x 480 x 16 exclusive full screen, putting
// the sheet back after each. False when a driver lacks DirectDraw 4: the
// tests stop there and the sheet's Cancel has been pressed (posted), so the
// sheet closes once it runs.
bool TestDisplayDrivers(HWND sheet, SettingsRecord& settings);
// 0, or 1 when the DirectDraw 4 interfaces are missing.
int TestDisplayDriver(HWND window, DisplayDriverEntry& driver);

// DirectDraw's entry points, replaceable so that tests can stand in for
// drivers that Wine does not have.
typedef HRESULT(WINAPI* DirectDrawCreateFunction)(GUID* guid, IDirectDraw** directDraw, IUnknown* outer);
typedef HRESULT(WINAPI* DirectDrawEnumerateFunction)(LPDDENUMCALLBACKA callback, void* context);
extern DirectDrawCreateFunction DirectDrawCreateFn;
extern DirectDrawEnumerateFunction DirectDrawEnumerateFn;
