#include "config/graphics/display_drivers.h"

#include <d3d.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "config/shell/summary_page.h"
#include "config/shell/vlmconfig.h"
#include "config/shell/wide_text.h"

static_assert(sizeof(D3DDEVICEDESC) == sizeof(DeviceDescription), "device description layout");
static_assert(offsetof(D3DDEVICEDESC, dwFlags) == offsetof(DeviceDescription, dwFlags), "device description layout");
static_assert(offsetof(D3DDEVICEDESC, dpcTriCaps) == offsetof(DeviceDescription, dpcTriCaps),
              "device description layout");
static_assert(offsetof(D3DDEVICEDESC, wMaxSimultaneousTextures) ==
                  offsetof(DeviceDescription, wMaxSimultaneousTextures),
              "device description layout");

DirectDrawCreateFunction DirectDrawCreateFn = DirectDrawCreate;
DirectDrawEnumerateFunction DirectDrawEnumerateFn = DirectDrawEnumerateA;

namespace {

// DirectDraw and Direct3D give their names in the ANSI code page only (the
// wide DirectDrawEnumerateW is documented for Windows CE alone): kept as
// UTF-8, converted from that code page.
char* CopySystemText(const char* ansi) { return CopyDisplayText(FromAnsi(ansi).c_str()); }

const char RETRY_MESSAGE[] = "Przed ponownym uruchomieniem VLMConfig.exe proszę sprawdzić sterowniki DirectX 6.1.";
const char NO_DIRECTX_61[] = "Make sure DirectX 6.1 is installed.";

DisplayDriverList displayDrivers;

template <typename T>
void Release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// The enumeration's description, up to the size it gives (a runtime may
// hand over a shorter, older structure); the rest stays zero.
void CopyDescription(DeviceDescription& to, const D3DDEVICEDESC* from) {
    std::memset(&to, 0, sizeof to);
    if (!from) return;
    size_t size = from->dwSize;
    if (size == 0 || size > sizeof to) size = sizeof to;
    std::memcpy(&to, from, size);
}

HRESULT CALLBACK ModeCallback(DDSURFACEDESC* mode, void* context) {
    DisplayDriverEntry* driver = static_cast<DisplayDriverEntry*>(context);
    if (mode->dwWidth == 640 && mode->dwHeight == 480 && mode->ddpfPixelFormat.dwRGBBitCount == 16) {
        driver->modeAvailable[0] = 1;
        driver->modeAvailable[1] = 1;
    }
    return DDENUMRET_OK;
}

HRESULT CALLBACK DeviceCallback(GUID* guid, char* description, char* name, D3DDEVICEDESC* hardware,
                                D3DDEVICEDESC* emulation, void* context) {
    DisplayDriverEntry* driver = static_cast<DisplayDriverEntry*>(context);
    if (driver->deviceCount >= MAX_DISPLAY_DEVICES) return D3DENUMRET_CANCEL;
    DeviceEntry& device = driver->devices[driver->deviceCount];
    if (guid) device.guid = *guid;
    device.description = CopySystemText(description);
    device.name = CopySystemText(name);
    CopyDescription(device.hardwareDescription, hardware);
    CopyDescription(device.emulationDescription, emulation);
    device.tested = 0;
    device.passed = 0;
    driver->deviceCount++;
    return D3DENUMRET_OK;
}

BOOL CALLBACK DriverCallback(GUID* guid, char* description, char* name, void*) {
    if (displayDrivers.count >= MAX_DISPLAY_DRIVERS) return FALSE;
    DisplayDriverEntry& driver = displayDrivers.entries[displayDrivers.count];
    std::memset(static_cast<void*>(&driver), 0, sizeof driver);
    if (guid) driver.guid = *guid;
    driver.description = CopySystemText(description);
    driver.name = CopySystemText(name);

    // A driver whose DirectDraw object cannot be made stays in the list
    // with no devices and no modes.
    IDirectDraw* directDraw = nullptr;
    if (SUCCEEDED(DirectDrawCreateFn(guid, &directDraw, nullptr)) && directDraw) {
        directDraw->EnumDisplayModes(0, nullptr, &driver, ModeCallback);
        IDirect3D2* direct3D = nullptr;
        if (SUCCEEDED(directDraw->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&direct3D))) &&
            direct3D) {
            direct3D->EnumDevices(DeviceCallback, &driver);
        }
        Release(direct3D);
    }
    Release(directDraw);
    displayDrivers.count++;
    return TRUE;
}

HRESULT CALLBACK TextureFormatCallback(DDPIXELFORMAT* format, void* context) {
    if (format->dwFlags & DDPF_PALETTEINDEXED8) {
        static_cast<DeviceEntry*>(context)->featureBits |= FEATURE_PALETTED_TEXTURES;
        return D3DENUMRET_CANCEL;
    }
    return D3DENUMRET_OK;
}

// Steps on the 640 x 480 x 16 screen: the flip chain, a Direct3D device on
// its back buffer and that device's texture formats. Failures are silent.
void TestDevice(IDirectDraw4* directDraw, DisplayDriverEntry& driver) {
    IDirectDrawSurface4* primary = nullptr;
    IDirectDrawSurface4* backBuffer = nullptr;
    IDirect3D3* direct3D = nullptr;
    IDirect3DDevice3* device = nullptr;

    DDSURFACEDESC2 description;
    std::memset(&description, 0, sizeof description);
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    description.dwBackBufferCount = 1;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    if (SUCCEEDED(directDraw->CreateSurface(&description, &primary, nullptr))) {
        DDSCAPS2 caps;
        std::memset(&caps, 0, sizeof caps);
        caps.dwCaps = DDSCAPS_BACKBUFFER;
        if (SUCCEEDED(primary->GetAttachedSurface(&caps, &backBuffer)) &&
            SUCCEEDED(directDraw->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&direct3D))) &&
            driver.deviceCount > 0 && driver.selectedDevice >= 0 && driver.selectedDevice < driver.deviceCount) {
            DeviceEntry& entry = driver.devices[driver.selectedDevice];
            if (SUCCEEDED(direct3D->CreateDevice(entry.guid, backBuffer, &device, nullptr)))
                device->EnumTextureFormats(TextureFormatCallback, &entry);
        }
    }
    Release(device);
    Release(direct3D);
    Release(backBuffer);
    Release(primary);
}

