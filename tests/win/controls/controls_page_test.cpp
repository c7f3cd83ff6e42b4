// The "Wejście" page in a modeless property sheet, over the fake device
// layer: controllers that Wine cannot give, presses at known moments, and
// a keyboard that reads slowly so that the end of a capture meets a
// running tick.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "config/controls/assignments.h"
#include "config/controls/controls_file.h"
#include "config/controls/controls_page.h"
#include "config/input/input.h"
#include "config/input/input_devices.h"
#include "config/shell/settings_record.h"
#include "config/shell/vlmconfig.h"
#include "tests/native/input/fake_devices.h"
#include "tests/win/test_sheet.h"

// What the utility around the page provides.
HINSTANCE appInstance;
HWND sheetWindow;
HPROPSHEETPAGE pageHandles[PAGE_COUNT];
SettingsRecord settings;

UINT CALLBACK AllowPageCallback(HWND, UINT message, LPPROPSHEETPAGEW) {
  return message == PSPCB_CREATE ? 1 : 0;
}

namespace {
std::string appPath;  // empty: AppPath cannot be read
}  // namespace

void ReadAppPath(char *buffer, uint32_t size) {
  if (!appPath.empty()) lstrcpynA(buffer, appPath.c_str(), static_cast<int>(size));
}

namespace {

const char kIdle[] = "Użyj myszki, by kliknąć na opcję, którą chcesz zmienić.";
const char kCapturing[] = "Naciśnij przycisk, by przypisać go do tej opcji.";
const int kBoxes[COMMAND_COUNT] = {1096, 1095, 1088, 1089, 1087, 1098, 1093,
                                   1099, 1100, 1092, 1091, 1097, 1094, 1090};

// The page's debugger lines, caught on their way to the debugger.
std::vector<std::string> debugLines;
CRITICAL_SECTION debugLock;

LONG CALLBACK CatchDebugOutput(EXCEPTION_POINTERS *e) {
  const EXCEPTION_RECORD *r = e->ExceptionRecord;
  if (r->ExceptionCode == DBG_PRINTEXCEPTION_C && r->NumberParameters >= 2) {
    EnterCriticalSection(&debugLock);
    debugLines.push_back(reinterpret_cast<const char *>(r->ExceptionInformation[1]));
    LeaveCriticalSection(&debugLock);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}


class ControlsPage : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitCommonControls();
    InitializeCriticalSection(&debugLock);
    AddVectoredExceptionHandler(1, CatchDebugOutput);
  }

  void SetUp() override {
    appInstance = GetModuleHandleA(nullptr);
    ResetCaptureMemory();
    ControlType = CONTROL_CONTROLLER;
    memset(KeyboardAssignments, 0, sizeof KeyboardAssignments);
    memset(ControllerAssignments, 0, sizeof ControllerAssignments);
    ControlsLoaded = false;
    appPath.clear();
    EnterCriticalSection(&debugLock);
    debugLines.clear();
    LeaveCriticalSection(&debugLock);
  }

  void TearDown() override {
    // VLM_SHOW_MS: keeps the sheet on the screen for a look or a screenshot.
    if (const char *show = getenv("VLM_SHOW_MS")) {
      DWORD start = GetTickCount();
      while (GetTickCount() - start < static_cast<DWORD>(atoi(show))) {
        DispatchPendingMessages();
        Sleep(10);
      }
    }
    if (sheet) DestroyWindow(sheet);
    DispatchPendingMessages();
    input_set_device_layer(nullptr);
    EXPECT_EQ(fake.misuse, 0) << "a device was used after its release";
  }

  // A sheet with another page first and the controls page second; the
  // controls page is initialised when it is first shown.
  void Open(int controllerButtons, bool cancelEnabled = true) {
    if (controllerButtons >= 0) {
      fake.joysticks.emplace_back();
      fake.joysticks.back().buttons = static_cast<uint32_t>(controllerButtons);
    }
    CreateControlsPage(appInstance);
    ASSERT_NE(nullptr, pageHandles[PAGE_CONTROLS]);
    EXPECT_EQ(capturePeriod, 50);
    EXPECT_EQ(captureResolution, 25);
    input_set_device_layer(&fake);

    HPROPSHEETPAGE pages[2] = {CreateBlankPage(appInstance, 101), pageHandles[PAGE_CONTROLS]};
    sheet = OpenModelessSheet(appInstance, "Controls page test", pages, 2);
    ASSERT_NE(nullptr, sheet);
    sheetWindow = sheet;
    ShowWindow(sheet, SW_SHOW);
    SetForegroundWindow(sheet);
    EnableWindow(GetDlgItem(sheet, IDCANCEL), cancelEnabled);
    DispatchPendingMessages();
    Show(1);
    page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    ASSERT_NE(nullptr, page);
  }

