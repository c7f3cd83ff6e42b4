// The display driver list and the live tests, first on Wine's own DirectDraw,
// then with stand-in drivers for what Wine's single display cannot show.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/graphics/display_drivers.h"
#include "config/shell/summary_page.h"
#include "config/shell/system_info.h"
#include "tests/win/graphics/fake_directdraw.h"
#include "tests/win/test_sheet.h"

// What the utility around the graphics module provides.
SystemInfo systemInfo;
// Where the sheet belongs on the screen. TestDisplayDriversPutsTheSheetBackAndMarksTheDeviceTested
// sets these and then expects the window rectangle to match them.
int32_t sheetX, sheetY, sheetWidth, sheetHeight;

namespace {

// The user's view: error boxes and presses of the sheet's buttons, in order.
std::vector<std::string> events;

}  // namespace

// Records the text instead of opening a box, so no test waits for a click. It shares one list with
// the button presses, which lets a test check the order of both. It stands outside the unnamed
// namespace because the code under test has to link to it.
void ShowError(const char* text) { events.push_back(std::string("error: ") + text); }

namespace {

// Both texts are compared whole, so a change in the wording of either message has to be made here
// too.
const char NO_DIRECTX[] = "Make sure DirectX 6.1 is installed.";
const char RETRY[] = "0x1  Przed ponownym uruchomieniem VLMConfig.exe proszę sprawdzić sterowniki DirectX 6.1.";

// Modes announced to SheetProc, oldest first. The first and last entries show whether the screen
// switched and came back.
std::vector<std::string> displayChanges;

LRESULT CALLBACK SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A plain window does not understand property sheet messages, so the press is recorded and
    // goes no further. wParam holds the button's index.
    if (message == PSM_PRESSBUTTON) {
        events.push_back(wParam == PSBTN_CANCEL ? "press: cancel" : "press: other");
        return 0;
    }
    // The message carries the new width and height in the two halves of lParam and the colour
    // depth in wParam, so a switch to 640 by 480 in 16 bits is kept as "640x480x16".
    if (message == WM_DISPLAYCHANGE) {
        char text[64];
        std::snprintf(text, sizeof text, "%ux%ux%u", unsigned(LOWORD(lParam)), unsigned(HIWORD(lParam)),
                      unsigned(wParam));
        displayChanges.push_back(text);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A window in the sheet's place: the cooperative-level window of the tests.
struct SheetWindow {
    HWND window = nullptr;
    // Each test with a sheet registers the class again. From the second time on RegisterClassA
    // fails because the class exists already, which does no harm: CreateWindowExA uses the first
    // registration.
    SheetWindow() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = SheetProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "GraphicsTestSheet";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, "GraphicsTestSheet", "Konfiguracja", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10,
                                 300, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        // Handles what creating the window has queued, so that it does not mix with the messages
        // of the test itself.
        DispatchPendingMessages();
    }
    // The window must be destroyed by the thread that created it, so a SheetWindow belongs on the
    // stack of the test. The class stays registered for the next one.
    ~SheetWindow() { DestroyWindow(window); }
};

// Sixteen characters are enough: "0x", at most eight digits for a DWORD and the terminator make
// eleven.
std::string Hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(value));
    return text;
}

// The list stores the primary driver, which has no GUID, as all zeros; this is how the tests
// recognise it.
bool IsZero(const GUID& guid) {
    GUID zero = {};
    return GuidEqual(guid, zero);
}

// The list of the run, released after every test.
class DisplayDrivers : public testing::Test {
protected:
    // Every test gets a new fixture and so a cleared record. Enumerate has to run before Driver is
    // used, because it is what points settings.drivers at the list.
    SettingsRecord settings{};

