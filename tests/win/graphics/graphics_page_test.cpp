// The "Grafika" page in a modeless property sheet, over driver lists that
// Wine's single display cannot give: the controls as the user sees them,
// and the Graphics value that they leave in the settings.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/graphics/graphics_page.h"
#include "config/graphics/graphics_page_rules.h"
#include "config/shell/system_info.h"
#include "config/shell/vlmconfig.h"
#include "tests/native/graphics/driver_fixture.h"
#include "tests/win/test_sheet.h"

// What the utility around the page provides.
SettingsRecord settings;
// CreateGraphicsPage leaves its page handle in this array, and Open picks it up there to build the
// sheet.
HPROPSHEETPAGE pageHandles[PAGE_COUNT];
SystemInfo systemInfo;

namespace {
// Open empties this list first, so the counts in a test include a warning raised while the page is
// being opened.
std::vector<std::string> errors;
}  // namespace

// Defined outside the unnamed namespace so that the page's code can link to it. The text is
// recorded, not shown, so no message box holds up the test.
void ShowError(const char* text) { errors.push_back(text); }

namespace {

// Wine's driver, a software-only card without 640x480x16, and a card whose
// one hardware device fails the required features.
const std::vector<DriverShape> THREE_DRIVERS = {WineDriver(), SoftwareOnlyDriver(false), {{HARDWARE_FAILS}, true}};


// Each test opens the page with a Graphics value, drives it by window messages as a user would,
// then compares the controls and the global settings. The checks read the value as follows: bits 0
// to 5 are the movie, map, filtering and font options, 0x00100000 is the full screen, the next hex
// digit up is the driver's index and the top digit the renderer's. So 0x12100000 is the hardware
// renderer on driver 2 at full screen.
class GraphicsPage : public testing::Test {
protected:
    HWND sheet = nullptr;
    HWND page = nullptr;
    std::unique_ptr<DriverFixture> fixture;

    // The settings must be complete before CreateGraphicsPage, as the page fills its controls from
    // them. Returns void because the ASSERT_ macros leave the function with a plain return.
    void Open(uint32_t graphics, const std::vector<DriverShape>& shapes = THREE_DRIVERS,
              std::function<void(DriverFixture&)> prepare = nullptr) {
        // InitCommonControls returns nothing, so the comma gives the static its value. The static
        // makes the call run once for the whole test program.
        static bool commonControls = (InitCommonControls(), true);
        (void)commonControls;
        errors.clear();
        fixture.reset(new DriverFixture(shapes));
        ApplyRendererRules(fixture->settings);
        // Runs after the renderer rules, so what a test changes here is not overwritten by them.
        // The graphics argument is stored afterwards and wins over both.
        if (prepare) prepare(*fixture);
        fixture->settings.graphics = graphics;
        // From here on the page works on this global copy, and the tests check its value, not the
        // fixture's.
        settings = fixture->settings;

        CreateGraphicsPage(GetModuleHandleA(nullptr));
        ASSERT_NE(nullptr, pageHandles[PAGE_GRAPHICS]);
        HINSTANCE instance = GetModuleHandleA(nullptr);
        // The blank second page gives ShowPage(1) somewhere to go, so that the graphics page can
        // be left and entered again.
        HPROPSHEETPAGE pages[2] = {pageHandles[PAGE_GRAPHICS], CreateBlankPage(instance, 101)};
        sheet = OpenModelessSheet(instance, "Graphics page test", pages, 2);
        ASSERT_NE(nullptr, sheet);
        DispatchPendingMessages();
        page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        ASSERT_NE(nullptr, page);
    }

    void TearDown() override {
        // The handle is still null when Open stopped before the sheet was made.
        if (sheet) DestroyWindow(sheet);
        DispatchPendingMessages();
    }

    std::string Text(int id) { return DialogText(page, id); }
    bool Checked(int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
    // A control that does not exist counts as disabled too, since IsWindowEnabled returns FALSE
    // for a null handle.
    bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
    std::vector<std::string> Items(int id) {
        std::vector<std::string> items;
        LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; i++) items.push_back(ComboItem(page, id, int(i)));
        return items;
    }
    // Gives CB_ERR, which is -1, when nothing is selected.
    int Selection(int id) { return int(SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0)); }
    // The eight marks have the odd ids 1047 to 1061, each one above the id of its label: 1046 is
    // the triangle textures label and 1047 its mark. They are joined by single spaces in that
    // order.
    std::string Marks() {
        std::string marks;
        for (int id = 1047; id <= 1061; id += 2) marks += (marks.empty() ? "" : " ") + Text(id);
        return marks;
    }

