// The graphics page's rules over a plain picture of its controls: which
// renderers are listed, which buttons are enabled and checked, the feature
// marks, and the Graphics value read back from the controls. Free of
// windows.h; graphics_page.cpp moves the picture to and from the dialog.
#pragma once

#include "config/graphics/display_rules.h"

struct PageButton {
    bool checked;
    bool enabled;
};

struct GraphicsPageControls {
    int driverSelection;              // position in the driver list, -1 for none
    int rendererItems[DISPLAY_RENDERERS];  // renderer number of each list position
    int rendererItemCount;
    int rendererSelection;            // position in the renderer list, -1 for none
    PageButton quarterScreen;         // 1035
    PageButton fullScreen;            // 1036
    PageButton movieHigh;             // 1037
    PageButton movieLow;              // 1038
    PageButton noWorldFog;            // 1102, bit 1
    PageButton noWorldColorAnim;      // 1103, bit 2
    PageButton noWorldTextureAnim;    // 1104, bit 3
    PageButton noFieldBilinear;       // 1105, bit 4
    PageButton highResFont;           // 1106, bit 5
    const char* marks[FEATURE_COUNT]; // texts of the mark fields 1047 ... 1061
};

// Number of drivers in the page's driver list: only the first 16, which
// the 4-bit driver index of Graphics can name.
int ListedGraphicsDrivers(SettingsRecord& settings);

// Sets every control from Graphics (the page's fill); clears the font bit
// of Graphics when the quarter screen is chosen.
void FillGraphicsControls(GraphicsPageControls& controls, SettingsRecord& settings);

// Rebuilds Graphics and GraphicsGUID from the controls (the page's read),
// with the enable rules that the read applies.
void ReadGraphicsControls(GraphicsPageControls& controls, SettingsRecord& settings);

// A new selection in the driver list: the renderer list, the resolution
// buttons and the marks of the new driver. The caller then reads the page.
// False when the selection is the current driver or not a listed one
// (nothing changes).
bool ChangeGraphicsDriver(GraphicsPageControls& controls, SettingsRecord& settings,
                          int& currentDriver, int newDriver);

// The eight mark texts of the driver's selected device: "Jest"/"Błąd" per
// feature bit once live-tested, "----" before.
void SetFeatureMarks(GraphicsPageControls& controls, const DisplayDriverEntry& driver);
void ClearFeatureMarkTexts(GraphicsPageControls& controls);

// True when the hardware renderer is chosen on a driver whose selected
// device has not passed the required-features check.
bool IsUntestedDriverChosen(SettingsRecord& settings);

extern const char UntestedDriverWarning[];