    void SetUp() override {
        events.clear();
        displayChanges.clear();
        DirectDrawCreateFn = DirectDrawCreate;
        DirectDrawEnumerateFn = DirectDrawEnumerateA;
    }
    // Runs after failed assertions too, so neither the list nor the fake functions reach the next
    // test.
    void TearDown() override {
        FreeDisplayDrivers();
        DirectDrawCreateFn = DirectDrawCreate;
        DirectDrawEnumerateFn = DirectDrawEnumerateA;
        fakeWorld = FakeDirectDrawWorld();
    }
    // The call returns the number of drivers and hands the list over through its argument; both
    // are needed by the functions that take settings.
    void Enumerate() { settings.driverCount = EnumerateDisplayDrivers(&settings.drivers); }
    // The index is not checked, so tests assert driverCount before they rely on an entry.
    DisplayDriverEntry& Driver(int i) { return settings.drivers->entries[i]; }

    // Starting from a new world also drops the recorded calls and the object count, so these cover
    // only what happens after this point.
    void UseFakes(std::vector<FakeDriver> drivers) {
        fakeWorld = FakeDirectDrawWorld();
        fakeWorld.drivers = std::move(drivers);
        DirectDrawCreateFn = FakeDirectDrawCreate;
        DirectDrawEnumerateFn = FakeDirectDrawEnumerate;
    }
};

// --- Wine's own display ----------------------------------------------------------

TEST_F(DisplayDrivers, WineListsItsPrimaryDriverWithEmulationAndHalDevices) {
    // The times are printed for the reader of the log and not checked, since they depend on the
    // machine.
    DWORD start = GetTickCount();
    Enumerate();
    std::printf("enumeration: %lu ms\n", static_cast<unsigned long>(GetTickCount() - start));
    ASSERT_GE(settings.driverCount, 1);
    ASSERT_EQ(settings.drivers->count, settings.driverCount);
    DisplayDriverEntry& driver = Driver(0);
    std::printf("driver 0: \"%s\" / \"%s\", %d devices, 640x480x16: %d %d\n", driver.description, driver.name,
                int(driver.deviceCount), int(driver.modeAvailable[0]), int(driver.modeAvailable[1]));
    EXPECT_TRUE(IsZero(driver.guid)) << "the primary driver has no GUID";
    EXPECT_STREQ("DirectDraw HAL", driver.description);
    // Both resolution choices come from the one mode: both or neither.
    EXPECT_EQ(driver.modeAvailable[0], driver.modeAvailable[1]);
    if (!driver.modeAvailable[1]) std::printf("no 640x480x16 mode listed (bare X screen?)\n");

    // Indexes of the first emulation device and the first HAL device; -1 means none found yet,
    // which the two assertions after the loop reject before the values are used as indexes.
    int emulation = -1, hardware = -1;
    for (int d = 0; d < driver.deviceCount; d++) {
        DeviceEntry& device = driver.devices[d];
        std::printf("device %d: \"%s\" / \"%s\", hardware flags %s, size %lu\n", d, device.description,
                    device.name, Hex(device.hardwareDescription.dwFlags).c_str(),
                    static_cast<unsigned long>(device.hardwareDescription.dwSize));
        // Enumerating only describes a device. The verdict comes from ApplyRendererRules and the
        // tested mark from TestDisplayDrivers, so all three fields must still be blank here.
        EXPECT_FALSE(device.tested);
        EXPECT_FALSE(device.passed);
        EXPECT_EQ(0u, device.featureBits);
        if (device.hardwareDescription.dwFlags == 0 && emulation < 0) emulation = d;
        if (device.hardwareDescription.dwFlags != 0 && hardware < 0) hardware = d;
    }
    ASSERT_GE(emulation, 0) << "Wine lists the RGB emulation device";
    ASSERT_GE(hardware, 0) << "Wine lists a HAL device";
    EXPECT_STREQ("RGB Direct3D emulation", driver.devices[emulation].description);

    ApplyRendererRules(settings);
    EXPECT_TRUE(driver.rendererAvailable[0]);
    EXPECT_TRUE(driver.rendererAvailable[1]);
    EXPECT_EQ(hardware, driver.selectedDevice);
    // Only printed, because the features depend on the graphics card and driver of the machine
    // running the test.
    std::printf("HAL required features: %s, passed %d\n", Hex(driver.devices[hardware].featureBits).c_str(),
                int(driver.devices[hardware].passed));
}

