/*
 * Runs the graphics page as a thin layer between the dialog's controls and the settings.
 * LoadControls copies the controls into a GraphicsPageControls, the functions of
 * graphics_page_rules.h work on that copy, and StoreControls writes it back. FillGraphicsPage goes
 * from the settings to the controls and ReadGraphicsPage the other way. pageSettings stays null
 * until WM_INITDIALOG sets it, and notifications and commands that come earlier are ignored.
 */
#include "config/graphics/graphics_page.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstring>

#include "config/graphics/display_drivers.h"
#include "config/graphics/graphics_page_rules.h"
#include "config/resources/resource.h"
#include "config/shell/settings_record.h"
#include "config/shell/vlmconfig.h"
#include "config/shell/wide_text.h"

namespace {

enum {
    IDC_DRIVER_GROUP = 1022,
    IDC_DRIVER_LIST = 1026,
    IDC_RENDERER_GROUP = 1031,
    IDC_RENDERER_LIST = 1027,
    IDC_RESOLUTION_GROUP = 1033,
    IDC_QUARTER_SCREEN = 1035,
    IDC_FULL_SCREEN = 1036,
    IDC_FEATURES_GROUP = 1044,
    IDC_FIRST_FEATURE_LABEL = 1046,  // labels 1046, 1048, ... 1060
    IDC_FIRST_FEATURE_MARK = 1047,   // marks 1047, 1049, ... 1061
    IDC_MOVIE_GROUP = 1034,
    IDC_MOVIE_HIGH = 1037,
    IDC_MOVIE_LOW = 1038,
    IDC_OPTIONS_GROUP = 1114,
    IDC_NO_WORLD_FOG = 1102,
    IDC_NO_WORLD_COLOR_ANIM = 1103,
    IDC_NO_WORLD_TEXTURE_ANIM = 1104,
    IDC_NO_FIELD_BILINEAR = 1105,
    IDC_HIGH_RES_FONT = 1106,
};

struct ControlText {
    int id;
    const char* text;
};

// The Polish texts that replace the template's placeholders.
const ControlText PAGE_TEXTS[] = {
    {IDC_DRIVER_GROUP, "Ekran"},
    {IDC_RENDERER_GROUP, "Renderer"},
    {IDC_RESOLUTION_GROUP, "Rozdzielczość ekranu"},
    {IDC_QUARTER_SCREEN, "640 x 480 16bpp (Ćwierć ekranu)"},
    {IDC_FULL_SCREEN, "640 x 480 16bpp (Pełny Ekran)"},
    {IDC_FEATURES_GROUP, "Wymagane właściwości 3D"},
    {1046, "Tekstury trójkątów"},
    {1048, "Trójkąty Flat-shaded"},
    {1050, "Trójkąty Gouraud-shaded"},
    {1052, "Tryb Blend 1 źródła"},
    {1054, "Tryb Blend 1 celu"},
    {1056, "Źródło Alfa"},
    {1058, "Źród. odwrotne celu Alfa"},
    {1060, "Obsługa palet 8 bit"},
    {IDC_MOVIE_GROUP, "Rodzielczość filmów"},
    {IDC_MOVIE_HIGH, "Wysoka"},
    {IDC_MOVIE_LOW, "Niska"},
    {IDC_OPTIONS_GROUP, "Opcje wydajności"},
    {IDC_NO_WORLD_COLOR_ANIM, "Brak anim. kolorów mapy świata"},
    {IDC_NO_WORLD_TEXTURE_ANIM, "Brak anim. tekstur mapy świata"},
    {IDC_NO_WORLD_FOG, "Brak mgły na mapie"},
    {IDC_NO_FIELD_BILINEAR, "Brak bilinearnego filtrowania (tylko sprzętowo)"},
    {IDC_HIGH_RES_FONT, "Wysoka rozdzielczość czcionki (wymaga 8MB VRAM)"},
};

// Ties a button's id to its member in GraphicsPageControls, so that LoadControls and StoreControls
// can handle all buttons in one loop. A button left out of the table is neither read nor written.
struct ButtonControl {
    int id;
    PageButton GraphicsPageControls::*button;
};

const ButtonControl PAGE_BUTTONS[] = {
    {IDC_QUARTER_SCREEN, &GraphicsPageControls::quarterScreen},
    {IDC_FULL_SCREEN, &GraphicsPageControls::fullScreen},
    {IDC_MOVIE_HIGH, &GraphicsPageControls::movieHigh},
    {IDC_MOVIE_LOW, &GraphicsPageControls::movieLow},
    {IDC_NO_WORLD_FOG, &GraphicsPageControls::noWorldFog},
    {IDC_NO_WORLD_COLOR_ANIM, &GraphicsPageControls::noWorldColorAnim},
    {IDC_NO_WORLD_TEXTURE_ANIM, &GraphicsPageControls::noWorldTextureAnim},
    {IDC_NO_FIELD_BILINEAR, &GraphicsPageControls::noFieldBilinear},
    {IDC_HIGH_RES_FONT, &GraphicsPageControls::highResFont},
};

PROPSHEETPAGEW pageDescription;
SettingsRecord* pageSettings;
int currentDriver;  // the driver last shown or chosen in the driver list

LRESULT ItemMessage(HWND page, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendDlgItemMessageW(page, id, message, wParam, lParam);
}

// Adds a UTF-8 text to a list.
LRESULT AddItem(HWND page, int id, const char* text) {
    std::wstring wide = Widen(text);
    // The send returns only after the list has handled the text, so the local string lives long
    // enough.
    return ItemMessage(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

// The controls as they stand; the mark texts are not read back.
GraphicsPageControls LoadControls(HWND page) {
    GraphicsPageControls controls;
    // Zeroing leaves the mark pointers null, which WriteMarks takes as "leave this mark alone".
    std::memset(&controls, 0, sizeof controls);
    // Without a selection CB_GETCURSEL returns CB_ERR, which is -1; the rules treat a negative
    // selection as none.
    controls.driverSelection = int(ItemMessage(page, IDC_DRIVER_LIST, CB_GETCURSEL));
    LRESULT count = ItemMessage(page, IDC_RENDERER_LIST, CB_GETCOUNT);
    // The item data holds the renderer numbers that FillRendererList attached to the items.
    for (int i = 0; i < count && i < DISPLAY_RENDERERS; i++)
        controls.rendererItems[controls.rendererItemCount++] =
            int(ItemMessage(page, IDC_RENDERER_LIST, CB_GETITEMDATA, i));
    controls.rendererSelection = int(ItemMessage(page, IDC_RENDERER_LIST, CB_GETCURSEL));
    for (const ButtonControl& b : PAGE_BUTTONS) {
        PageButton& button = controls.*b.button;
        button.checked = IsDlgButtonChecked(page, b.id) == BST_CHECKED;
        button.enabled = IsWindowEnabled(GetDlgItem(page, b.id)) != FALSE;
    }
    return controls;
}

void FillRendererList(HWND page, const GraphicsPageControls& controls) {
    ItemMessage(page, IDC_RENDERER_LIST, CB_RESETCONTENT);
    for (int i = 0; i < controls.rendererItemCount; i++) {
        int renderer = controls.rendererItems[i];
        LRESULT position = AddItem(page, IDC_RENDERER_LIST, RendererNames[renderer]);
        // A negative position means the insert failed, so there is no item to carry the renderer
        // number.
        if (position >= 0) ItemMessage(page, IDC_RENDERER_LIST, CB_SETITEMDATA, position, renderer);
    }
}

// Null entries are skipped and keep their text on screen. Mark ids are two apart: bit 0 goes to
// 1047, bit 7 to 1047 + 14 = 1061.
void WriteMarks(HWND page, const GraphicsPageControls& controls) {
    for (int bit = 0; bit < FEATURE_COUNT; bit++)
        if (controls.marks[bit]) SetDlgItemUtf8(page, IDC_FIRST_FEATURE_MARK + 2 * bit, controls.marks[bit]);
}

void StoreControls(HWND page, const GraphicsPageControls& controls, bool rendererListChanged) {
    // Refilled before the selection is set, because CB_RESETCONTENT drops the selection along with
    // the items. A rendererSelection of -1 then leaves nothing selected.
    if (rendererListChanged) FillRendererList(page, controls);
    ItemMessage(page, IDC_RENDERER_LIST, CB_SETCURSEL, controls.rendererSelection);
    for (const ButtonControl& b : PAGE_BUTTONS) {
        const PageButton& button = controls.*b.button;
        // Neither BM_SETCHECK nor CB_SETCURSEL sends a click or selection notification, so storing
        // does not lead back into the handlers.
        ItemMessage(page, b.id, BM_SETCHECK, button.checked ? BST_CHECKED : BST_UNCHECKED);
        EnableWindow(GetDlgItem(page, b.id), button.enabled);
    }
    WriteMarks(page, controls);
}

// The resolution and movie buttons write their own bits into the settings and refill the page, so
// that dependent controls follow. Other clicks, such as the option boxes, take the opposite way
// and are read from the controls.
void OnButtonClicked(HWND page, int id) {
    SettingsRecord& settings = *pageSettings;
    switch (id) {
    case IDC_QUARTER_SCREEN:
        settings.graphics = SetGfxScreenMode(settings.graphics, GFX_SCREEN_QUARTER);
        FillGraphicsPage(page);
        break;
    case IDC_FULL_SCREEN:
        settings.graphics = SetGfxScreenMode(settings.graphics, GFX_SCREEN_FULL);
        FillGraphicsPage(page);
        break;
    case IDC_MOVIE_HIGH:
        settings.graphics |= GFX_MOVIE_HIGH;
        FillGraphicsPage(page);
        break;
    case IDC_MOVIE_LOW:
        settings.graphics &= ~uint32_t(GFX_MOVIE_HIGH);
        FillGraphicsPage(page);
        break;
    default:
        ReadGraphicsPage(page);
        break;
    }
}

void OnDriverChanged(HWND page) {
    GraphicsPageControls controls = LoadControls(page);
    int selection = int(ItemMessage(page, IDC_DRIVER_LIST, CB_GETCURSEL));
    // The loaded controls still describe the old driver's renderers and buttons, which the rule
    // needs to carry the choices over. Picking the driver already shown returns false and ends
    // here, without a refill or a warning.
    if (!ChangeGraphicsDriver(controls, *pageSettings, currentDriver, selection)) return;
    StoreControls(page, controls, true);
    // The order matters: the read takes the new choices from the controls just stored, and the
    // warning judges the settings that the read has updated.
    ReadGraphicsPage(page);
    WarnUntestedDriver();
}

void OnInitDialog(HWND page, const PROPSHEETPAGEW* description) {
    // The lParam is the settings address that CreateGraphicsPage put into the page description. It
    // must be taken before FillGraphicsPage, which dereferences pageSettings.
    pageSettings = reinterpret_cast<SettingsRecord*>(description->lParam);
    for (const ControlText& t : PAGE_TEXTS) SetDlgItemUtf8(page, t.id, t.text);
    FillGraphicsPage(page);
    WarnUntestedDriver();
}

}  // namespace

void CreateGraphicsPage(HINSTANCE instance) {
    std::memset(&pageDescription, 0, sizeof pageDescription);
    // The size tells the common controls which fields exist; this one covers the first version of
    // the structure only.
    pageDescription.dwSize = PROPSHEETPAGEW_V1_SIZE;
    // Makes pszTitle the tab's text in place of the template's caption.
    pageDescription.dwFlags = PSP_USETITLE;
    pageDescription.hInstance = instance;
    pageDescription.pszTemplate = MAKEINTRESOURCEW(IDD_GRAPHICS);
    pageDescription.pfnDlgProc = GraphicsPageProc;
    pageDescription.pszTitle = L"Grafika";
    pageDescription.lParam = reinterpret_cast<LPARAM>(&settings);
    pageHandles[PAGE_GRAPHICS] = CreatePropertySheetPageW(&pageDescription);
}

// Returns 0 for every message; for PSN_KILLACTIVE that lets the page lose the activation.
INT_PTR CALLBACK GraphicsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(page, reinterpret_cast<const PROPSHEETPAGEW*>(lParam));
        break;
    case WM_NOTIFY:
        if (!pageSettings) break;
        switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
        case PSN_SETACTIVE:
            // Read first, since the fill rebuilds the controls from the settings and would drop a
            // choice not yet stored. The fill then shows the current state of the driver records,
            // such as tested devices and available modes.
            ReadGraphicsPage(page);
            FillGraphicsPage(page);
            break;
        case PSN_KILLACTIVE:
            ReadGraphicsPage(page);
            break;
        }
        break;
    case WM_COMMAND:
        if (!pageSettings) break;
        switch (HIWORD(wParam)) {
        case BN_CLICKED:
            OnButtonClicked(page, LOWORD(wParam));
            break;
        case CBN_SELCHANGE:
            if (LOWORD(wParam) == IDC_RENDERER_LIST) {
                // The warning looks at the settings, not at the list, so the new renderer has to
                // be stored first.
                ReadGraphicsPage(page);
                WarnUntestedDriver();
            } else if (LOWORD(wParam) == IDC_DRIVER_LIST) {
                OnDriverChanged(page);
            }
            break;
        }
        break;
    }
    return 0;
}

