// The summary page as the start page of a real modal property sheet, over
// stand-in display drivers: a driver without DirectDraw 4 closes the sheet
// as if Cancel had been pressed, also where the sheet ignores a press of a
// disabled button, and the save decision after it.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/controls/assignments.h"
#include "config/graphics/display_drivers.h"
#include "config/music/dx_music/dx_music.h"
#include "config/shell/settings_store.h"
#include "config/shell/summary_page.h"
#include "config/shell/system_info.h"
#include "config/shell/vlmconfig.h"
#include "tests/win/graphics/fake_directdraw.h"
#include "tests/win/test_sheet.h"

// What the program around the summary page provides.
HINSTANCE appInstance;
HWND sheetWindow;
HPROPSHEETPAGE pageHandles[PAGE_COUNT];
SettingsRecord settings;
SystemInfo systemInfo;

namespace {
std::vector<std::string> errors;
}  // namespace

// The real box runs a modal loop that dispatches whatever this thread has
// been posted; so does the stand-in.
void ShowError(const char* text) {
    errors.push_back(text);
    DispatchPendingMessages();
}
UINT CALLBACK AllowPageCallback(HWND, UINT message, LPPROPSHEETPAGEW) { return message == PSPCB_CREATE ? 1 : 0; }
void FindDataDrive() {}
void WaitForSystemInfo() {}
bool ValidateSavedSound(SettingsRecord& s) { return CheckSavedSound(s, false); }
void ChooseDefaultSound(SettingsRecord& s) { ApplyDefaultSound(s, false); }

namespace {

const char NO_DIRECTX[] = "Make sure DirectX 6.1 is installed.";
const char RETRY[] = "0x1  Przed ponownym uruchomieniem VLMConfig.exe proszę sprawdzić sterowniki DirectX 6.1.";

bool watchdogFired;

// Ends a sheet that did not end by itself, so that the test reports instead
// of hanging.
void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD) {
    watchdogFired = true;
    if (sheetWindow) PostMessageA(sheetWindow, PSM_PRESSBUTTON, PSBTN_OK, 0);
}

// Whether a sheet acts on PSM_PRESSBUTTON for a disabled button is not
// documented: Wine's does; these tests run a sheet that does not. Every
// message this thread takes from its queue passes here before it is
// dispatched, and a press of a disabled button becomes WM_NULL.
bool pressOfDisabledDropped;
LRESULT CALLBACK DropPressOfDisabledButton(int code, WPARAM removed, LPARAM lParam) {
    MSG* message = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && removed == PM_REMOVE && message->message == PSM_PRESSBUTTON) {
        int id = message->wParam == PSBTN_CANCEL ? IDCANCEL : message->wParam == PSBTN_OK ? IDOK : 0;
        HWND button = id ? GetDlgItem(message->hwnd, id) : nullptr;
        if (button && !IsWindowEnabled(button)) {
            message->message = WM_NULL;
            pressOfDisabledDropped = true;
        }
    }
    return CallNextHookEx(nullptr, code, removed, lParam);
}

// The user of a sheet that stays open: looks at Cancel, then presses OK.
bool cancelEnabledForTheUser;
void CALLBACK UserPressesOk(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (!sheetWindow) return;
    cancelEnabledForTheUser = IsWindowEnabled(GetDlgItem(sheetWindow, IDCANCEL)) != FALSE;
    PostMessageA(sheetWindow, PSM_PRESSBUTTON, PSBTN_OK, 0);
}

// Runs the summary page and a blank second page in a modal sheet, as the
// program does; returns PropertySheetA's result. A sheet still open after
// half a second is closed by the user's OK.
INT_PTR RunSheet() {
    static bool commonControls = (InitCommonControls(), true);
    (void)commonControls;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    appInstance = instance;
    CreateSummaryPage(instance);
    HPROPSHEETPAGE pages[2] = {pageHandles[PAGE_SUMMARY], CreateBlankPage(instance, 104)};
    PROPSHEETHEADERW header = {};
    header.dwSize = PROPSHEETHEADERW_V1_SIZE;
    header.dwFlags = PSH_NOAPPLYNOW;
    header.hInstance = instance;
    header.pszCaption = L"Summary sheet test";
    header.nPages = 2;
    header.phpage = pages;
    watchdogFired = false;
    pressOfDisabledDropped = false;
    cancelEnabledForTheUser = false;
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, DropPressOfDisabledButton, nullptr, GetCurrentThreadId());
    EXPECT_NE(nullptr, hook);
    UINT_PTR timer = SetTimer(nullptr, 0, 15000, Watchdog);
    UINT_PTR user = SetTimer(nullptr, 0, 500, UserPressesOk);
    INT_PTR result = PropertySheetW(&header);
    KillTimer(nullptr, timer);
    KillTimer(nullptr, user);
    UnhookWindowsHookEx(hook);
    sheetWindow = nullptr;
    DispatchPendingMessages();
    return result;
}

