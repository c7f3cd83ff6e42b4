// Driver lists for the graphics rules, described in a line each.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "config/graphics/display_rules.h"

// Triangle caps of a device that offers all seven required features.
inline PrimitiveCaps FullTriangleCaps() {
    PrimitiveCaps caps;
    std::memset(&caps, 0, sizeof caps);
    caps.dwShadeCaps = 0x2 | 0x8;
    caps.dwSrcBlendCaps = 0x2 | 0x10;
    caps.dwDestBlendCaps = 0x2 | 0x20;
    return caps;
}

enum DeviceKind { EMULATION, HARDWARE_PASSES, HARDWARE_FAILS };

struct DriverShape {
    std::vector<DeviceKind> devices;
    bool fullScreenMode = true;  // 640 x 480 x 16 offered
};

inline GUID DriverGuid(int index) {
    GUID guid;
    std::memset(&guid, 0, sizeof guid);
    if (index > 0) {  // driver 0 is the primary driver, without a GUID
        guid.Data1 = 0xD0000000u + index;
        guid.Data4[7] = static_cast<uint8_t>(index);
    }
    return guid;
}

// A SettingsRecord over its own driver list.
struct DriverFixture {
    std::unique_ptr<DisplayDriverList> list{new DisplayDriverList()};
    SettingsRecord settings{};

    explicit DriverFixture(const std::vector<DriverShape>& shapes) {
        settings.drivers = list.get();
        settings.driverCount = static_cast<int>(shapes.size());
        list->count = settings.driverCount;
        for (size_t i = 0; i < shapes.size(); i++) {
            DisplayDriverEntry& driver = list->entries[i];
            driver.guid = DriverGuid(static_cast<int>(i));
            driver.modeAvailable[0] = driver.modeAvailable[1] = shapes[i].fullScreenMode;
            driver.deviceCount = static_cast<int>(shapes[i].devices.size());
            for (size_t d = 0; d < shapes[i].devices.size(); d++) {
                DeviceEntry& device = driver.devices[d];
                device.guid = DriverGuid(100 + static_cast<int>(d));
                if (shapes[i].devices[d] == EMULATION) continue;
                device.hardwareDescription.dwFlags = 0x7ff;
                device.hardwareDescription.dpcTriCaps = FullTriangleCaps();
                if (shapes[i].devices[d] == HARDWARE_FAILS)
                    device.hardwareDescription.dpcTriCaps.dwTextureCaps = 0x20;  // square textures only
            }
        }
    }

    DisplayDriverEntry& driver(int i) { return list->entries[i]; }
};

// Wine's one driver: the RGB emulation device, then a HAL device.
inline DriverShape WineDriver() { return {{EMULATION, HARDWARE_PASSES}, true}; }
inline DriverShape SoftwareOnlyDriver(bool fullScreen = true) { return {{EMULATION}, fullScreen}; }
inline DriverShape HardwareDriver(bool fullScreen = true) { return {{HARDWARE_PASSES}, fullScreen}; }