TEST_F(DisplayDrivers, TheLiveTestSwitchesTo640x480x16AndRestoresTheDesktop) {
    Enumerate();
    ASSERT_GE(settings.driverCount, 1);
    ApplyRendererRules(settings);
    // The desktop size is read before the test so that it can be compared afterwards, whatever
    // screen the machine has.
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    SheetWindow sheet;

    DWORD start = GetTickCount();
    // Zero is the result that lets the tests go on;
    // MissingDirectDraw4CancelsTheSheetAndStopsTheTests shows the value 1 that comes with an error
    // box.
    EXPECT_EQ(0, TestDisplayDriver(sheet.window, Driver(0)));
    std::printf("live test: %lu ms\n", static_cast<unsigned long>(GetTickCount() - start));
    // Gives display changes still in the queue the chance to reach SheetProc before displayChanges
    // is read.
    DispatchPendingMessages();

    EXPECT_EQ(width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(height, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_TRUE(events.empty());
    std::string seen;
    for (const std::string& change : displayChanges) seen += change + " ";
    std::printf("screen %dx%d, display changes: %s\n", width, height, seen.c_str());
    // In a Wine virtual desktop the mode switches and comes back; on a bare
    // X screen SetDisplayMode fails and the test ends silently.
    if (Driver(0).modeAvailable[1] && !displayChanges.empty()) {
        // The first change must be into the test mode and the last one out of it. A screen left at
        // 640x480x16 would fail the second check.
        EXPECT_EQ("640x480x16", displayChanges.front());
        EXPECT_NE("640x480x16", displayChanges.back());
    } else {
        std::printf("no mode switch seen\n");
    }
    DeviceEntry& device = Driver(0).devices[Driver(0).selectedDevice];
    std::printf("8-bit paletted textures: %s\n", device.featureBits & FEATURE_PALETTED_TEXTURES ? "yes" : "no");
}

TEST_F(DisplayDrivers, TheLiveTestLeavesTheScreenInTheModeItFound) {
    Enumerate();
    ApplyRendererRules(settings);
    // Without the mode the live test would have nothing to undo, and the comparison below would
    // prove nothing.
    if (!Driver(0).modeAvailable[1]) GTEST_SKIP() << "no 640x480x16 mode: nothing is switched";
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = 800;
    mode.dmPelsHeight = 600;
    // Only the two fields named here are taken from the structure, so colour depth and refresh
    // rate are left to the system.
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    // A mode of the moment, not the registry's, which RestoreDisplayMode
    // would go back to.
    ASSERT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN));
    SheetWindow sheet;

    EXPECT_EQ(0, TestDisplayDriver(sheet.window, Driver(0)));
    DispatchPendingMessages();
    // The size is read while the mode under test still holds. The null call after it goes back to
    // the registry's mode, and the checks come last so that the desktop is already restored when
    // they report.
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    ChangeDisplaySettingsA(nullptr, 0);
    DispatchPendingMessages();
    EXPECT_EQ(800, width);
    EXPECT_EQ(600, height);
}

