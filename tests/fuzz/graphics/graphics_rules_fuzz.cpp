// Random driver lists, stored values and page clicks through the graphics
// rules: no read outside the lists, and the page only ever writes what it
// may (a listed driver and renderer, resolution 0 or 1, no bits 6-19, high
// movies only at full screen, no bilinear option with the software
// renderer). What is saved is what the page shows: the driver selected in
// its list, that driver's GUID, and a renderer that driver has.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "config/graphics/graphics_page_rules.h"
#include "config/shell/system_info.h"

SystemInfo systemInfo;

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    uint8_t byte() {
        if (!size) return 0;
        size--;
        return *data++;
    }
    uint32_t word() { return byte() | byte() << 8 | byte() << 16 | uint32_t(byte()) << 24; }
};

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckWritten(const SettingsRecord& settings) {
    uint32_t g = settings.graphics;
    Check((g & 0x000FFFC0u) == 0);
    Check(GfxScreenMode(g) <= 1);
    Check(int(GfxDriverIndex(g)) < settings.driverCount || GfxDriverIndex(g) == 0);
    Check(GfxRenderer(g) <= 1);
    if (GfxRenderer(g) == 0) Check(!(g & GFX_NO_FIELD_BILINEAR));
    if (GfxScreenMode(g) == 0) Check(!(g & (GFX_MOVIE_HIGH | GFX_HIGH_RES_FONT)));
}

// After a read of the page: the saved driver is the one selected in the
// list, and the saved renderer is one of that driver's.
void CheckShownIsSaved(const GraphicsPageControls& controls, SettingsRecord& settings) {
    CheckWritten(settings);
    if (controls.driverSelection < 0) return;
    uint32_t g = settings.graphics;
    Check(int(GfxDriverIndex(g)) == controls.driverSelection);
    const DisplayDriverEntry* driver = DisplayDriverAt(settings, int(GfxDriverIndex(g)));
    Check(driver != nullptr);
    Check(GuidEqual(driver->guid, settings.graphicsGuid));
    Check(driver->rendererAvailable[GfxRenderer(g)] != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    std::unique_ptr<DisplayDriverList> list(new DisplayDriverList());
    SettingsRecord settings{};
    settings.drivers = list.get();
    settings.driverCount = in.byte() % (MAX_DISPLAY_DRIVERS + 1);
    list->count = settings.driverCount;
    // Two bytes a driver, so that short inputs already reach long lists.
    for (int i = 0; i < settings.driverCount; i++) {
        DisplayDriverEntry& driver = list->entries[i];
        driver.guid.Data1 = in.byte();
        uint8_t shape = in.byte();
        driver.modeAvailable[0] = shape & 1;
        driver.modeAvailable[1] = shape >> 1 & 1;
        driver.deviceCount = (shape >> 2) % (MAX_DISPLAY_DEVICES + 1);
        for (int d = 0; d < driver.deviceCount; d++) {
            DeviceEntry& device = driver.devices[d];
            uint8_t kind = in.byte();
            device.hardwareDescription.dwFlags = kind & 1 ? 0x7ff : 0;
            device.featureBits = kind & 0x80;
            PrimitiveCaps& caps = device.hardwareDescription.dpcTriCaps;
            caps.dwTextureCaps = in.byte();
            caps.dwShadeCaps = in.byte();
            caps.dwSrcBlendCaps = in.byte();
            caps.dwDestBlendCaps = in.byte();
        }
    }
    systemInfo.cpuMhz = int(in.word() % 3000);
    settings.graphics = in.word();
    settings.graphicsGuid.Data1 = in.word();

    ApplyRendererRules(settings);
    for (int i = 0; i < settings.driverCount; i++) {
        DisplayDriverEntry& driver = list->entries[i];
        Check(driver.rendererAvailable[0] == 1);
        Check(driver.selectedDevice >= 0 && driver.selectedDevice < MAX_DISPLAY_DEVICES);
        driver.devices[driver.selectedDevice].tested = in.byte() & 1;
    }
    if (in.byte() & 1 || !SelectSavedDisplayDriver(settings)) ChooseDefaultGraphics(settings);

    GraphicsPageControls controls{};
    int currentDriver = -1;
    FillGraphicsControls(controls, settings);
    currentDriver = controls.driverSelection;
    while (in.size) {
        switch (in.byte() % 8) {
        case 0:  // a resolution button
            settings.graphics = SetGfxScreenMode(settings.graphics, in.byte() & 1);
            FillGraphicsControls(controls, settings);
            currentDriver = controls.driverSelection;
            break;
        case 1:  // a movie button
            if (in.byte() & 1)
                settings.graphics |= GFX_MOVIE_HIGH;
            else
                settings.graphics &= ~uint32_t(GFX_MOVIE_HIGH);
            FillGraphicsControls(controls, settings);
            currentDriver = controls.driverSelection;
            break;
        case 2:  // a check box
            switch (in.byte() % 5) {
            case 0: controls.noWorldFog.checked ^= true; break;
            case 1: controls.noWorldColorAnim.checked ^= true; break;
            case 2: controls.noWorldTextureAnim.checked ^= true; break;
            case 3: if (controls.noFieldBilinear.enabled) controls.noFieldBilinear.checked ^= true; break;
            case 4: if (controls.highResFont.enabled) controls.highResFont.checked ^= true; break;
            }
            ReadGraphicsControls(controls, settings);
            CheckShownIsSaved(controls, settings);
            break;
        case 3:  // the renderer list
            if (controls.rendererItemCount) controls.rendererSelection = in.byte() % controls.rendererItemCount;
            ReadGraphicsControls(controls, settings);
            CheckShownIsSaved(controls, settings);
            IsUntestedDriverChosen(settings);
            break;
        case 4:  // the driver list
            if (int listed = ListedGraphicsDrivers(settings)) {
                int chosen = in.byte() % listed;
                controls.driverSelection = chosen;
                if (ChangeGraphicsDriver(controls, settings, currentDriver, chosen)) {
                    ReadGraphicsControls(controls, settings);
                    CheckShownIsSaved(controls, settings);
                }
            }
            break;
        case 5:  // leaving and coming back
            ReadGraphicsControls(controls, settings);
            CheckShownIsSaved(controls, settings);
            FillGraphicsControls(controls, settings);
            currentDriver = controls.driverSelection;
            break;
        default:
            break;
        }
        for (const char* mark : controls.marks) Check(mark != nullptr);
    }
    return 0;
}
