/*
 * Holds the decisions of the graphics page as plain functions on GraphicsPageControls and the
 * settings, with no window calls. FillGraphicsControls derives the controls from the packed
 * graphics value, ReadGraphicsControls packs them again, and ChangeGraphicsDriver adapts the
 * controls to another driver without writing to the settings, so a read has to follow it. The
 * shared helpers keep dependent options in step with the renderer and the screen mode.
 */
#include "config/graphics/graphics_page_rules.h"

#include <cstring>

const char UntestedDriverWarning[] =
    "The display driver has not passed the required tests and may cause problems when the game is "
    "run. It may be best to run the game in Software Rendering Mode.";

namespace {

// The controls keep pointers to these texts, not copies, so they need static storage.
const char MARK_PRESENT[] = "Jest";
const char MARK_MISSING[] = "Błąd";
const char MARK_UNTESTED[] = "----";

const DeviceEntry* SelectedDevice(const DisplayDriverEntry& driver) {
    int d = driver.selectedDevice;
    // Checked against the array size, not deviceCount: in a zeroed record this gives the zeroed
    // entry 0, which counts as neither tested nor passed.
    if (d < 0 || d >= MAX_DISPLAY_DEVICES) return nullptr;
    return &driver.devices[d];
}

bool IsTested(const DisplayDriverEntry* driver) {
    const DeviceEntry* device = driver ? SelectedDevice(*driver) : nullptr;
    return device && device->tested;
}

bool HasRenderer(const DisplayDriverEntry* driver, int renderer) {
    // The range test is needed because callers pass a remembered list selection, which is -1 when
    // nothing was selected.
    return driver && renderer >= 0 && renderer < DISPLAY_RENDERERS && driver->rendererAvailable[renderer];
}

// The mode is not range-checked; callers must pass 0 or 1.
bool HasMode(const DisplayDriverEntry* driver, int mode) {
    return driver && driver->modeAvailable[mode];
}

void ListRenderers(GraphicsPageControls& controls, const DisplayDriverEntry* driver) {
    controls.rendererItemCount = 0;
    // Ascending order puts the software renderer at position 0 and hardware at 1 when a driver has
    // both, which is what lets a position stand for a renderer number.
    for (int n = 0; n < DISPLAY_RENDERERS; n++)
        if (HasRenderer(driver, n)) controls.rendererItems[controls.rendererItemCount++] = n;
}

// The list position of a renderer number: positions and numbers coincide.
void SelectRendererPosition(GraphicsPageControls& controls, int position) {
    // With two items listed, renderer 1 selects position 1, while renderer 3 gives -1, no
    // selection.
    controls.rendererSelection = position >= 0 && position < controls.rendererItemCount ? position : -1;
}

// The movie and font options exist only at full screen.
void ApplyFullScreenOptions(GraphicsPageControls& controls, int mode, uint32_t* graphics) {
    if (mode == 0) {
        controls.movieHigh.enabled = false;
        controls.highResFont.enabled = false;
        // Only a caller that passes the graphics value has its font bit cleared; the box's check
        // mark is left to the caller.
        if (graphics) *graphics &= ~uint32_t(GFX_HIGH_RES_FONT);
    } else {
        controls.movieHigh.enabled = true;
        controls.highResFont.enabled = true;
    }
}

// The bilinear option applies to hardware renderers only. ReadGraphicsControls calls this before
// it gathers the option bits, so choosing software also drops GFX_NO_FIELD_BILINEAR.
void SetBilinearRule(GraphicsPageControls& controls, int renderer) {
    if (renderer != 0) {
        controls.noFieldBilinear.enabled = true;
    } else {
        controls.noFieldBilinear.enabled = false;
        controls.noFieldBilinear.checked = false;
    }
}

}  // namespace

// Counts up to the first missing driver and at most 16, the reach of the driver index: with 20
// drivers found, 16 are listed.
int ListedGraphicsDrivers(SettingsRecord& settings) {
    int listed = 0;
    while (listed < GRAPHICS_DRIVER_CHOICES && DisplayDriverAt(settings, listed)) listed++;
    return listed;
}