TEST_F(DisplayDrivers, TestDisplayDriversPutsTheSheetBackAndMarksTheDeviceTested) {
    Enumerate();
    ApplyRendererRules(settings);
    SheetWindow sheet;
    // These differ from the window's first place, 10, 10 with 300 by 200, and from the one set
    // next, so a match can only come from the sheet being moved back.
    sheetX = 317, sheetY = 219, sheetWidth = 389, sheetHeight = 330;
    // Makes the window topmost and moves it away, so that the checks below can see both the place
    // and the topmost style being undone.
    SetWindowPos(sheet.window, HWND_TOPMOST, 0, 0, 100, 100, 0);

    EXPECT_TRUE(TestDisplayDrivers(sheet.window, settings));
    DispatchPendingMessages();

    RECT rect;
    GetWindowRect(sheet.window, &rect);
    EXPECT_EQ(317, rect.left);
    EXPECT_EQ(219, rect.top);
    EXPECT_EQ(389, rect.right - rect.left);
    EXPECT_EQ(330, rect.bottom - rect.top);
    EXPECT_TRUE(IsWindowVisible(sheet.window));
    EXPECT_FALSE(GetWindowLongPtrA(sheet.window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(events.empty());
    // Exactly one device of each driver, the selected one, is live tested; a mark on another
    // device is as wrong as a missing one.
    for (int i = 0; i < settings.driverCount; i++) {
        DisplayDriverEntry& driver = Driver(i);
        for (int d = 0; d < driver.deviceCount; d++)
            EXPECT_EQ(d == driver.selectedDevice, bool(driver.devices[d].tested)) << i << "/" << d;
    }
}

// The list itself outlives FreeDisplayDrivers: settings.drivers still points at it, with a count
// of zero and null descriptions, and a second enumeration can fill it again.
TEST_F(DisplayDrivers, FreeReleasesTheListAndEnumeratingAgainRebuildsIt) {
    Enumerate();
    int count = settings.driverCount;
    FreeDisplayDrivers();
    EXPECT_EQ(0, settings.drivers->count);
    EXPECT_EQ(nullptr, Driver(0).description);
    EXPECT_EQ(count, EnumerateDisplayDrivers(&settings.drivers));
    EXPECT_STREQ("DirectDraw HAL", Driver(0).description);
}

// --- Stand-in drivers --------------------------------------------------------------

FakeDevice Emulation(const char* name) { return {MakeGuid(0x100), name, "emu", 0, false, 0}; }
// The nonzero flags make it hardware, and passes decides whether its capabilities meet the rules.
// Hardware(2, true) is "HAL 2" with the GUID MakeGuid(0x202). A size of 0 stands for the full
// structure.
FakeDevice Hardware(DWORD n, bool passes, DWORD size = 0) {
    return {MakeGuid(0x200 + n), "HAL " + std::to_string(n), "hal", 0x7ff, passes, size};
}

TEST_F(DisplayDrivers, TwoCardsWithTheirOwnDevicesAndModes) {
    // The four flags after the names are, in order: creating the object fails, 640x480x16 is
    // hidden, there is no IDirect3D2, there is no IDirectDraw4. A further flag after the devices
    // leaves Wine out.
    UseFakes({
        {false, {}, "Primary", "display", false, false, false, false, {Hardware(1, false), Hardware(2, true)}},
        {true, MakeGuid(7), "Second card", "card2", false, true, false, false,
         {Emulation("Ramp"), Emulation("RGB")}},
    });
    Enumerate();
    ASSERT_EQ(2, settings.driverCount);

    DisplayDriverEntry& first = Driver(0);
    EXPECT_TRUE(IsZero(first.guid));
    EXPECT_STREQ("Primary", first.description);  // own copies: the callback's buffers are gone
    EXPECT_STREQ("display", first.name);
    ASSERT_EQ(2, first.deviceCount);
    EXPECT_STREQ("HAL 2", first.devices[1].description);
    EXPECT_TRUE(GuidEqual(MakeGuid(0x202), first.devices[1].guid));
    EXPECT_EQ(0x7ffu, first.devices[1].hardwareDescription.dwFlags);
    // This field lies at the end of the structure, so its value shows that a description of full
    // size was copied whole. ShortDescriptionsAreCopiedUpToTheirSize covers the opposite case.
    EXPECT_EQ(0xA5A5u, first.devices[1].hardwareDescription.dwMaxTextureAspectRatio);
    EXPECT_TRUE(first.modeAvailable[0] && first.modeAvailable[1]) << "Wine's modes, passed on";

    DisplayDriverEntry& second = Driver(1);
    EXPECT_TRUE(GuidEqual(MakeGuid(7), second.guid));
    EXPECT_STREQ("Second card", second.description);
    EXPECT_EQ(2, second.deviceCount);
    EXPECT_FALSE(second.modeAvailable[0]);
    EXPECT_FALSE(second.modeAvailable[1]);

    // DirectDrawCreate got no GUID for the primary driver, the card's own
    // for the second.
    ASSERT_EQ(2u, fakeWorld.createdWith.size());
    EXPECT_TRUE(IsZero(fakeWorld.createdWith[0]));
    EXPECT_TRUE(GuidEqual(MakeGuid(7), fakeWorld.createdWith[1]));
    EXPECT_EQ(0, fakeWorld.liveObjects) << "every DirectDraw and Direct3D object released";

    ApplyRendererRules(settings);
    // HAL 1 comes first but lacks a required capability, so the choice falls on HAL 2 at index 1.
    // The second card has two emulation devices and gets the first of them, index 0.
    EXPECT_EQ(1, first.selectedDevice);
    EXPECT_FALSE(first.devices[0].passed);
    EXPECT_TRUE(first.devices[1].passed);
    EXPECT_EQ(0, second.selectedDevice);
    EXPECT_FALSE(second.rendererAvailable[1]);

    // The default depends on more than the list, so the processor speed is fixed here. systemInfo
    // is global and the fixture does not reset it; a test that needs another speed must set its
    // own.
    systemInfo.cpuMhz = 400;
    settings.graphics = 0;
    ChooseDefaultGraphics(settings);
    EXPECT_EQ(0x10100001u, settings.graphics);
}

// DirectDraw and Direct3D hand their names over in the ANSI code page: the
// list keeps them as UTF-8, converted from that code page (here the unit
// prefix's, whichever it is; "ó" and "é" are in 1250 and 1252 alike).
std::string InAnsi(const wchar_t* text) {
    char bytes[64] = "";
    // The length -1 converts up to and including the terminator, so the buffer can be returned as
    // a C string.
    WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
    return bytes;
}

// The expected names are UTF-8 literals while the fake hands over the bytes from InAnsi. They
// really differ: "ó" is the one byte 0xF3 in both code pages and the two bytes C3 B3 in UTF-8.
TEST_F(DisplayDrivers, NamesInTheAnsiCodePageAreKeptAsUtf8) {
    FakeDevice device = Hardware(1, true);
    device.description = InAnsi(L"Akcelerator ó");
    UseFakes({{false, {}, InAnsi(L"Karta é ó"), "display", false, false, false, false, {device}}});
    Enumerate();
    ASSERT_EQ(1, settings.driverCount);
    EXPECT_STREQ("Karta é ó", Driver(0).description);
    ASSERT_EQ(1, Driver(0).deviceCount);
    EXPECT_STREQ("Akcelerator ó", Driver(0).devices[0].description);
}

TEST_F(DisplayDrivers, ShortDescriptionsAreCopiedUpToTheirSize) {
    UseFakes({{false, {}, "Old runtime", "old", false, false, false, false, {Hardware(1, true, 204)}}});
    Enumerate();
    ASSERT_EQ(1, Driver(0).deviceCount);
    EXPECT_EQ(204u, Driver(0).devices[0].hardwareDescription.dwSize);
    EXPECT_EQ(0x7ffu, Driver(0).devices[0].hardwareDescription.dwFlags);
    // The fake fills this field even for a size of 204, so zero here proves that the copy stopped
    // at the stated size and that the rest of the entry was cleared.
    EXPECT_EQ(0u, Driver(0).devices[0].hardwareDescription.dwMaxTextureAspectRatio);
}

TEST_F(DisplayDrivers, DriversThatCannotBeOpenedStayListedWithoutDevicesOrModes) {
    UseFakes({
        {false, {}, "Primary", "display", false, false, false, false, {Hardware(1, true)}},
        {true, MakeGuid(8), "Broken card", "broken", true, false, false, false, {Hardware(2, true)}},
        {true, MakeGuid(9), "DirectDraw only", "ddonly", false, false, true, false, {Hardware(3, true)}},
    });
    Enumerate();
    ASSERT_EQ(3, settings.driverCount);
    EXPECT_STREQ("Broken card", Driver(1).description);
    EXPECT_TRUE(GuidEqual(MakeGuid(8), Driver(1).guid));
    EXPECT_EQ(0, Driver(1).deviceCount);
    // The modes are read through the DirectDraw object, so a driver whose object cannot be created
    // has none, although Wine's display offers this one.
    EXPECT_FALSE(Driver(1).modeAvailable[1]);
    EXPECT_EQ(0, Driver(2).deviceCount) << "no IDirect3D2, no devices";
    // Modes need only IDirectDraw, so a driver without Direct3D keeps them.
    EXPECT_TRUE(Driver(2).modeAvailable[1]);

    ApplyRendererRules(settings);
    // Renderer 0 stays available even for a driver without a single device.
    for (int i = 1; i < 3; i++) {
        EXPECT_TRUE(Driver(i).rendererAvailable[0]);
        EXPECT_FALSE(Driver(i).rendererAvailable[1]);
    }
    EXPECT_EQ(0, fakeWorld.liveObjects);
}

TEST_F(DisplayDrivers, TheListKeepsTwentyDriversOfTenDevices) {
    std::vector<FakeDevice> devices;
    // Two more than the list holds. Only the last device passes, and it lies beyond the limit.
    for (int d = 0; d < 12; d++) devices.push_back(Hardware(d, d == 11));
    std::vector<FakeDriver> drivers;
    // Card 0 is the primary driver, the others have GUIDs of their own. The final true keeps
    // Wine's DirectDraw out, so no real object is created for the 22 cards.
    for (int i = 0; i < 22; i++)
        drivers.push_back({i > 0, MakeGuid(0x1000 + i), "Card " + std::to_string(i), "card", false, false, false,
                           false, devices, true});
    UseFakes(drivers);
    Enumerate();
    // Cards 0 to 19 fill the list, and 20 and 21 are dropped; likewise devices 0 to 9 are kept out
    // of twelve.
    EXPECT_EQ(20, settings.driverCount);
    EXPECT_STREQ("Card 19", Driver(19).description);
    EXPECT_EQ(10, Driver(19).deviceCount);
    EXPECT_STREQ("HAL 9", Driver(19).devices[9].description);
}

TEST_F(DisplayDrivers, OnlyEmulationDevicesAreStillLiveTested) {
    UseFakes({{false, {}, "Software card", "sw", false, false, false, false, {Emulation("RGB")}}});
    Enumerate();
    ApplyRendererRules(settings);
    ASSERT_EQ(0, Driver(0).selectedDevice);
    SheetWindow sheet;
    TestDisplayDrivers(sheet.window, settings);
    EXPECT_TRUE(events.empty());
    // The two marks are independent: tested says that the live test ran, passed that the
    // capabilities meet the rules, which an emulation device without hardware flags does not.
    EXPECT_TRUE(Driver(0).devices[0].tested);
    EXPECT_FALSE(Driver(0).devices[0].passed);
    EXPECT_EQ(0, fakeWorld.liveObjects);
}

TEST_F(DisplayDrivers, MissingDirectDraw4CancelsTheSheetAndStopsTheTests) {
    UseFakes({
        {false, {}, "Primary", "display", false, false, false, false, {Hardware(1, true)}},
        {true, MakeGuid(5), "Old card", "old", false, false, false, true, {Hardware(2, true)}},
        {true, MakeGuid(6), "Never tested", "later", false, false, false, false, {Hardware(3, true)}},
    });
    Enumerate();
    ApplyRendererRules(settings);
    SheetWindow sheet;
    // Forgets the three objects created by the enumeration, so that the count below covers the
    // live tests alone.
    fakeWorld.createdWith.clear();

    // Called for one driver, the test reports the missing DirectX itself; the second message and
    // the press of Cancel come only from TestDisplayDrivers.
    EXPECT_EQ(1, TestDisplayDriver(sheet.window, Driver(1)));
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(std::string("error: ") + NO_DIRECTX, events[0]);
    events.clear();

    // Cancel is pressed once the sheet runs its loop: posted after the
    // messages, not sent while the sheet is still being created.
    EXPECT_FALSE(TestDisplayDrivers(sheet.window, settings)) << "the sheet is closing";
    std::vector<std::string> expected = {std::string("error: ") + NO_DIRECTX, std::string("error: ") + RETRY};
    // At this point the press must still be waiting in the queue; it shows up in events only after
    // the messages are dispatched.
    EXPECT_EQ(expected, events);
    DispatchPendingMessages();
    expected.push_back("press: cancel");
    EXPECT_EQ(expected, events);
    // One object from the direct call on driver 1, then two from TestDisplayDrivers, for drivers 0
    // and 1.
    EXPECT_EQ(3u, fakeWorld.createdWith.size()) << "the third driver is not tested";
    EXPECT_TRUE(Driver(0).devices[0].tested);
    // The tests stop at this driver before it is marked, unlike a driver that merely cannot be
    // opened.
    EXPECT_FALSE(Driver(1).devices[0].tested);
    EXPECT_FALSE(Driver(2).devices[0].tested);
    EXPECT_EQ(0, fakeWorld.liveObjects);
}

TEST_F(DisplayDrivers, TheLiveTestOpensTheDriverByItsStoredGuid) {
    UseFakes({
        {false, {}, "Primary", "display", false, false, false, false, {}},
        {true, MakeGuid(5), "Card", "card", true, false, false, false, {}},
    });
    Enumerate();
    ApplyRendererRules(settings);
    SheetWindow sheet;
    // The two lists grow together, one entry per call, and have to be cleared together for their
    // indexes to keep matching.
    fakeWorld.createdWith.clear();
    fakeWorld.createdWithNull.clear();
    TestDisplayDrivers(sheet.window, settings);
    ASSERT_EQ(2u, fakeWorld.createdWith.size());
    // The primary driver, stored as the zero GUID, is asked for as NULL:
    // DirectDrawCreate documents no zero GUID. It was really tested.
    EXPECT_TRUE(fakeWorld.createdWithNull[0]);
    EXPECT_TRUE(IsZero(Driver(0).guid)) << "the stored value stays";
    // The second card fails when its object is created and never gets as far as asking for a
    // window, so the one entry belongs to the primary driver.
    EXPECT_EQ(1u, fakeWorld.cooperativeWindows.size()) << "the primary driver took the screen";
    EXPECT_FALSE(fakeWorld.createdWithNull[1]);
    EXPECT_TRUE(GuidEqual(MakeGuid(5), fakeWorld.createdWith[1]));
    // A driver that cannot be opened fails silently and is still marked.
    EXPECT_TRUE(events.empty());
    // The card lists no devices, yet the mark is set in slot 0, the one selected by default.
    EXPECT_TRUE(Driver(1).devices[0].tested);
}

TEST_F(DisplayDrivers, TheScreenIsTakenThroughAWindowOtherThanTheSheet) {
    UseFakes({{false, {}, "Primary", "display", false, false, false, false, {Hardware(1, true)}}});
    Enumerate();
    ApplyRendererRules(settings);
    SheetWindow sheet;
    TestDisplayDrivers(sheet.window, settings);
    // The fake notes the window of each SetCooperativeLevel call made through IDirectDraw, so one
    // entry means the screen was asked for once.
    ASSERT_EQ(1u, fakeWorld.cooperativeWindows.size());
    HWND window = fakeWorld.cooperativeWindows[0];
    EXPECT_NE(sheet.window, window) << "a swap chain can stay over the window it used";
    EXPECT_NE(nullptr, window);
    // Only the handle's value was recorded, so it can still be checked here after the window
    // itself has been destroyed.
    EXPECT_FALSE(IsWindow(window)) << "the test's window is gone afterwards";
    EXPECT_TRUE(IsWindowVisible(sheet.window));
}

}  // namespace