    // BM_CLICK changes the button and notifies the page as a mouse click does. The check comes
    // first so that no test presses a control the user could not.
    void Click(int id) {
        ASSERT_TRUE(Enabled(id)) << id;
        SendDlgItemMessageA(page, id, BM_CLICK, 0, 0);
        DispatchPendingMessages();
    }
    // CB_SETCURSEL does not notify the parent, so CBN_SELCHANGE is sent by hand. It is sent even
    // when the index is the one already selected, which some tests rely on.
    void Select(int id, int index) {
        SendDlgItemMessageA(page, id, CB_SETCURSEL, index, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
        DispatchPendingMessages();
    }
    void ShowPage(int index) {
        SendMessageA(sheet, PSM_SETCURSEL, index, 0);
        DispatchPendingMessages();
    }
};

const char SOFTWARE[] = "Renderer programowy";
const char HARDWARE[] = "Akceleracja sprzętowa Direct3D";

TEST_F(GraphicsPage, ShowsItsPolishTextsAndNoPlaceholder) {
    Open(0x10100000);
    struct Expected {
        int id;
        const char* text;
    };
    const Expected texts[] = {
        {1022, "Ekran"},
        {1031, "Renderer"},
        {1033, "Rozdzielczość ekranu"},
        {1035, "640 x 480 16bpp (Ćwierć ekranu)"},
        {1036, "640 x 480 16bpp (Pełny Ekran)"},
        {1044, "Wymagane właściwości 3D"},
        {1046, "Tekstury trójkątów"},
        {1048, "Trójkąty Flat-shaded"},
        {1050, "Trójkąty Gouraud-shaded"},
        {1052, "Tryb Blend 1 źródła"},
        {1054, "Tryb Blend 1 celu"},
        {1056, "Źródło Alfa"},
        {1058, "Źród. odwrotne celu Alfa"},
        {1060, "Obsługa palet 8 bit"},
        {1034, "Rodzielczość filmów"},
        {1037, "Wysoka"},
        {1038, "Niska"},
        {1114, "Opcje wydajności"},
        {1103, "Brak anim. kolorów mapy świata"},
        {1104, "Brak anim. tekstur mapy świata"},
        {1102, "Brak mgły na mapie"},
        {1105, "Brak bilinearnego filtrowania (tylko sprzętowo)"},
        {1106, "Wysoka rozdzielczość czcionki (wymaga 8MB VRAM)"},
    };
    for (const Expected& e : texts) EXPECT_EQ(e.text, Text(e.id)) << e.id;
    EXPECT_EQ("---- ---- ---- ---- ---- ---- ---- ----", Marks());

    // Walks the page's direct children: none may still show the dialog template's default text
    // "Static".
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char text[256] = "";
        GetWindowTextA(child, text, sizeof text);
        EXPECT_STRNE("Static", text) << GetDlgCtrlID(child);
    }