const GUID PORT = MakeGuid(0x77);

class SummarySheet : public testing::Test {
protected:
    void SetUp() override {
        errors.clear();
        systemInfo.cpuMhz = 400;
        // An old card first: DirectDraw 4 is missing, so the later card
        // would show the same two messages if it were tested.
        fakeWorld = FakeDirectDrawWorld();
        fakeWorld.drivers = {
            {false, {}, "Old card", "old", false, false, false, true, {}, true},
            {true, MakeGuid(6), "Later card", "later", false, false, false, true, {}, true},
        };
        DirectDrawCreateFn = FakeDirectDrawCreate;
        DirectDrawEnumerateFn = FakeDirectDrawEnumerate;
        std::memset(&settings, 0, sizeof settings);
        settings.driverCount = EnumerateDisplayDrivers(&settings.drivers);
        ASSERT_EQ(2, settings.driverCount);
        settings.midiPortCount = 1;
        settings.midiPorts[0].portGuid = PORT;
        std::strcpy(settings.midiPorts[0].name, "Synth");
    }
    void TearDown() override {
        FreeDisplayDrivers();
        DirectDrawCreateFn = DirectDrawCreate;
        DirectDrawEnumerateFn = DirectDrawEnumerateA;
    }
};

TEST_F(SummarySheet, MissingDirectDraw4EndsTheSheetAndAConfiguredGameSavesNothing) {
    settings.graphics = 0x00000002;
    settings.graphicsGuid = GUID{};  // the old card, the primary driver
    settings.midiGuid = PORT;
    KeyboardAssignments[0] = 99;

    INT_PTR result = RunSheet();
    EXPECT_FALSE(watchdogFired) << "the sheet stayed open after the messages";
    EXPECT_EQ(0, result) << "closed as with Cancel";
    EXPECT_EQ((std::vector<std::string>{NO_DIRECTX, RETRY}), errors) << "no further driver tested";
    EXPECT_FALSE(DefaultsWereForced());
    EXPECT_FALSE(SaveAfterSheet(result));
    EXPECT_EQ(0x00000002u, settings.graphics);
    EXPECT_EQ(99, KeyboardAssignments[0]);
}

TEST_F(SummarySheet, MissingDirectDraw4OnAFirstRunEndsTheSheetAndSavesTheDefaults) {
    settings.graphics = 0xFFFFFFFF;
    std::memset(&settings.graphicsGuid, 0xFF, sizeof settings.graphicsGuid);
    settings.midiGuid = GUID{};  // never configured
    KeyboardAssignments[0] = 99;

    // The defaults come after the press of Cancel was posted: Cancel stays
    // enabled for it, and the defaults are saved all the same.
    INT_PTR result = RunSheet();
    EXPECT_FALSE(pressOfDisabledDropped) << "Cancel was pressed while disabled";
    EXPECT_FALSE(watchdogFired) << "the sheet stayed open after the messages";
    EXPECT_EQ(0, result) << "closed as with Cancel";
    EXPECT_EQ((std::vector<std::string>{NO_DIRECTX, RETRY}), errors);
    EXPECT_TRUE(DefaultsWereForced());
    EXPECT_TRUE(SaveAfterSheet(result)) << "defaults that Cancel could not refuse are saved";
    // Driver 0, software renderer, quarter screen; the options as loaded.
    EXPECT_EQ(0x000FFFFFu, settings.graphics);
    EXPECT_TRUE(GuidEqual(GUID{}, settings.graphicsGuid));
    EXPECT_TRUE(GuidEqual(PORT, settings.midiGuid));
    EXPECT_NE(99, KeyboardAssignments[0]) << "the default keys";
}

TEST_F(SummarySheet, AFirstRunWithWorkingDriversDisablesCancel) {
    FreeDisplayDrivers();
    fakeWorld.drivers = {{false, {}, "Card", "card", false, false, false, false, {}}};
    settings.driverCount = EnumerateDisplayDrivers(&settings.drivers);
    ASSERT_EQ(1, settings.driverCount);
    settings.midiGuid = GUID{};  // never configured

    INT_PTR result = RunSheet();
    EXPECT_FALSE(watchdogFired);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(cancelEnabledForTheUser) << "the user cannot refuse the defaults";
    EXPECT_NE(0, result) << "closed with OK";
    EXPECT_TRUE(DefaultsWereForced());
    EXPECT_TRUE(SaveAfterSheet(result));
}

}  // namespace