  void Show(int index) {
    SendMessageA(sheet, PSM_SETCURSEL, index, 0);
    DispatchPendingMessages();
  }

  std::string Text(int id) { return DialogText(page, id); }

  std::string Table() {
    std::string all;
    for (int id : kBoxes) all += (all.empty() ? "" : "|") + Text(id);
    return all;
  }

  bool Enabled(HWND parent, int id) { return IsWindowEnabled(GetDlgItem(parent, id)) != FALSE; }
  bool Checked(int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

  void Click(int id) {
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    DispatchPendingMessages();
  }

  // The user clicks a command box: it gets the focus.
  void Focus(int id) {
    SendMessageA(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(page, id)), TRUE);
    DispatchPendingMessages();
  }

  bool Capturing() { return Text(1107) == kCapturing; }

  // Starts a capture and lets two ticks pass, so that the first capture's
  // flush of buffered keys is behind us.
  void StartCapture(int id) {
    int reads = fake.keyboard_reads;
    Focus(id);
    DWORD start = GetTickCount();
    while (fake.keyboard_reads < reads + 2 && GetTickCount() - start < 2000) Sleep(5);
  }

  // Pumps messages until the capture has ended, at most 'ms'.
  bool WaitForIdle(DWORD ms = 3000) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
      DispatchPendingMessages();
      if (Text(1107) == kIdle) return true;
      Sleep(5);
    }
    return false;
  }

  void PressButton(int index, bool down) {
    std::lock_guard<std::mutex> hold(fake.mutex);
    fake.joysticks[0].state.buttons[index] = down ? 0x80 : 0;
  }

  std::vector<std::string> DebugLines() {
    EnterCriticalSection(&debugLock);
    std::vector<std::string> copy = debugLines;
    LeaveCriticalSection(&debugLock);
    return copy;
  }

  FakeDevices fake;
  HWND sheet = nullptr;
  HWND page = nullptr;
};

TEST_F(ControlsPage, WithAControllerItOpensOnTheControllerTable) {
  Open(6);
  EXPECT_TRUE(Checked(1106));
  EXPECT_FALSE(Checked(1105));
  EXPECT_TRUE(Enabled(page, 1106));
  EXPECT_EQ(Table(), "B3|B2|B1|B4|B5|B6| | | | |UP|DN|LT|RT") << "no file: the defaults";
  EXPECT_EQ(Text(1107), kIdle);
  EXPECT_TRUE(ControlsLoaded);
  EXPECT_EQ(fake.LiveDevices(), 0) << "the library runs only for the two starts";
  EXPECT_EQ(fake.created, 0);

  Click(1105);
  EXPECT_EQ(Table(), "D|X|A|W|Q|E|Z|C|S|F|UP|DN|LT|RT");
  EXPECT_TRUE(Checked(1105));
  EXPECT_FALSE(Checked(1106));
}

TEST_F(ControlsPage, WithoutAControllerItOpensOnTheKeyboardTable) {
  Open(-1);
  EXPECT_TRUE(Checked(1105));
  EXPECT_FALSE(Enabled(page, 1106));
  EXPECT_EQ(ControlType, CONTROL_KEYBOARD);
  EXPECT_EQ(Text(1116), "Przyciski opisane są w instrukcji do VLMSAGA.");
  EXPECT_EQ(Text(1086), "Domyślne ustawienia");
  EXPECT_EQ(Text(1105), "Klawiatura");
  EXPECT_EQ(Text(1106), "Kontroler");
  EXPECT_EQ(Text(1130), "Skręt w lewo");

  StartCapture(1100);
  ASSERT_TRUE(Capturing());
  fake.Press(25);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_FALSE(Enabled(page, 1106)) << "greyed for the rest of the run";
  EXPECT_TRUE(Enabled(page, 1105));
}