void FillGraphicsPage(HWND page) {
    SettingsRecord& settings = *pageSettings;
    GraphicsPageControls controls;
    std::memset(&controls, 0, sizeof controls);
    // Works on the settings too: at quarter screen it clears the stored font bit.
    FillGraphicsControls(controls, settings);

    ItemMessage(page, IDC_DRIVER_LIST, CB_RESETCONTENT);
    for (int i = 0; i < ListedGraphicsDrivers(settings); i++)
        AddItem(page, IDC_DRIVER_LIST, DisplayDriverAt(settings, i)->description);
    ItemMessage(page, IDC_DRIVER_LIST, CB_SETCURSEL, controls.driverSelection);
    // Keeps the comparison in ChangeGraphicsDriver true to what the list now shows; otherwise a
    // real change could be taken for a repeat.
    currentDriver = controls.driverSelection;

    StoreControls(page, controls, true);
}

void ReadGraphicsPage(HWND page) {
    GraphicsPageControls controls = LoadControls(page);
    ReadGraphicsControls(controls, *pageSettings);
    // Written back because reading also adjusts controls, such as the bilinear box under the
    // software renderer. The renderer items are unchanged, so the list is not refilled, and the
    // null marks keep their texts.
    StoreControls(page, controls, false);
}

void ShowFeatureMarks(HWND page, SettingsRecord& settings, int driverIndex) {
    const DisplayDriverEntry* driver = DisplayDriverAt(settings, driverIndex);
    if (!driver) return;
    GraphicsPageControls controls;
    std::memset(&controls, 0, sizeof controls);
    SetFeatureMarks(controls, *driver);
    // Only the marks are written; storing the whole zeroed copy would uncheck and disable the
    // buttons.
    WriteMarks(page, controls);
}

void ClearFeatureMarks(HWND page) {
    GraphicsPageControls controls;
    std::memset(&controls, 0, sizeof controls);
    ClearFeatureMarkTexts(controls);
    WriteMarks(page, controls);
}

void WarnUntestedDriver() {
    // Tolerates a call before the page was first shown, when there are no settings to judge.
    if (pageSettings && IsUntestedDriverChosen(*pageSettings)) ShowError(UntestedDriverWarning);
}