void SetFeatureMarks(GraphicsPageControls& controls, const DisplayDriverEntry& driver) {
    const DeviceEntry* device = SelectedDevice(driver);
    uint32_t bits = device ? device->featureBits : 0;
    // Featurebits of 0x7F, for example, give seven present marks and a missing one for bit 7, the
    // paletted textures.
    for (int bit = 0; bit < FEATURE_COUNT; bit++)
        controls.marks[bit] = (bits >> bit) & 1 ? MARK_PRESENT : MARK_MISSING;
}

void ClearFeatureMarkTexts(GraphicsPageControls& controls) {
    for (int bit = 0; bit < FEATURE_COUNT; bit++) controls.marks[bit] = MARK_UNTESTED;
}

void FillGraphicsControls(GraphicsPageControls& controls, SettingsRecord& settings) {
    // A reference, so the clearing of the font bit below reaches the settings.
    uint32_t& graphics = settings.graphics;
    int driverIndex = int(GfxDriverIndex(graphics));
    const DisplayDriverEntry* driver = DisplayDriverAt(settings, driverIndex);
    controls.driverSelection = driver ? driverIndex : -1;

    int renderer = int(GfxRenderer(graphics));
    ListRenderers(controls, driver);
    SelectRendererPosition(controls, renderer);

    SetBilinearRule(controls, renderer);

    int mode = int(GfxScreenMode(graphics));
    controls.quarterScreen = {false, HasMode(driver, 0)};
    controls.fullScreen = {false, HasMode(driver, 1)};
    if (mode == 0) controls.quarterScreen.checked = true;
    if (mode == 1) controls.fullScreen.checked = true;

    // A stored choice other than 0 or 1 checks neither button and reads back
    // as the quarter screen: its options are those of the quarter screen.
    int optionsMode = mode == 1 ? 1 : 0;
    // Must come before the font box is set from its bit further down, or the box would show a font
    // choice that quarter screen does not allow.
    ApplyFullScreenOptions(controls, optionsMode, &graphics);
    controls.movieLow.enabled = true;

    controls.movieHigh.checked = false;
    controls.movieLow.checked = false;
    // At quarter screen the low button is checked even if the high bit is stored. The bit itself
    // stays until the next ReadGraphicsControls, which then leaves it out.
    if ((graphics & GFX_MOVIE_HIGH) && optionsMode != 0)
        controls.movieHigh.checked = true;
    else
        controls.movieLow.checked = true;

    // The three world-map options are always open to the user.
    controls.noWorldFog.enabled = controls.noWorldColorAnim.enabled = controls.noWorldTextureAnim.enabled = true;
    controls.highResFont.checked = graphics & GFX_HIGH_RES_FONT;
    controls.noWorldFog.checked = graphics & GFX_NO_WORLD_FOG;
    controls.noWorldColorAnim.checked = graphics & GFX_NO_WORLD_COLOR_ANIM;
    controls.noWorldTextureAnim.checked = graphics & GFX_NO_WORLD_TEXTURE_ANIM;
    controls.noFieldBilinear.checked = graphics & GFX_NO_FIELD_BILINEAR;

    // Marks show results only after a live test of the selected device; before that, bits already
    // set from the caps stay hidden behind dashes.
    if (IsTested(driver))
        SetFeatureMarks(controls, *driver);
    else
        ClearFeatureMarkTexts(controls);
}