TEST_F(ControlsPage, TheFileInTheGameFolderIsRead) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  lstrcatA(folder, "controls-page-test");
  CreateDirectoryA(folder, nullptr);
  appPath = folder;
  for (int m = 0; m < COMMAND_COUNT; ++m) {
    KeyboardAssignments[m] = 2 + m;
    ControllerAssignments[m] = 224 + m;
  }
  WriteControlsFileTo(folder);
  memset(KeyboardAssignments, 0, sizeof KeyboardAssignments);
  Open(10);
  EXPECT_STREQ(ControlsFolder, folder);
  EXPECT_EQ(Table(), "B1|B2|B3|B4|B5|B6|B7|B8|B9|B10|B11|B12|B13|B14");
  Click(1105);
  EXPECT_EQ(Table(), "1|2|3|4|5|6|7|8|9|0|NONE|NONE|NONE|NONE");
  DeleteFileA((std::string(folder) + "\\vlminput.cfg").c_str());
  RemoveDirectoryA(folder);
}

TEST_F(ControlsPage, CaptureOfAKey) {
  Open(-1, false);  // the first run: Cancel disabled by the summary page
  Focus(1100);
  ASSERT_TRUE(Capturing());
  for (int id : {IDOK, IDCANCEL}) EXPECT_FALSE(Enabled(sheet, id));
  for (int id : {1086, 1105, 1106}) EXPECT_FALSE(Enabled(page, id));
  EXPECT_EQ(fake.LiveDevices(), 1) << "the keyboard, while capturing";

  Click(1086);  // ignored while capturing
  Sleep(200);
  DispatchPendingMessages();
  EXPECT_TRUE(Capturing()) << "a press that was never made";
  fake.Press(28);  // Enter is refused
  Sleep(200);
  DispatchPendingMessages();
  EXPECT_TRUE(Capturing());
  fake.Press(25);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(Text(1100), "P");
  EXPECT_EQ(KeyboardAssignments[8], 25);
  EXPECT_TRUE(Enabled(sheet, IDOK));
  EXPECT_FALSE(Enabled(sheet, IDCANCEL)) << "stays disabled on the first run";
  EXPECT_TRUE(Enabled(page, 1086));
  EXPECT_EQ(GetFocus(), GetDlgItem(page, 1101)) << "the focus is parked";
  EXPECT_EQ(fake.LiveDevices(), 0);
  EXPECT_EQ(get_player_commands(0).codes[0][11], 25) << "the library was told";
  std::vector<std::string> lines = DebugLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "********Keycode received, code 25, key P\n"),
            lines.end());

  // The same box again starts a second capture.
  StartCapture(1100);
  EXPECT_TRUE(Capturing());
  fake.Press(24);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(Text(1100), "O");
}

TEST_F(ControlsPage, CancelComesBackWhenItWasEnabled) {
  Open(-1, true);
  StartCapture(1096);
  EXPECT_FALSE(Enabled(sheet, IDCANCEL));
  fake.Press(45);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_TRUE(Enabled(sheet, IDCANCEL));
  EXPECT_EQ(Table(), "X|D|A|W|Q|E|Z|C|S|F|UP|DN|LT|RT") << "swapped with Wybór";
}

TEST_F(ControlsPage, AButtonPressChangesTheControllerTableOnly) {
  Open(10);
  Click(1105);
  StartCapture(1096);  // Menu
  PressButton(4, true);
  ASSERT_TRUE(WaitForIdle());
  PressButton(4, false);
  EXPECT_EQ(ControllerAssignments[0], 228);
  EXPECT_EQ(ControllerAssignments[4], 226);
  EXPECT_EQ(Table(), "D|X|A|W|Q|E|Z|C|S|F|UP|DN|LT|RT");
  std::vector<std::string> lines = DebugLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "********Keycode received, code 32, key D\n"),
            lines.end())
      << "the line reports the table on show";
  Click(1106);
  EXPECT_EQ(Table(), "B5|B2|B1|B4|B3|B6|B7|B8|B9|B10|UP|DN|LT|RT");

  // Two starts of the library on open and one per capture: the controllers
  // were enumerated once, for the whole page.
  StartCapture(1095);
  PressButton(2, true);
  ASSERT_TRUE(WaitForIdle());
  PressButton(2, false);
  EXPECT_EQ(ControllerAssignments[1], 226);
  EXPECT_EQ(fake.enumerations, 1);
}

