/*
 * Checks the rules that turn driver and device capabilities into a renderer choice and a packed
 * graphics value, over lists built in memory by DriverFixture. CheckRequiredFeatures reduces a
 * device's triangle caps to feature bits; ApplyRendererRules uses the result to fill in the passed
 * flags, the available renderers and the selected device of a driver. ChooseDefaultGraphics builds
 * on those fields and on the global systemInfo.cpuMhz, so the tests run ApplyRendererRules before
 * it. SelectSavedDisplayDriver goes the other way, from a stored GUID back to a driver index. The
 * last test covers who owns the display strings.
 */
#include <gtest/gtest.h>

#include "config/graphics/display_rules.h"
#include "config/shell/system_info.h"
#include "tests/native/graphics/driver_fixture.h"

// The default graphics read the measured clock.
SystemInfo systemInfo;

namespace {

// --- CheckRequiredFeatures -------------------------------------------------

struct FeatureCase {
    const char* name;
    uint32_t textureCaps, shadeCaps, srcBlendCaps, destBlendCaps;
    uint32_t featureBitsBefore;
    uint32_t featureBitsAfter;
    bool passes;
};

// The rows that lack a single feature give the bit order: 0x7E misses bit 0 (textures not limited
// to squares), then come flat shading, Gouraud shading, source one, destination one, source alpha
// and destination inverse source alpha at bit 6. Texture cap 0x20 works in reverse, as its
// presence clears bit 0. Bits are added to what was there, so 0x81 stays 0x81 even on a device
// that offers nothing.
const FeatureCase FEATURE_CASES[] = {
    {"all seven", 0, 0x0A, 0x12, 0x22, 0, 0x7F, true},
    {"all seven, more caps", 0x1F, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0x7F, true},
    {"square textures only", 0x20, 0x0A, 0x12, 0x22, 0, 0x7E, false},
    {"square only, whatever else", 0xFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0x7E, false},
    {"no flat shading", 0, 0x08, 0x12, 0x22, 0, 0x7D, false},
    {"no Gouraud shading", 0, 0x02, 0x12, 0x22, 0, 0x7B, false},
    {"no source blend one", 0, 0x0A, 0x10, 0x22, 0, 0x77, false},
    {"no destination blend one", 0, 0x0A, 0x12, 0x20, 0, 0x6F, false},
    {"no source alpha", 0, 0x0A, 0x02, 0x22, 0, 0x5F, false},
    {"no destination inverse source alpha", 0, 0x0A, 0x12, 0x02, 0, 0x3F, false},
    {"mono shading caps do not count", 0, 0x01 | 0x04, 0x12, 0x22, 0, 0x79, false},
    {"nothing", 0x20, 0, 0, 0, 0, 0x00, false},
    {"set bits stay set", 0x20, 0, 0, 0, 0x81, 0x81, false},
    {"paletted textures play no part", 0, 0x0A, 0x12, 0x22, 0x80, 0xFF, true},
};

TEST(CheckRequiredFeatures, SetsOneBitPerFeatureAndPassesOnlyWithAllSeven) {
    for (const FeatureCase& c : FEATURE_CASES) {
        SCOPED_TRACE(c.name);
        DeviceEntry device{};
        device.featureBits = c.featureBitsBefore;
        PrimitiveCaps& caps = device.hardwareDescription.dpcTriCaps;
        caps.dwTextureCaps = c.textureCaps;
        caps.dwShadeCaps = c.shadeCaps;
        caps.dwSrcBlendCaps = c.srcBlendCaps;
        caps.dwDestBlendCaps = c.destBlendCaps;
        // Line caps and the emulation description are not looked at.
        device.hardwareDescription.dpcLineCaps = FullTriangleCaps();
        // Full caps in both places would turn the failing rows into passes if the check read
        // either of them.
        device.emulationDescription.dpcTriCaps = FullTriangleCaps();
        EXPECT_EQ(c.passes, CheckRequiredFeatures(device));
        EXPECT_EQ(c.featureBitsAfter, device.featureBits);
    }
}

// --- Renderer rules ---------------------------------------------------------

struct RendererCase {
    const char* name;
    std::vector<DeviceKind> devices;
    int selectedDevice;
    bool hardwareRenderer;
    std::vector<int> passed;
    std::vector<bool> checked;  // the device's caps were looked at
};

// Having hardware is enough for the hardware renderer; passing the check decides which device is
// selected. The visit stops at the first pass, otherwise the last hardware device stays selected:
// with failing hardware at 0 and 2 and emulation at 1 and 3, the answer is 2.
const RendererCase RENDERER_CASES[] = {
    {"no Direct3D device", {}, 0, false, {}, {}},
    {"only emulation devices", {EMULATION, EMULATION}, 0, false, {0, 0}, {false, false}},
    {"Wine: emulation, then a passing HAL", {EMULATION, HARDWARE_PASSES}, 1, true, {0, 1}, {false, true}},
    {"two hardware, only the second passes", {HARDWARE_FAILS, HARDWARE_PASSES}, 1, true, {0, 1}, {true, true}},
    {"two hardware, neither passes: the last", {HARDWARE_FAILS, HARDWARE_FAILS}, 1, true, {0, 0}, {true, true}},
    {"the first passing one stops the visit", {HARDWARE_PASSES, HARDWARE_PASSES}, 0, true, {1, 0}, {true, false}},
    {"failing hardware after emulation", {HARDWARE_FAILS, EMULATION, HARDWARE_FAILS, EMULATION}, 2, true,
     {0, 0, 0, 0}, {true, false, true, false}},
};

TEST(RendererRules, SoftwareAlwaysHardwareOnTheFirstPassingDevice) {
    for (const RendererCase& c : RENDERER_CASES) {
        SCOPED_TRACE(c.name);
        DriverFixture f({{c.devices, true}});
        // Leftovers that the rule must overwrite.
        for (int d = 0; d < f.driver(0).deviceCount; d++) f.driver(0).devices[d].passed = 1;

        ApplyRendererRules(f.settings);

        const DisplayDriverEntry& driver = f.driver(0);
        EXPECT_EQ(1, driver.rendererAvailable[0]);
        EXPECT_EQ(c.hardwareRenderer ? 1 : 0, driver.rendererAvailable[1]);
        EXPECT_EQ(0, driver.rendererAvailable[2]);
        EXPECT_EQ(0, driver.rendererAvailable[3]);
        EXPECT_EQ(c.selectedDevice, driver.selectedDevice);
        for (size_t d = 0; d < c.devices.size(); d++) {
            SCOPED_TRACE(d);
            // A device the visit never reached keeps its leftover flag.
            int expectedPassed = c.checked[d] || c.devices[d] == EMULATION ? c.passed[d] : 1;
            // In the row where the first passing device stops the visit, the table lists 0 for the
            // second device but 1 is expected here, because the leftover stands in for c.passed on
            // unvisited hardware.
            EXPECT_EQ(expectedPassed, driver.devices[d].passed);
            // Even the fixture's failing device gets 0x7E, so nonzero bits show that the check
            // ran, not that it succeeded.
            EXPECT_EQ(c.checked[d], driver.devices[d].featureBits != 0);
        }
    }
}

TEST(RendererRules, EveryDriverOfTheListIsVisited) {
    DriverFixture f({SoftwareOnlyDriver(), WineDriver(), {{HARDWARE_FAILS}, true}});
    ApplyRendererRules(f.settings);
    EXPECT_EQ(0, f.driver(0).rendererAvailable[1]);
    EXPECT_EQ(1, f.driver(1).rendererAvailable[1]);
    // This driver's one device fails the check and the renderer is still offered; the failure
    // shows up in the passed flag instead.
    EXPECT_EQ(1, f.driver(2).rendererAvailable[1]);
    for (int i = 0; i < 3; i++) EXPECT_EQ(1, f.driver(i).rendererAvailable[0]) << i;
    // Beyond the count nothing is touched.
    EXPECT_EQ(0, f.list->entries[3].rendererAvailable[0]);
}

// The position in these tables is the renderer number: slot 1 matches rendererAvailable[1] and the
// leading 1 of graphics values such as 0x10100001. Reordering them would change what a stored
// value means.
TEST(RendererRules, TableHoldsSoftwareThenHardwareThenTwoEmptySlots) {
    EXPECT_EQ(&SoftwareRendererRule, RendererRules[0]);
    EXPECT_EQ(&HardwareRendererRule, RendererRules[1]);
    EXPECT_EQ(nullptr, RendererRules[2]);
    EXPECT_EQ(nullptr, RendererRules[3]);
    EXPECT_STREQ("Renderer programowy", RendererNames[0]);
    EXPECT_STREQ("Akceleracja sprzętowa Direct3D", RendererNames[1]);
}

// --- SelectSavedDisplayDriver -------------------------------------------------

TEST(SelectSavedDisplayDriver, FindsTheDriverWithTheSavedGuid) {
    struct Case {
        const char* name;
        GUID saved;
        bool found;
        uint32_t graphicsAfter;
    };
    GUID unknown = DriverGuid(7);
    GUID allFF;
    std::memset(&allFF, 0xFF, sizeof allFF);
    // The driver index is the second hex digit of the value. Finding driver 2 turns 0x9B345678
    // into 0x92345678 and leaves the other digits alone; when no GUID matches, even the old index
    // B stays.
    const Case cases[] = {
        {"the third driver", DriverGuid(2), true, 0x92345678},
        {"the primary driver (zero GUID)", DriverGuid(0), true, 0x90345678},
        {"a removed card", unknown, false, 0x9B345678},
        {"nothing stored (16 x 0xFF)", allFF, false, 0x9B345678},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriverFixture f({WineDriver(), HardwareDriver(), HardwareDriver()});
        f.settings.graphics = 0x9B345678;
        f.settings.graphicsGuid = c.saved;
        EXPECT_EQ(c.found, SelectSavedDisplayDriver(f.settings));
        EXPECT_EQ(c.graphicsAfter, f.settings.graphics);
        // The stored GUID must survive a failed search too, so a missing driver does not erase the
        // saved choice.
        EXPECT_TRUE(GuidEqual(c.saved, f.settings.graphicsGuid));
    }
}

TEST(SelectSavedDisplayDriver, TheFirstOfTwoEqualGuidsWins) {
    DriverFixture f({WineDriver(), HardwareDriver(), HardwareDriver()});
    f.driver(2).guid = f.driver(1).guid;
    f.settings.graphicsGuid = f.driver(1).guid;
    EXPECT_TRUE(SelectSavedDisplayDriver(f.settings));
    EXPECT_EQ(1u, GfxDriverIndex(f.settings.graphics));
}

TEST(SelectSavedDisplayDriver, DriversBeyondTheFourBitIndexCannotBeChosen) {
    DriverFixture f(std::vector<DriverShape>(MAX_DISPLAY_DRIVERS, HardwareDriver()));
    // GUIDs are shifted by one so that no driver has the zero GUID: DriverGuid(16) belongs to
    // driver 15 and DriverGuid(17) to driver 16.
    for (int i = 0; i < MAX_DISPLAY_DRIVERS; i++) f.driver(i).guid = DriverGuid(i + 1);
    f.settings.graphics = 0;
    f.settings.graphicsGuid = DriverGuid(16);  // driver 15
    EXPECT_TRUE(SelectSavedDisplayDriver(f.settings));
    EXPECT_EQ(0x0F000000u, f.settings.graphics);
    f.settings.graphicsGuid = DriverGuid(17);  // driver 16
    // Driver 16 is in the list with a matching GUID, but 16 does not fit in four bits. The search
    // reports failure and the index keeps the 15 from the call before.
    EXPECT_FALSE(SelectSavedDisplayDriver(f.settings));
    EXPECT_EQ(0x0F000000u, f.settings.graphics);
}

// --- ChooseDefaultGraphics ---------------------------------------------------

struct DefaultCase {
    const char* name;
    std::vector<DriverShape> drivers;
    int cpuMhz;
    uint32_t graphicsBefore;
    uint32_t graphicsAfter;
    int guidOfDriver;  // -1: all zero (no driver)
};

// In 0x10100001 the digits from the top are renderer 1, driver 0 and screen mode 1, and bit 0 asks
// for high movies. The top twelve bits are rewritten and the low twenty kept, so 0xFFFFFFFF
// becomes 0x101FFFFF. Bit 0 is set for full-screen hardware above 250 MHz and is otherwise left
// alone, not cleared.
const DefaultCase DEFAULT_CASES[] = {
    {"Wine's one driver, fast processor", {WineDriver()}, 2400, 0, 0x10100001, 0},
    {"251 MHz, full-screen hardware: high movies", {HardwareDriver()}, 251, 0, 0x10100001, 0},
    {"250 MHz: bit 0 left as it was", {HardwareDriver()}, 250, 0, 0x10100000, 0},
    {"250 MHz keeps a set bit 0", {HardwareDriver()}, 250, 0x00000001, 0x10100001, 0},
    {"nothing stored: bits 0-19 stay set", {WineDriver()}, 100, 0xFFFFFFFF, 0x101FFFFF, 0},
    {"only software: driver 0, software, quarter", {SoftwareOnlyDriver()}, 2400, 0x00000022, 0x00000022, 0},
    {"software only clears the top bits", {SoftwareOnlyDriver()}, 2400, 0xFFFFFFFF, 0x000FFFFF, 0},
    {"hardware without 640x480x16: quarter, bit 0 as it was",
     {HardwareDriver(false)}, 2400, 0x00000000, 0x10000000, 0},
    {"hardware without 640x480x16 keeps a set bit 0", {HardwareDriver(false)}, 2400, 0x00000001, 0x10000001, 0},
    {"the first full-screen hardware driver", {SoftwareOnlyDriver(), HardwareDriver(), HardwareDriver()}, 300, 0,
     0x11100001, 1},
    {"a quarter-screen hardware driver is passed over",
     {HardwareDriver(false), HardwareDriver(true)}, 300, 0, 0x11100001, 1},
    {"the last quarter-screen hardware driver stays chosen",
     {HardwareDriver(false), SoftwareOnlyDriver(), HardwareDriver(false)}, 300, 0, 0x12000000, 2},
    {"no driver at all", {}, 300, 0xFFFFFFFF, 0x000FFFFF, -1},
};

TEST(ChooseDefaultGraphics, PicksTheFirstFullScreenHardwareDriver) {
    for (const DefaultCase& c : DEFAULT_CASES) {
        SCOPED_TRACE(c.name);
        DriverFixture f(c.drivers);
        // The choice reads the renderer flags, which the fixture leaves unset. Without this call
        // no driver would count as having hardware.
        ApplyRendererRules(f.settings);
        systemInfo.cpuMhz = c.cpuMhz;
        f.settings.graphics = c.graphicsBefore;
        // A filler that matches no fixture GUID shows that the field is really written, also with
        // zeros when the list is empty.
        std::memset(&f.settings.graphicsGuid, 0xAB, sizeof f.settings.graphicsGuid);

        ChooseDefaultGraphics(f.settings);

        EXPECT_EQ(c.graphicsAfter, f.settings.graphics) << std::hex << f.settings.graphics;
        GUID expected;
        std::memset(&expected, 0, sizeof expected);
        if (c.guidOfDriver >= 0) expected = f.driver(c.guidOfDriver).guid;
        EXPECT_TRUE(GuidEqual(expected, f.settings.graphicsGuid));
    }
}

TEST(ChooseDefaultGraphics, TheDefaultsAreFoundAgainBySelectSavedDisplayDriver) {
    DriverFixture f({SoftwareOnlyDriver(), HardwareDriver(false), HardwareDriver()});
    ApplyRendererRules(f.settings);
    ChooseDefaultGraphics(f.settings);
    uint32_t chosen = f.settings.graphics;
    f.settings.graphics = 0xF0F00000;
    EXPECT_TRUE(SelectSavedDisplayDriver(f.settings));
    // The search restores the index and nothing else, turning 0xF0F00000 into 0xF2F00000, so the
    // two values agree in that digit alone.
    EXPECT_EQ(GfxDriverIndex(chosen), GfxDriverIndex(f.settings.graphics));
    // Driver 0 has no hardware and driver 1 no full-screen mode, which leaves driver 2.
    EXPECT_EQ(2u, GfxDriverIndex(chosen));
}

// --- Own copies --------------------------------------------------------------

TEST(DisplayText, CopiesAreOwnAndReleasedWithTheEntry) {
    char text[] = "DirectDraw HAL";
    char* copy = CopyDisplayText(text);
    text[0] = 'X';
    EXPECT_STREQ("DirectDraw HAL", copy);
    // A null text still yields a string the caller owns; this one is released below through
    // driver.name.
    char* empty = CopyDisplayText(nullptr);
    EXPECT_STREQ("", empty);

    DisplayDriverEntry driver{};
    driver.description = copy;
    driver.name = empty;
    // The count tells the release how many device entries hold strings, so it has to match the two
    // filled in below.
    driver.deviceCount = 2;
    driver.devices[0].description = CopyDisplayText("RGB");
    driver.devices[0].name = CopyDisplayText("rgb");
    driver.devices[1].description = CopyDisplayText("HAL");
    driver.devices[1].name = CopyDisplayText("hal");
    FreeDisplayDriverEntry(driver);  // the sanitizer reports a leak or a double free
    EXPECT_EQ(nullptr, driver.description);
    EXPECT_EQ(0, driver.deviceCount);
    // The first call left a null description and a zero count, so a repeated call finds nothing to
    // release twice.
    FreeDisplayDriverEntry(driver);
}

}  // namespace