    HWND tabs = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    wchar_t title[64] = L"";
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = title;
    item.cchTextMax = 64;
    SendMessageW(tabs, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(L"Grafika", title);
    EXPECT_TRUE(errors.empty());
}

TEST_F(GraphicsPage, FillsItsControlsFromTheSettings) {
    Open(0x1010003F);
    ASSERT_EQ(3u, Items(1026).size());
    EXPECT_EQ(0, Selection(1026));
    EXPECT_EQ((std::vector<std::string>{SOFTWARE, HARDWARE}), Items(1027));
    EXPECT_EQ(1, Selection(1027));
    EXPECT_FALSE(Checked(1035));
    EXPECT_TRUE(Checked(1036));
    EXPECT_TRUE(Checked(1037));
    EXPECT_FALSE(Checked(1038));
    for (int id : {1102, 1103, 1104, 1105, 1106}) {
        EXPECT_TRUE(Checked(id)) << id;
        EXPECT_TRUE(Enabled(id)) << id;
    }
    // The page read itself when it was shown: the value is the page's own.
    EXPECT_EQ(0x1010003Fu, settings.graphics);
}

TEST_F(GraphicsPage, MarksShowTheLiveTestedDeviceOfTheChosenDriver) {
    // Only devices marked as tested yield marks, so driver 1, left alone here, shows dashes. The
    // palette bit is added to make the last of driver 0's marks read "Jest".
    Open(0x10100000, THREE_DRIVERS, [](DriverFixture& f) {
        f.driver(0).devices[1].tested = 1;
        f.driver(0).devices[1].featureBits |= FEATURE_PALETTED_TEXTURES;
        f.driver(2).devices[0].tested = 1;
    });
    EXPECT_EQ("Jest Jest Jest Jest Jest Jest Jest Jest", Marks());
    Select(1026, 1);
    EXPECT_EQ("---- ---- ---- ---- ---- ---- ---- ----", Marks());
    Select(1026, 2);
    EXPECT_EQ("Błąd Jest Jest Jest Jest Jest Jest Błąd", Marks());
    EXPECT_TRUE(errors.empty());
}

TEST_F(GraphicsPage, QuarterScreenTurnsOffHighMoviesAndTheFont) {
    Open(0x10100021);
    Click(1035);
    EXPECT_TRUE(Checked(1035));
    EXPECT_FALSE(Checked(1036));
    EXPECT_FALSE(Enabled(1037));
    EXPECT_TRUE(Checked(1038));
    EXPECT_FALSE(Enabled(1106));
    EXPECT_FALSE(Checked(1106));
    EXPECT_TRUE(Enabled(1038));

    Click(1036);
    EXPECT_TRUE(Enabled(1037));
    EXPECT_TRUE(Checked(1037)) << "bit 0 was kept until the page was read";
    EXPECT_TRUE(Enabled(1106));
    EXPECT_FALSE(Checked(1106));

    Click(1038);
    // The mask leaves out bits 1 to 5, so this checks bit 0 along with the resolution, driver and
    // renderer. The next click settles the exact value.
    EXPECT_EQ(0x10100000u, settings.graphics & 0xFFFFFFC1u);
    Click(1102);
    EXPECT_EQ(0x10100002u, settings.graphics);
    Click(1035);
    Click(1104);  // a read: bits 0 and 5 stay clear at quarter screen
    // 0x10000000 is the hardware renderer, and 0x0A is bit 1 from control 1102 plus bit 3 from
    // 1104. The full screen bit 0x00100000 is gone.
    EXPECT_EQ(0x1000000Au, settings.graphics);
}

TEST_F(GraphicsPage, SoftwareRendererClearsAndDisablesNoBilinear) {
    Open(0x10100010);
    ASSERT_TRUE(Checked(1105));
    Select(1027, 0);
    EXPECT_FALSE(Checked(1105));
    EXPECT_FALSE(Enabled(1105));
    EXPECT_EQ(0x00100000u, settings.graphics);
    Select(1027, 1);
    EXPECT_TRUE(Enabled(1105));
    // The hardware bit returns but bit 4 does not: a cleared option stays cleared until the user
    // checks it again.
    EXPECT_EQ(0x10100000u, settings.graphics);
    EXPECT_TRUE(errors.empty()) << "Wine's HAL passed the check";
}

TEST_F(GraphicsPage, ChangingTheDriverRebuildsItsChoices) {
    Open(0x10100031);
    Select(1026, 1);
    EXPECT_EQ((std::vector<std::string>{SOFTWARE}), Items(1027));
    EXPECT_EQ(0, Selection(1027));
    EXPECT_FALSE(Enabled(1035));
    EXPECT_FALSE(Enabled(1036));
    EXPECT_FALSE(Checked(1036));
    EXPECT_FALSE(Enabled(1105));
    EXPECT_FALSE(Enabled(1106));
    EXPECT_FALSE(Checked(1106));
    EXPECT_EQ("---- ---- ---- ---- ---- ---- ---- ----", Marks());
    // Only the driver's index, 1, is left: the renderer is software, no resolution is checked, and
    // bits 0, 4 and 5 of the opening value are cleared.
    EXPECT_EQ(0x01000000u, settings.graphics);
    EXPECT_TRUE(GuidEqual(fixture->driver(1).guid, settings.graphicsGuid));
    EXPECT_TRUE(errors.empty());

    // The same driver again leaves the renderer list alone.
    SendDlgItemMessageA(page, 1027, CB_SETITEMDATA, 0, 0x5A5A);
    Select(1026, 1);
    // The marker survives only if the list was not emptied and filled again, since rebuilt items
    // would carry their own data.
    EXPECT_EQ(0x5A5A, SendDlgItemMessageA(page, 1027, CB_GETITEMDATA, 0, 0));

    Select(1026, 0);
    EXPECT_EQ((std::vector<std::string>{SOFTWARE, HARDWARE}), Items(1027));
    EXPECT_EQ(0, Selection(1027)) << "the software renderer was chosen and stays";
    EXPECT_TRUE(Enabled(1035));
    EXPECT_TRUE(Enabled(1036));
    // No resolution was left checked on the card without one; the read
    // takes that as the quarter screen.
    EXPECT_FALSE(Checked(1035));
    EXPECT_FALSE(Checked(1036));
    EXPECT_EQ(0x00000000u, settings.graphics);
}

TEST_F(GraphicsPage, ListsOnlyTheDriversThatTheSavedIndexCanName) {
    // The index has one hex digit in the value, so it can name drivers 0 to 15 and the list must
    // stop at 16 items.
    std::vector<DriverShape> shapes(MAX_DISPLAY_DRIVERS, HardwareDriver());
    shapes[0] = SoftwareOnlyDriver();
    Open(0x0F100000, shapes, [](DriverFixture& f) {
        for (int i = 0; i < MAX_DISPLAY_DRIVERS; i++) {
            // Static, so the names outlive this callback even if a driver keeps only a pointer to
            // its description.
            static char names[MAX_DISPLAY_DRIVERS][16];
            snprintf(names[i], sizeof names[i], "Card %d", i);
            f.driver(i).description = names[i];
        }
    });
    std::vector<std::string> items = Items(1026);
    ASSERT_EQ(16u, items.size());
    EXPECT_EQ("Card 15", items.back());
    EXPECT_EQ(15, Selection(1026));
    // Going to driver 0 and back makes the choice of 15 a real change of driver. Driver 0 has only
    // the software renderer, so hardware is then chosen by hand, turning 0x0F100000 into
    // 0x1F100000.
    Select(1026, 0);
    Select(1026, 15);
    Select(1027, 1);
    EXPECT_EQ(0x1F100000u, settings.graphics);
    EXPECT_TRUE(GuidEqual(fixture->driver(15).guid, settings.graphicsGuid));
}

TEST_F(GraphicsPage, HardwareOnAFailedDeviceWarnsAtEveryChange) {
    Open(0x12100000);
    const char* warning = UntestedDriverWarning;
    // The first warning comes from opening the page, with hardware already chosen on driver 2.
    // Each later count rises only when a selection ends with hardware on that driver, even if the
    // renderer was already selected.
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(warning, errors[0]);
    Select(1027, 1);
    EXPECT_EQ(2u, errors.size());
    Select(1027, 0);
    EXPECT_EQ(2u, errors.size());
    Select(1026, 0);  // Wine's HAL passed
    Select(1026, 2);  // back to the failed card: the renderer stays software
    EXPECT_EQ(2u, errors.size());
    Select(1027, 1);
    EXPECT_EQ(3u, errors.size());
    Select(1026, 0);
    Select(1026, 2);  // now the hardware renderer is kept
    EXPECT_EQ(4u, errors.size());
    EXPECT_EQ(0x12100000u, settings.graphics);
}

TEST_F(GraphicsPage, LeavingAndComingBackReadsThePage) {
    Open(0x10100000);
    // BM_SETCHECK sends no BN_CLICKED, so the value stays as it was until leaving the page makes
    // it read its controls. Control 1103 is bit 2, hence 0x10100004.
    SendDlgItemMessageA(page, 1103, BM_SETCHECK, BST_CHECKED, 0);  // no notification
    EXPECT_EQ(0x10100000u, settings.graphics);
    ShowPage(1);
    EXPECT_EQ(0x10100004u, settings.graphics);

    settings.graphics |= 0x000FFF00;  // bits the page never keeps
    // Showing the page again reads it too: bits 8 to 19, set from outside, are dropped, while the
    // option read on leaving is kept.
    ShowPage(0);
    EXPECT_EQ(0x10100004u, settings.graphics);
    EXPECT_TRUE(Checked(1103));
}

}  // namespace
