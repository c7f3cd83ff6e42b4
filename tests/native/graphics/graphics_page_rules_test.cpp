/*
 * Checks the rules that translate between the packed graphics value and GraphicsPageControls, a
 * plain picture of the page's controls. FillGraphicsControls goes from value to controls and may
 * clear a bit of the value on the way; ReadGraphicsControls rebuilds the value and the GUID from
 * the controls and adjusts some controls as well. ChangeGraphicsDriver reworks the picture for
 * another driver, after which a read brings the value into line. The renderer rules have to run on
 * the driver list first, because the renderer items and the marks depend on their results. The
 * sequence tests matter most when the order of fills and reads changes.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/graphics/graphics_page_rules.h"
#include "tests/native/graphics/driver_fixture.h"

namespace {

const char JEST[] = "Jest";
const char BLAD[] = "Błąd";

// A page picture as Fill leaves it, for the read cases to start from.
GraphicsPageControls Filled(DriverFixture& f, uint32_t graphics) {
    // Fill may change this value, for example by dropping the font bit at quarter screen, so read
    // settings.graphics again afterwards instead of relying on the argument.
    f.settings.graphics = graphics;
    GraphicsPageControls controls{};
    FillGraphicsControls(controls, f.settings);
    return controls;
}

std::string Marks(const GraphicsPageControls& controls) {
    std::string s;
    for (const char* mark : controls.marks) {
        if (!s.empty()) s += ' ';
        // Marks are compared by content, not by pointer. Null is tested first because a
        // std::string cannot be built from it, and other texts such as "----" go through
        // unchanged.
        s += !mark ? "(null)" : std::string(mark) == JEST ? "J" : std::string(mark) == BLAD ? "B" : mark;
    }
    return s;
}

// Two drivers: Wine's (emulation + passing HAL, 640x480x16) and one with
// only a software device and no 640x480x16 mode.
struct TwoDrivers : DriverFixture {
    // The fixture describes bare devices, so the rules run here to give driver 0 both renderers
    // with device 1 selected, and driver 1 the software renderer with device 0.
    TwoDrivers() : DriverFixture({WineDriver(), SoftwareOnlyDriver(false)}) { ApplyRendererRules(settings); }
};

// --- Fill ---------------------------------------------------------------------

struct FillCase {
    const char* name;
    uint32_t graphics;
    // Differs from graphics where Fill clears bit 5, the font, because the screen is not full:
    // 0x1000003F becomes 0x1000001F. Bit 0 is kept although high movies are shown unchecked.
    uint32_t graphicsAfter;
    // A selection of -1 means that no item is selected.
    int driverSelection, rendererItemCount, rendererSelection;
    bool quarterOn, fullOn, quarterEnabled, fullEnabled;
    bool highOn, lowOn, highEnabled, fontOn, fontEnabled, bilinearOn, bilinearEnabled;
};

// Option states follow the value, not what the driver offers. With driver index 5 both resolution
// buttons are disabled, yet screen mode 1 still enables high movies and the font. Screen mode 15
// is treated like quarter screen for those two. The bilinear option is disabled for renderer 0
// alone, so the unknown renderer 15 leaves it enabled.
const FillCase FILL_CASES[] = {
    {"hardware, full screen, high movies, every option", 0x1010003F, 0x1010003F, 0, 2, 1,
     false, true, true, true, true, false, true, true, true, true, true},
    {"quarter screen clears the font bit and shows Niska", 0x1000003F, 0x1000001F, 0, 2, 1,
     true, false, true, true, false, true, false, false, false, true, true},
    {"full screen without bit 0 shows Niska", 0x10100000, 0x10100000, 0, 2, 1,
     false, true, true, true, false, true, true, false, true, false, true},
    {"software renderer disables 1105 (its check comes from bit 4)", 0x00100010, 0x00100010, 0, 2, 0,
     false, true, true, true, false, true, true, false, true, true, false},
    {"second driver: software only, no resolution", 0x01000000, 0x01000000, 1, 1, 0,
     true, false, false, false, false, true, false, false, false, false, false},
    {"unknown renderer and resolution: nothing selected or checked, quarter-screen options", 0xF0F00021,
     0xF0F00001, 0, 2, -1, false, false, true, true, false, true, false, false, false, false, true},
    {"driver index beyond the list", 0x05100000, 0x05100000, -1, 0, -1,
     false, true, false, false, false, true, true, false, true, false, false},
};

TEST(FillGraphicsControls, SetsEveryControlFromTheGraphicsValue) {
    for (const FillCase& c : FILL_CASES) {
        SCOPED_TRACE(c.name);
        TwoDrivers f;
        GraphicsPageControls controls = Filled(f, c.graphics);
        EXPECT_EQ(c.graphicsAfter, f.settings.graphics) << std::hex << f.settings.graphics;
        EXPECT_EQ(c.driverSelection, controls.driverSelection);
        EXPECT_EQ(c.rendererItemCount, controls.rendererItemCount);
        // Item numbers equal renderer numbers here because the available renderers start at 0
        // without a gap.
        for (int i = 0; i < controls.rendererItemCount; i++) EXPECT_EQ(i, controls.rendererItems[i]);
        EXPECT_EQ(c.rendererSelection, controls.rendererSelection);
        EXPECT_EQ(c.quarterOn, controls.quarterScreen.checked);
        EXPECT_EQ(c.fullOn, controls.fullScreen.checked);
        EXPECT_EQ(c.quarterEnabled, controls.quarterScreen.enabled);
        EXPECT_EQ(c.fullEnabled, controls.fullScreen.enabled);
        EXPECT_EQ(c.highOn, controls.movieHigh.checked);
        EXPECT_EQ(c.lowOn, controls.movieLow.checked);
        EXPECT_EQ(c.highEnabled, controls.movieHigh.enabled);
        EXPECT_TRUE(controls.movieLow.enabled);
        EXPECT_EQ(c.fontOn, controls.highResFont.checked);
        EXPECT_EQ(c.fontEnabled, controls.highResFont.enabled);
        EXPECT_EQ(c.bilinearOn, controls.noFieldBilinear.checked);
        EXPECT_EQ(c.bilinearEnabled, controls.noFieldBilinear.enabled);
        // The bool casts are needed: a bare 2 compared with true would be 2 against 1. These three
        // options follow their bits whatever the driver, renderer or resolution.
        EXPECT_EQ(bool(c.graphics & 2), controls.noWorldFog.checked);
        EXPECT_EQ(bool(c.graphics & 4), controls.noWorldColorAnim.checked);
        EXPECT_EQ(bool(c.graphics & 8), controls.noWorldTextureAnim.checked);
        EXPECT_TRUE(controls.noWorldFog.enabled && controls.noWorldColorAnim.enabled &&
                    controls.noWorldTextureAnim.enabled);
    }
}

TEST(FillGraphicsControls, MarksShowTheLiveTestedDeviceOnly) {
    TwoDrivers f;
    // The device has already passed the feature check, but the marks stay blank until its tested
    // flag is set.
    EXPECT_EQ("---- ---- ---- ---- ---- ---- ---- ----", Marks(Filled(f, 0x10100000)));

    f.driver(0).devices[1].tested = 1;
    // The first seven marks are the required features in bit order and the eighth is paletted
    // textures, which the feature check does not fill in.
    EXPECT_EQ("J J J J J J J B", Marks(Filled(f, 0x10100000)));
    f.driver(0).devices[1].featureBits |= FEATURE_PALETTED_TEXTURES;
    EXPECT_EQ("J J J J J J J J", Marks(Filled(f, 0x10100000)));

    // Only emulation devices: the check never ran, the live test did.
    f.driver(1).devices[0].tested = 1;
    // The renderer rules skip emulation devices, so the feature bits are still zero and each mark
    // reads as failed.
    EXPECT_EQ("B B B B B B B B", Marks(Filled(f, 0x01000000)));
    f.driver(1).devices[0].featureBits = FEATURE_PALETTED_TEXTURES;
    EXPECT_EQ("B B B B B B B J", Marks(Filled(f, 0x01000000)));
}

TEST(FillGraphicsControls, SquareOnlyTexturesReadBladInTheFirstRow) {
    DriverFixture f({{{HARDWARE_FAILS}, true}});
    ApplyRendererRules(f.settings);
    f.driver(0).devices[0].tested = 1;
    // The failing device has bits 0x7E: bit 0 is missing, which gives the first B, and the
    // paletted texture bit was not set, which gives the last.
    EXPECT_EQ("B J J J J J J B", Marks(Filled(f, 0x10100000)));
}

// --- Read ---------------------------------------------------------------------

struct ReadCase {
    const char* name;
    uint32_t filledFrom;                          // the page as Fill left it
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(GraphicsPageControls&);        // what the user did to it
    uint32_t graphics;                            // the value read back
    int guidOfDriver;
};

// The value is built from the controls alone, so bits without a control vanish: 0x101FFFFF comes
// back as 0x1010003F. Contradictory or empty button groups fall to the lower choice, meaning
// quarter screen, low movies, the software renderer or the first driver. High movies also need
// full screen, so checking quarter turns 0x10100001 into 0x10000000.
const ReadCase READ_CASES[] = {
    {"unchanged full screen, every option", 0x1010003F, [](GraphicsPageControls&) {}, 0x1010003F, 0},
    {"bits 6-19 are dropped", 0x101FFFFF, [](GraphicsPageControls&) {}, 0x1010003F, 0},
    {"quarter screen: no high movies",
     0x10100001, [](GraphicsPageControls& c) { c.quarterScreen.checked = true; c.fullScreen.checked = false; },
     0x10000000, 0},
    {"the first checked resolution counts",
     0x10100001, [](GraphicsPageControls& c) { c.quarterScreen.checked = true; }, 0x10000000, 0},
    {"no resolution checked reads as quarter",
     0x10100001, [](GraphicsPageControls& c) { c.fullScreen.checked = false; }, 0x10000000, 0},
    {"Niska checked beside Wysoka: low movies",
     0x10100001, [](GraphicsPageControls& c) { c.movieLow.checked = true; }, 0x10100000, 0},
    {"neither movie button: low movies",
     0x10100001, [](GraphicsPageControls& c) { c.movieHigh.checked = false; }, 0x10100000, 0},
    {"software renderer unchecks 1105: bit 4 is 0",
     0x10100010, [](GraphicsPageControls& c) { c.rendererSelection = 0; }, 0x00100000, 0},
    {"no renderer selected reads as software",
     0x10100010, [](GraphicsPageControls& c) { c.rendererSelection = -1; }, 0x00100000, 0},
    {"each performance option sets its own bit",
     0x10100000,
     [](GraphicsPageControls& c) {
         // Bits 1, 3 and 5 add up to 0x02 + 0x08 + 0x20 = 0x2A.
         c.noWorldFog.checked = true;
         c.noWorldTextureAnim.checked = true;
         c.highResFont.checked = true;
     },
     0x1010002A, 0},
    {"the second driver's index and GUID",
     0x01000000, [](GraphicsPageControls&) {}, 0x01000000, 1},
    {"no driver selected reads as the first",
     0x01000000, [](GraphicsPageControls& c) { c.driverSelection = -1; }, 0x00000000, 0},
};

TEST(ReadGraphicsControls, RebuildsTheWholeValueFromTheControls) {
    for (const ReadCase& c : READ_CASES) {
        SCOPED_TRACE(c.name);
        TwoDrivers f;
        GraphicsPageControls controls = Filled(f, c.filledFrom);
        c.change(controls);
        std::memset(&f.settings.graphicsGuid, 0xFF, sizeof f.settings.graphicsGuid);
        // With all bits set beforehand, anything the read took over from the old value instead of
        // the controls would show in the result.
        f.settings.graphics = 0xFFFFFFFF;

        ReadGraphicsControls(controls, f.settings);

        EXPECT_EQ(c.graphics, f.settings.graphics) << std::hex << f.settings.graphics;
        EXPECT_TRUE(GuidEqual(f.driver(c.guidOfDriver).guid, f.settings.graphicsGuid));
        // The read also updates the controls, so the enabled states must agree with the value it
        // has just produced.
        EXPECT_EQ(bool(f.settings.graphics & 0x00F00000), controls.movieHigh.enabled);
        EXPECT_EQ(GfxRenderer(f.settings.graphics) != 0, controls.noFieldBilinear.enabled);
        // Unlike Fill, which can show this option checked but disabled, a read with the software
        // renderer removes the check, and bit 4 is lost with it.
        if (GfxRenderer(f.settings.graphics) == 0) EXPECT_FALSE(controls.noFieldBilinear.checked);
    }
}

// --- Button sequences ------------------------------------------------------------

// The clicks of the page's resolution and movie buttons: set the field, fill.
void Click(DriverFixture& f, GraphicsPageControls& controls, uint32_t mode) {
    // A click changes the value and lets Fill redraw; the controls are not read back. Bits that
    // Fill hides without clearing therefore survive the click.
    f.settings.graphics = SetGfxScreenMode(f.settings.graphics, mode);
    FillGraphicsControls(controls, f.settings);
}

TEST(GraphicsPageSequence, QuarterThenFullScreenBringsWysokaBackButNotTheFont) {
    TwoDrivers f;
    GraphicsPageControls controls = Filled(f, 0x10100021);
    ASSERT_TRUE(controls.movieHigh.checked);
    ASSERT_TRUE(controls.highResFont.checked);

    // The value goes from 0x10100021 to 0x10000021, then Fill drops the font bit and leaves
    // 0x10000001. The next click gives 0x10100001, which is why high movies return and the font
    // does not.
    Click(f, controls, GFX_SCREEN_QUARTER);
    EXPECT_FALSE(controls.movieHigh.enabled);
    EXPECT_FALSE(controls.movieHigh.checked);
    EXPECT_TRUE(controls.movieLow.checked);
    EXPECT_FALSE(controls.highResFont.enabled);
    EXPECT_FALSE(controls.highResFont.checked);

    Click(f, controls, GFX_SCREEN_FULL);
    EXPECT_TRUE(controls.movieHigh.enabled);
    EXPECT_TRUE(controls.movieHigh.checked);  // bit 0 survived: no read in between
    EXPECT_TRUE(controls.highResFont.enabled);
    EXPECT_FALSE(controls.highResFont.checked);
    ReadGraphicsControls(controls, f.settings);
    EXPECT_EQ(0x10100001u, f.settings.graphics);
}

TEST(GraphicsPageSequence, QuarterScreenReadClearsBitsZeroAndFive) {
    TwoDrivers f;
    GraphicsPageControls controls = Filled(f, 0x10100021);
    Click(f, controls, GFX_SCREEN_QUARTER);
    // High movies are unchecked at quarter screen, so this read stores bit 0 as 0. That is the
    // difference from the sequence above, where the bit was still there for the return to full
    // screen.
    ReadGraphicsControls(controls, f.settings);
    EXPECT_EQ(0x10000000u, f.settings.graphics);
    // After a read at quarter screen, full screen brings Niska.
    Click(f, controls, GFX_SCREEN_FULL);
    EXPECT_TRUE(controls.movieLow.checked);
}

// --- Driver change -------------------------------------------------------------

TEST(ChangeGraphicsDriver, TheSameDriverChangesNothing) {
    TwoDrivers f;
    GraphicsPageControls controls = Filled(f, 0x10100000);
    // Seven items and a disabled full-screen button are states Fill would not give for this
    // driver, so they reveal any rebuilding.
    controls.rendererItemCount = 7;  // would be rebuilt by a change
    controls.fullScreen.enabled = false;
    int current = 0;
    EXPECT_FALSE(ChangeGraphicsDriver(controls, f.settings, current, 0));
    EXPECT_EQ(0, current);
    EXPECT_EQ(7, controls.rendererItemCount);
    EXPECT_FALSE(controls.fullScreen.enabled);
}

TEST(ChangeGraphicsDriver, ToADriverWithoutHardwareOrModes) {
    TwoDrivers f;
    // Makes the marks show results for driver 0, so the blank marks expected later prove that they
    // were redone for the new driver.
    f.driver(0).devices[1].tested = 1;
    GraphicsPageControls controls = Filled(f, 0x10100031);
    int current = 0;
    controls.driverSelection = 1;
    ASSERT_TRUE(ChangeGraphicsDriver(controls, f.settings, current, 1));
    EXPECT_EQ(1, current);
    EXPECT_EQ(1, controls.rendererItemCount);
    EXPECT_EQ(0, controls.rendererSelection);  // falls back to software
    EXPECT_FALSE(controls.quarterScreen.enabled);
    EXPECT_FALSE(controls.fullScreen.enabled);
    EXPECT_FALSE(controls.fullScreen.checked);  // no resolution to move to
    EXPECT_FALSE(controls.quarterScreen.checked);
    EXPECT_FALSE(controls.highResFont.checked);
    EXPECT_FALSE(controls.highResFont.enabled);
    EXPECT_EQ("---- ---- ---- ---- ---- ---- ---- ----", Marks(controls));

    ReadGraphicsControls(controls, f.settings);
    // Bits 0, 4 and 5 were set at the start and are all gone. With no resolution checked the read
    // takes quarter screen, which rules out high movies and the font, and the software renderer
    // rules out bit 4.
    EXPECT_EQ(0x01000000u, f.settings.graphics);
    EXPECT_TRUE(GuidEqual(f.driver(1).guid, f.settings.graphicsGuid));
}

TEST(ChangeGraphicsDriver, KeepsTheRendererAndMovesToTheAvailableResolution) {
    DriverFixture f({WineDriver(), {{HARDWARE_PASSES}, false}, {{EMULATION, HARDWARE_FAILS}, true}});
    // The fixture gives both modes the same flag, so a driver with a single resolution has to be
    // adjusted by hand: index 0 is quarter screen and index 1 full screen.
    f.driver(1).modeAvailable[0] = 1;  // only the quarter screen
    ApplyRendererRules(f.settings);
    f.driver(2).devices[1].tested = 1;
    GraphicsPageControls controls = Filled(f, 0x10100021);
    int current = 0;

    // The test does not set driverSelection here, yet the read below yields driver 1, so the
    // change itself stores the new index in the picture.
    ASSERT_TRUE(ChangeGraphicsDriver(controls, f.settings, current, 1));
    EXPECT_EQ(1, controls.rendererSelection);
    EXPECT_TRUE(controls.quarterScreen.checked);
    EXPECT_FALSE(controls.fullScreen.checked);
    EXPECT_TRUE(controls.quarterScreen.enabled);
    EXPECT_FALSE(controls.fullScreen.enabled);
    EXPECT_FALSE(controls.highResFont.checked);
    EXPECT_FALSE(controls.highResFont.enabled);
    EXPECT_FALSE(controls.movieHigh.enabled);
    ReadGraphicsControls(controls, f.settings);
    EXPECT_EQ(0x11000000u, f.settings.graphics);

    ASSERT_TRUE(ChangeGraphicsDriver(controls, f.settings, current, 2));
    EXPECT_EQ(1, controls.rendererSelection);
    // A resolution the new driver offers is kept, so full screen becoming available again does not
    // switch back to it.
    EXPECT_TRUE(controls.quarterScreen.checked);  // still offered
    EXPECT_TRUE(controls.fullScreen.enabled);
    EXPECT_EQ("B J J J J J J B", Marks(controls));
    ReadGraphicsControls(controls, f.settings);
    EXPECT_EQ(0x12000000u, f.settings.graphics);
    // The hardware renderer was carried over to a driver whose selected device failed the feature
    // check, which is the case the warning is for.
    EXPECT_TRUE(IsUntestedDriverChosen(f.settings));
}

TEST(ChangeGraphicsDriver, FromQuarterToAFullScreenOnlyDriverEnablesTheFullScreenOptions) {
    DriverFixture f({{{HARDWARE_PASSES}, false}, HardwareDriver()});
    f.driver(0).modeAvailable[0] = 1;
    f.driver(1).modeAvailable[0] = 0;  // only full screen
    ApplyRendererRules(f.settings);
    GraphicsPageControls controls = Filled(f, 0x10000000);
    int current = 0;
    ASSERT_TRUE(ChangeGraphicsDriver(controls, f.settings, current, 1));
    // Quarter screen is not offered by the new driver, so the check moves to full screen, and the
    // options that Fill had disabled for quarter screen must be enabled again.
    EXPECT_FALSE(controls.quarterScreen.checked);
    EXPECT_TRUE(controls.fullScreen.checked);
    EXPECT_TRUE(controls.highResFont.enabled);
    EXPECT_TRUE(controls.movieHigh.enabled);
    ReadGraphicsControls(controls, f.settings);
    EXPECT_EQ(0x11100000u, f.settings.graphics);
}

// --- The warning -----------------------------------------------------------------

TEST(ChangeGraphicsDriver, OnlyTheFirstSixteenDriversAreListedAndChosen) {
    // Driver 0 has only the software renderer; the drivers after it have
    // hardware. The 4-bit index cannot name the 17th driver: were it
    // listed, picking it would save driver 0 with the 17th's renderer.
    std::vector<DriverShape> shapes(MAX_DISPLAY_DRIVERS, HardwareDriver());
    shapes[0] = SoftwareOnlyDriver();
    DriverFixture f(shapes);
    ApplyRendererRules(f.settings);
    // Sixteen is the number of values a four-bit index can hold; the list itself is longer.
    EXPECT_EQ(16, ListedGraphicsDrivers(f.settings));
    GraphicsPageControls controls = Filled(f, 0x0F100000);
    EXPECT_EQ(15, controls.driverSelection);
    int current = 15;
    // 16 is the first driver past the listed ones and -1 stands for no selection. A refused change
    // must leave current at 15.
    for (int beyond : {16, 19, 20, -1}) {
        controls.driverSelection = beyond;
        EXPECT_FALSE(ChangeGraphicsDriver(controls, f.settings, current, beyond)) << beyond;
        EXPECT_EQ(15, current);
    }
    // The loop last stored -1 here, which a read would take as driver 0, so the selection is put
    // back before reading.
    controls.driverSelection = 15;
    controls.rendererSelection = 1;
    ReadGraphicsControls(controls, f.settings);
    EXPECT_EQ(0x1F100000u, f.settings.graphics);
    EXPECT_TRUE(GuidEqual(f.driver(15).guid, f.settings.graphicsGuid));

    // Below the limit of sixteen the driver count itself decides, down to an empty list.
    f.settings.driverCount = 3;
    EXPECT_EQ(3, ListedGraphicsDrivers(f.settings));
    f.settings.driverCount = 0;
    EXPECT_EQ(0, ListedGraphicsDrivers(f.settings));
}

TEST(IsUntestedDriverChosen, OnlyTheHardwareRendererOnAFailedDevice) {
    DriverFixture f({WineDriver(), {{HARDWARE_FAILS}, true}, SoftwareOnlyDriver()});
    ApplyRendererRules(f.settings);
    struct Case {
        uint32_t graphics;
        bool warns;
    };
    // A warning needs renderer digit 1, a driver index inside the list and no passed device.
    // 0x12100000 names the software-only driver, where no device can have passed, so it warns,
    // while 0x15100000 points past the three drivers and does not.
    const Case cases[] = {
        {0x10100000, false},  // passing HAL
        {0x11100000, true},   // failed device, hardware renderer
        {0x01100000, false},  // failed device, software renderer
        {0x21100000, false},  // renderer 2 is not the hardware renderer
        {0x12100000, true},   // no hardware device: nothing passed
        {0x15100000, false},  // no driver there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.graphics);
        f.settings.graphics = c.graphics;
        EXPECT_EQ(c.warns, IsUntestedDriverChosen(f.settings));
    }
    EXPECT_STREQ(
        "The display driver has not passed the required tests and may cause problems when the game is run. "
        "It may be best to run the game in Software Rendering Mode.",
        UntestedDriverWarning);
}

}  // namespace