void ReadGraphicsControls(GraphicsPageControls& controls, SettingsRecord& settings) {
    // Built from zero, so a bit that no control here stands for does not survive a read.
    uint32_t graphics = 0;

    // A selection that names no listed driver reads as the first one.
    int driverIndex = controls.driverSelection;
    if (driverIndex < 0 || driverIndex >= ListedGraphicsDrivers(settings)) driverIndex = 0;
    graphics = SetGfxDriverIndex(graphics, driverIndex);
    // With an empty driver list the index is 0 but no driver is found, and the saved GUID stays as
    // it was.
    if (const DisplayDriverEntry* driver = DisplayDriverAt(settings, driverIndex)) settings.graphicsGuid = driver->guid;

    // Without a selection the software renderer, which is always listed.
    int renderer = 0;
    if (controls.rendererSelection >= 0 && controls.rendererSelection < controls.rendererItemCount)
        renderer = controls.rendererSelection & 0xF;
    graphics = SetGfxRenderer(graphics, renderer);
    SetBilinearRule(controls, renderer);

    // With neither button checked the mode stays 0, the quarter screen.
    int mode = 0;
    if (controls.quarterScreen.checked)
        mode = 0;
    else if (controls.fullScreen.checked)
        mode = 1;
    graphics = SetGfxScreenMode(graphics, mode);

    controls.movieHigh.enabled = mode != 0;

    // Low wins if both buttons are checked, and with neither checked the result is low as well.
    bool movieHigh = !controls.movieLow.checked && controls.movieHigh.checked;
    if (movieHigh && mode != 0) graphics |= GFX_MOVIE_HIGH;

    if (controls.highResFont.checked) graphics |= GFX_HIGH_RES_FONT;
    if (controls.noWorldFog.checked) graphics |= GFX_NO_WORLD_FOG;
    if (controls.noWorldColorAnim.checked) graphics |= GFX_NO_WORLD_COLOR_ANIM;
    if (controls.noWorldTextureAnim.checked) graphics |= GFX_NO_WORLD_TEXTURE_ANIM;
    if (controls.noFieldBilinear.checked) graphics |= GFX_NO_FIELD_BILINEAR;
    settings.graphics = graphics;
}

// Moves the page to another driver and keeps as many of the user's choices as that driver allows.
// On false neither the controls nor currentDriver have been touched.
bool ChangeGraphicsDriver(GraphicsPageControls& controls, SettingsRecord& settings,
                          int& currentDriver, int newDriver) {
    if (newDriver == currentDriver || newDriver < 0 || newDriver >= ListedGraphicsDrivers(settings)) return false;
    currentDriver = newDriver;
    controls.driverSelection = newDriver;
    int remembered = controls.rendererSelection;
    const DisplayDriverEntry* driver = DisplayDriverAt(settings, newDriver);

    ListRenderers(controls, driver);
    int renderer = remembered;
    if (!HasRenderer(driver, remembered)) {
        // Searches from the highest number down, so hardware is preferred to software. A
        // remembered 1 on a driver with software only becomes 0; a remembered -1 becomes the
        // highest renderer on offer.
        for (int n = DISPLAY_RENDERERS - 1; n >= 0; n--) {
            if (HasRenderer(driver, n)) {
                renderer = n;
                break;
            }
        }
    }
    SelectRendererPosition(controls, renderer);

    PageButton* buttons[DISPLAY_MODES] = {&controls.quarterScreen, &controls.fullScreen};
    for (int mode = 0; mode < DISPLAY_MODES; mode++) {
        // A checked resolution that the new driver lacks passes its check to the first one it has.
        // With full screen checked and only mode 0 available, the second pass unchecks full screen
        // and checks quarter screen. If the driver has neither, both end up unchecked and
        // disabled.
        if (!HasMode(driver, mode) && buttons[mode]->checked) {
            buttons[mode]->checked = false;
            for (int other = 0; other < DISPLAY_MODES; other++) {
                if (HasMode(driver, other)) {
                    buttons[other]->checked = true;
                    break;
                }
            }
        }
        buttons[mode]->enabled = HasMode(driver, mode);
    }
    // The movie and font options follow the resolution the new driver left
    // checked, as on a fill; the font cannot stay on at quarter screen.
    int mode = controls.quarterScreen.checked ? 0 : controls.fullScreen.checked ? 1 : 0;
    // Null because the settings are not written here; the caller's next read stores the outcome.
    ApplyFullScreenOptions(controls, mode, nullptr);
    if (mode == 0) controls.highResFont.checked = false;

    if (IsTested(driver))
        SetFeatureMarks(controls, *driver);
    else
        ClearFeatureMarkTexts(controls);
    return true;
}

// Goes by passed, the result of the caps check, and not by tested. The software renderer or a
// missing driver gives no warning, while a driver without a valid selected device does.
bool IsUntestedDriverChosen(SettingsRecord& settings) {
    uint32_t graphics = settings.graphics;
    if (GfxRenderer(graphics) != RENDERER_HARDWARE) return false;
    const DisplayDriverEntry* driver = DisplayDriverAt(settings, int(GfxDriverIndex(graphics)));
    if (!driver) return false;
    const DeviceEntry* device = SelectedDevice(*driver);
    return !device || !device->passed;
}