const wchar_t TEST_WINDOW_CLASS[] = L"VLMConfigDisplayTest";

// A black top-level window over the whole screen, for the exclusive
// full-screen test of one driver.
HWND CreateTestWindow() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass;
    if (!GetClassInfoW(instance, TEST_WINDOW_CLASS, &windowClass)) {
        std::memset(&windowClass, 0, sizeof windowClass);
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = instance;
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        windowClass.lpszClassName = TEST_WINDOW_CLASS;
        if (!RegisterClassW(&windowClass)) return nullptr;
    }
    return CreateWindowExW(0, TEST_WINDOW_CLASS, L"", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                           GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
}

bool SameMode(const DEVMODEW& a, const DEVMODEW& b) {
    return a.dmPelsWidth == b.dmPelsWidth && a.dmPelsHeight == b.dmPelsHeight && a.dmBitsPerPel == b.dmBitsPerPel;
}

}  // namespace

int EnumerateDisplayDrivers(DisplayDriverList** list) {
    *list = &displayDrivers;
    displayDrivers.count = 0;
    DirectDrawEnumerateFn(DriverCallback, nullptr);
    return displayDrivers.count;
}

void FreeDisplayDrivers() {
    for (int i = 0; i < displayDrivers.count && i < MAX_DISPLAY_DRIVERS; i++)
        FreeDisplayDriverEntry(displayDrivers.entries[i]);
    displayDrivers.count = 0;
}

int TestDisplayDriver(HWND window, DisplayDriverEntry& driver) {
    // The desktop's mode, to make sure it is back once the test is over.
    DEVMODEW desktopMode;
    std::memset(&desktopMode, 0, sizeof desktopMode);
    desktopMode.dmSize = sizeof desktopMode;
    bool desktopModeKnown = EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &desktopMode) != FALSE;
    bool modeSet = false;

    // The list keeps 16 zero bytes for the primary driver, which
    // DirectDrawCreate knows only as NULL: a GUID it does not know it may
    // refuse with DDERR_INVALIDDIRECTDRAWGUID.
    GUID guid = driver.guid;
    GUID zero;
    std::memset(&zero, 0, sizeof zero);
    GUID* wanted = std::memcmp(&guid, &zero, sizeof guid) == 0 ? nullptr : &guid;
    IDirectDraw* directDraw = nullptr;
    if (FAILED(DirectDrawCreateFn(wanted, &directDraw, nullptr)) || !directDraw) return 0;

    int result = 0;
    if (SUCCEEDED(directDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN))) {
        IDirectDraw4* directDraw4 = nullptr;
        if (FAILED(directDraw->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&directDraw4))) ||
            !directDraw4) {
            ShowError(NO_DIRECTX_61);
            result = 1;
        } else {
            if (SUCCEEDED(directDraw4->SetDisplayMode(640, 480, 16, 0, 0))) {
                modeSet = true;
                TestDevice(directDraw4, driver);
                directDraw4->RestoreDisplayMode();
            }
            Release(directDraw4);
        }
    }
    Release(directDraw);

    // RestoreDisplayMode goes back to the registry's mode, and under Wine's
    // virtual desktop it can lose a race with the desktop's own resize:
    // either way the user would be left with another screen than before.
    if (modeSet && desktopModeKnown) {
        DEVMODEW now;
        std::memset(&now, 0, sizeof now);
        now.dmSize = sizeof now;
        if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &now) || !SameMode(now, desktopMode)) {
            desktopMode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
            ChangeDisplaySettingsW(&desktopMode, 0);
        }
    }
    return result;
}

bool TestDisplayDrivers(HWND sheet, SettingsRecord& settings) {
    for (int i = 0; DisplayDriverEntry* driver = DisplayDriverAt(settings, i); i++) {
        // Each driver takes the screen through a window of its own: a
        // window that once held a Direct3D swap chain may stay covered by
        // it (Wine keeps the GL surface over the window), and the sheet must
        // stay readable.
        HWND window = CreateTestWindow();
        int result = TestDisplayDriver(window ? window : sheet, *driver);
        if (window) DestroyWindow(window);
        // The mode switch moves and resizes the sheet; put it back, and
        // repaint what was drawn while the screen was smaller.
        SetWindowPos(sheet, HWND_NOTOPMOST, sheetX, sheetY, sheetWidth, sheetHeight, SWP_SHOWWINDOW);
        RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        if (result != 0) {
            char message[256];
            std::snprintf(message, sizeof message, "0x%0X  %s", unsigned(result), RETRY_MESSAGE);
            ShowError(message);
            // The sheet is still being created: it has no active page yet
            // and would drop a Cancel pressed now, and the message box's own
            // loop dispatches whatever was posted before it. Posted after the
            // box, the press reaches the sheet once it runs, and closes it.
            PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
            return false;
        }
        if (driver->selectedDevice >= 0 && driver->selectedDevice < MAX_DISPLAY_DEVICES)
            driver->devices[driver->selectedDevice].tested = 1;
    }
    return true;
}
