/*
 * Judges the driver records held in the settings and turns them into renderer choices and a
 * graphics value. The renderer rules mark what each driver offers and pick its device;
 * ChooseDefaultGraphics reads those marks, so the rules have to run before it. Loops over the
 * drivers end when DisplayDriverAt returns null. The two text functions belong together: copies
 * made with new[] by CopyDisplayText are what FreeDisplayDriverEntry deletes.
 */
#include "config/graphics/display_rules.h"

#include <cstring>

#include "config/shell/system_info.h"

const char* const RendererNames[DISPLAY_RENDERERS] = {
    "Renderer programowy",
    "Akceleracja sprzętowa Direct3D",
    nullptr,
    nullptr,
};

namespace {

// Triangle caps flags of d3dcaps.h.
const uint32_t TEXTURE_SQUARE_ONLY = 0x20;     // D3DPTEXTURECAPS_SQUAREONLY
const uint32_t SHADE_COLOR_FLAT_RGB = 0x2;     // D3DPSHADECAPS_COLORFLATRGB
const uint32_t SHADE_COLOR_GOURAUD_RGB = 0x8;  // D3DPSHADECAPS_COLORGOURAUDRGB
const uint32_t BLEND_ONE = 0x2;                // D3DPBLENDCAPS_ONE
const uint32_t BLEND_SRC_ALPHA = 0x10;         // D3DPBLENDCAPS_SRCALPHA
const uint32_t BLEND_INV_SRC_ALPHA = 0x20;     // D3DPBLENDCAPS_INVSRCALPHA

const int MOVIE_HIGH_ABOVE_MHZ = 250;
const uint32_t GRAPHICS_LOW_BITS = 0x000FFFFF;  // the options, kept by the defaults

}  // namespace

bool CheckRequiredFeatures(DeviceEntry& device) {
    const PrimitiveCaps& caps = device.hardwareDescription.dpcTriCaps;
    uint32_t present = 0;
    // This cap is a restriction, so the feature is present when the flag is clear, unlike the
    // tests below.
    if (!(caps.dwTextureCaps & TEXTURE_SQUARE_ONLY)) present |= FEATURE_TRIANGLE_TEXTURES;
    if (caps.dwShadeCaps & SHADE_COLOR_FLAT_RGB) present |= FEATURE_FLAT_SHADING;
    if (caps.dwShadeCaps & SHADE_COLOR_GOURAUD_RGB) present |= FEATURE_GOURAUD_SHADING;
    if (caps.dwSrcBlendCaps & BLEND_ONE) present |= FEATURE_SRC_BLEND_ONE;
    if (caps.dwDestBlendCaps & BLEND_ONE) present |= FEATURE_DEST_BLEND_ONE;
    if (caps.dwSrcBlendCaps & BLEND_SRC_ALPHA) present |= FEATURE_SRC_ALPHA;
    if (caps.dwDestBlendCaps & BLEND_INV_SRC_ALPHA) present |= FEATURE_DEST_INV_SRC_ALPHA;
    // Bits are only added, so bit 7 survives, while the result is judged on this call's caps
    // alone: with just FEATURE_SRC_ALPHA missing, present is 0x5F and the answer is false.
    device.featureBits |= present;
    return present == 0x7F;
}

DisplayDriverEntry* DisplayDriverAt(SettingsRecord& settings, int index) {
    // The array size is tested apart from driverCount, so a count above 20 cannot lead past
    // entries.
    if (!settings.drivers || index < 0 || index >= settings.driverCount || index >= MAX_DISPLAY_DRIVERS)
        return nullptr;
    return &settings.drivers->entries[index];
}

RendererRule RendererRules[DISPLAY_RENDERERS] = {
    SoftwareRendererRule,
    HardwareRendererRule,
    nullptr,
    nullptr,
};

void ApplyRendererRules(SettingsRecord& settings) {
    for (RendererRule rule : RendererRules)
        if (rule) rule(settings);
}