TEST_F(ControlsPage, DefaultsResetOnlyTheTableOnShow) {
  Open(10);
  ControllerAssignments[0] = 240;
  KeyboardAssignments[0] = 19;
  Click(1086);
  EXPECT_EQ(ControllerAssignments[0], 226);
  EXPECT_EQ(KeyboardAssignments[0], 19);
  Click(1105);
  EXPECT_EQ(Text(1096), "R");
  ControllerAssignments[0] = 240;
  Click(1086);
  EXPECT_EQ(KeyboardAssignments[0], 32);
  EXPECT_EQ(ControllerAssignments[0], 240);
}

TEST_F(ControlsPage, LeavingThePageEndsTheCapture) {
  Open(-1);
  Focus(1091);
  ASSERT_TRUE(Capturing());
  Show(0);
  EXPECT_EQ(Text(1107), kIdle);
  EXPECT_TRUE(Enabled(sheet, IDOK));
  EXPECT_EQ(fake.LiveDevices(), 0);
  fake.Press(25);
  Sleep(150);
  DispatchPendingMessages();
  Show(1);
  EXPECT_EQ(Text(1091), "UP") << "nothing was assigned";
  EXPECT_EQ(Text(1107), kIdle);
}

// A tick that is reading the keyboard when the window thread ends the
// capture: the end waits for it, and no tick uses the library afterwards.
TEST_F(ControlsPage, EndingMeetsARunningTick) {
  Open(-1);
  capturePeriod = 5;
  captureResolution = 1;
  fake.read_delay_ms = 60;
  for (int round = 0; round < 10; ++round) {
    Focus(kBoxes[round]);
    ASSERT_TRUE(Capturing());
    DWORD start = GetTickCount();
    while (!fake.reading && GetTickCount() - start < 2000) Sleep(1);
    ASSERT_TRUE(fake.reading) << "no tick is reading";
    Show(0);  // the window thread ends the capture now
    EXPECT_FALSE(fake.reading) << "the end did not wait for the tick";
    EXPECT_EQ(fake.LiveDevices(), 0);
    int reads = fake.keyboard_reads;
    Sleep(100);
    DispatchPendingMessages();
    EXPECT_EQ(fake.keyboard_reads, reads) << "a tick after the end used the library";
    Show(1);
  }
}

// Many captures started and ended by tab switches in quick succession, with
// a 1 ms timer and presses arriving at any moment: no crash, no hang, and
// nothing left running.
TEST_F(ControlsPage, ManyCapturesEndedByTabSwitches) {
  Open(10);
  capturePeriod = 1;
  captureResolution = 1;
  const int kRounds = 150;
  DWORD start = GetTickCount();
  int rounds = 0;
  for (; rounds < kRounds && GetTickCount() - start < 90000; ++rounds) {
    DWORD begun = GetTickCount();
    Focus(kBoxes[rounds % COMMAND_COUNT]);
    if (rounds % 3 == 0) fake.Press(static_cast<uint8_t>(16 + rounds % 10));
    if (rounds % 5 == 0) PressButton(rounds % 10, true);
    if (rounds % 2 == 0) Sleep(rounds % 7);
    Show(0);
    PressButton(rounds % 10, false);
    Show(1);
    ASSERT_LT(GetTickCount() - begun, 5000u) << "round " << rounds << " hung";
  }
  EXPECT_EQ(rounds, kRounds) << "took longer than 90 s";
  EXPECT_EQ(Text(1107), kIdle);
  EXPECT_TRUE(Enabled(sheet, IDOK));
  EXPECT_EQ(fake.LiveDevices(), 0);
  EXPECT_EQ(fake.created, 0);
  int reads = fake.keyboard_reads;
  Sleep(50);
  EXPECT_EQ(fake.keyboard_reads, reads) << "the timer still runs";
}

}  // namespace
