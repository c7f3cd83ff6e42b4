// The display driver records and the rules that work on them alone: the
// renderer rules, the required 3D features, the saved driver and the default
// graphics. Free of windows.h; the DirectX side fills the records
// (display_drivers.cpp).
#pragma once

#include <cstdint>

#include "config/shell/guid.h"
#include "config/shell/settings_record.h"

enum {
    MAX_DISPLAY_DRIVERS = 20,
    MAX_DISPLAY_DEVICES = 10,
    DISPLAY_RENDERERS = 4,
    DISPLAY_MODES = 2,
    FEATURE_COUNT = 8,  // rows of feature marks on the graphics page
    GRAPHICS_DRIVER_CHOICES = 16,  // drivers that the 4-bit driver index can name
};

// D3DPRIMCAPS, as laid out by DirectX 6.
struct PrimitiveCaps {
    uint32_t dwSize;
    uint32_t dwMiscCaps;
    uint32_t dwRasterCaps;
    uint32_t dwZCmpCaps;
    uint32_t dwSrcBlendCaps;
    uint32_t dwDestBlendCaps;
    uint32_t dwAlphaCmpCaps;
    uint32_t dwShadeCaps;
    uint32_t dwTextureCaps;
    uint32_t dwTextureFilterCaps;
    uint32_t dwTextureBlendCaps;
    uint32_t dwTextureAddressCaps;
    uint32_t dwStippleWidth;
    uint32_t dwStippleHeight;
};

// D3DDEVICEDESC, DirectX 6 layout (252 bytes); the DirectX side checks that
// the two agree.
struct DeviceDescription {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dcmColorModel;
    uint32_t dwDevCaps;
    uint32_t dtcTransformCaps[2];
    int32_t bClipping;
    uint32_t dlcLightingCaps[4];
    PrimitiveCaps dpcLineCaps;
    PrimitiveCaps dpcTriCaps;
    uint32_t dwDeviceRenderBitDepth;
    uint32_t dwDeviceZBufferBitDepth;
    uint32_t dwMaxBufferSize;
    uint32_t dwMaxVertexCount;
    uint32_t dwMinTextureWidth, dwMinTextureHeight;
    uint32_t dwMaxTextureWidth, dwMaxTextureHeight;
    uint32_t dwMinStippleWidth, dwMaxStippleWidth;
    uint32_t dwMinStippleHeight, dwMaxStippleHeight;
    uint32_t dwMaxTextureRepeat;
    uint32_t dwMaxTextureAspectRatio;
    uint32_t dwMaxAnisotropy;
    float dvGuardBandLeft;
    float dvGuardBandTop;
    float dvGuardBandRight;
    float dvGuardBandBottom;
    float dvExtentsAdjust;
    uint32_t dwStencilCaps;
    uint32_t dwFVFCaps;
    uint32_t dwTextureOpCaps;
    uint16_t wMaxTextureBlendStages;
    uint16_t wMaxSimultaneousTextures;
};
static_assert(sizeof(DeviceDescription) == 252, "D3DDEVICEDESC of DirectX 6 is 252 bytes");

// A Direct3D device of a display driver.
struct DeviceEntry {
    GUID guid;
    char* description;                      // own copy
    char* name;                             // own copy
    DeviceDescription hardwareDescription;
    DeviceDescription emulationDescription;
    uint32_t featureBits;                   // FEATURE_... bits
    int32_t tested;                         // live-tested as the driver's selectedDevice
    int32_t passed;                         // passed CheckRequiredFeatures
};

// A DirectDraw display driver.
struct DisplayDriverEntry {
    GUID guid;                              // all zero for the primary driver
    char* description;                      // own copy; the text of the driver lists
    char* name;                             // own copy
    int32_t deviceCount;
    DeviceEntry devices[MAX_DISPLAY_DEVICES];
    int32_t rendererAvailable[DISPLAY_RENDERERS];  // 0 software, 1 Direct3D hardware
    int32_t modeAvailable[DISPLAY_MODES];          // 640 x 480 x 16: 0 quarter, 1 full screen
    int32_t selectedDevice;                 // the device of the hardware renderer
};

struct DisplayDriverList {
    DisplayDriverEntry entries[MAX_DISPLAY_DRIVERS];
    int32_t count;

    DisplayDriverEntry& operator[](int i) { return entries[i]; }
    const DisplayDriverEntry& operator[](int i) const { return entries[i]; }
};

// The game's required 3D features; bit n is the n-th row of marks on the
// graphics page. Bits 0-6 come from the hardware triangle caps, bit 7 from
// the live test.
enum : uint32_t {
    FEATURE_TRIANGLE_TEXTURES = 0x01,
    FEATURE_FLAT_SHADING = 0x02,
    FEATURE_GOURAUD_SHADING = 0x04,
    FEATURE_SRC_BLEND_ONE = 0x08,
    FEATURE_DEST_BLEND_ONE = 0x10,
    FEATURE_SRC_ALPHA = 0x20,
    FEATURE_DEST_INV_SRC_ALPHA = 0x40,
    FEATURE_PALETTED_TEXTURES = 0x80,
};

// Renderer names by renderer number; 2 and 3 have none.
extern const char* const RendererNames[DISPLAY_RENDERERS];

// Sets feature bits 0-6 of the device from its hardware triangle caps (bits
// already set stay set); true when all seven are present.
bool CheckRequiredFeatures(DeviceEntry& device);

// The renderer rules, run in slot order by ApplyRendererRules; empty slots
// are null.
typedef void (*RendererRule)(SettingsRecord& settings);
extern RendererRule RendererRules[DISPLAY_RENDERERS];
void SoftwareRendererRule(SettingsRecord& settings);
void HardwareRendererRule(SettingsRecord& settings);
void ApplyRendererRules(SettingsRecord& settings);

// True when a driver with the saved GraphicsGUID exists: its index goes
// into bits 24-27 of Graphics. Otherwise nothing changes.
bool SelectSavedDisplayDriver(SettingsRecord& settings);

// The default driver, renderer, resolution and movie resolution; bits 1-19
// of Graphics stay as they were, and so does bit 0 unless the default is
// full screen on a processor above 250 MHz.
void ChooseDefaultGraphics(SettingsRecord& settings);

// The driver at `index` of the settings' list, or null when there is none.
DisplayDriverEntry* DisplayDriverAt(SettingsRecord& settings, int index);

// Own copies of the texts of the records, and their release.
char* CopyDisplayText(const char* text);
void FreeDisplayDriverEntry(DisplayDriverEntry& driver);