void SoftwareRendererRule(SettingsRecord& settings) {
    for (int i = 0; DisplayDriverEntry* driver = DisplayDriverAt(settings, i); i++)
        driver->rendererAvailable[0] = 1;
}

void HardwareRendererRule(SettingsRecord& settings) {
    for (int i = 0; DisplayDriverEntry* driver = DisplayDriverAt(settings, i); i++) {
        for (int d = 0; d < driver->deviceCount && d < MAX_DISPLAY_DEVICES; d++) {
            DeviceEntry& device = driver->devices[d];
            if (device.hardwareDescription.dwFlags == 0) {
                device.passed = 0;
                continue;
            }
            // Selected before the check, so a failing device stays chosen when no later one has
            // hardware caps. With device 0 lacking hardware, 1 failing and 2 passing,
            // selectedDevice ends at 2 and the search stops.
            driver->selectedDevice = d;
            driver->rendererAvailable[1] = 1;
            if (CheckRequiredFeatures(device)) {
                device.passed = 1;
                break;
            }
            device.passed = 0;
        }
    }
}

bool SelectSavedDisplayDriver(SettingsRecord& settings) {
    // Only the first 16 drivers can be named by the driver index.
    for (int i = 0; i < GRAPHICS_DRIVER_CHOICES; i++) {
        DisplayDriverEntry* driver = DisplayDriverAt(settings, i);
        if (!driver) break;
        if (!GuidEqual(driver->guid, settings.graphicsGuid)) continue;
        settings.graphics = SetGfxDriverIndex(settings.graphics, i);
        settings.graphicsGuid = driver->guid;
        return true;
    }
    return false;
}

void ChooseDefaultGraphics(SettingsRecord& settings) {
    // Bits 20 and up start from zero, so the driver index is 0 unless the loop below finds a
    // renderer other than software.
    uint32_t graphics = settings.graphics & GRAPHICS_LOW_BITS;
    if (DisplayDriverAt(settings, 0))
        settings.graphicsGuid = settings.drivers->entries[0].guid;
    else
        std::memset(&settings.graphicsGuid, 0, sizeof settings.graphicsGuid);

    bool fullScreen = false;
    for (int i = 0; i < GRAPHICS_DRIVER_CHOICES && !fullScreen; i++) {
        DisplayDriverEntry* driver = DisplayDriverAt(settings, i);
        if (!driver) break;
        // Until a driver with full screen turns up, each hit overwrites the last: if drivers 0 and
        // 1 both have renderer 1 but neither has modeAvailable[1], driver 1 is kept. The first hit
        // with full screen ends both loops.
        for (int r = 1; r < DISPLAY_RENDERERS; r++) {
            if (!driver->rendererAvailable[r]) continue;
            graphics = SetGfxRenderer(SetGfxDriverIndex(graphics, i), r);
            settings.graphicsGuid = driver->guid;
            if (driver->modeAvailable[1]) {
                graphics = SetGfxScreenMode(graphics, GFX_SCREEN_FULL);
                fullScreen = true;
                break;
            }
        }
    }
    // Strictly above: 250 leaves the bit as it was, 251 sets it.
    if (fullScreen && systemInfo.cpuMhz > MOVIE_HIGH_ABOVE_MHZ) graphics |= GFX_MOVIE_HIGH;
    settings.graphics = graphics;
}

char* CopyDisplayText(const char* text) {
    // Null becomes an owned empty string, so the caller can pass the result to delete[] either
    // way.
    if (!text) text = "";
    size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

void FreeDisplayDriverEntry(DisplayDriverEntry& driver) {
    int devices = driver.deviceCount < MAX_DISPLAY_DEVICES ? driver.deviceCount : MAX_DISPLAY_DEVICES;
    for (int d = 0; d < devices; d++) {
        delete[] driver.devices[d].description;
        delete[] driver.devices[d].name;
    }
    delete[] driver.description;
    delete[] driver.name;
    // Clears the pointers and the count, so a second call deletes only null pointers.
    std::memset(static_cast<void*>(&driver), 0, sizeof driver);
}
