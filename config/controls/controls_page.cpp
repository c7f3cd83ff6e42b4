// The fourth tab, "Wejście": shows the keyboard or controller assignments
// and catches the next key or button press on a multimedia timer.
//
// Two threads meet here. The window thread runs the dialog procedure; the
// timer thread runs CaptureTick. The input library is used by both, so every
// use of it holds inputLock; a tick only tries the lock and skips its turn
// when the window thread has it, so the window thread never waits for a tick
// that waits for it. A tick never touches a control: when it has assigned a
// press it posts the end of the capture to the window thread, which stops
// the timer, moves the focus and enables the buttons.
#include "config/controls/controls_page.h"

#include <mmsystem.h>
#include <stdio.h>
#include <string.h>

#include "config/controls/assignments.h"
#include "config/controls/controls_file.h"
#include "config/input/input.h"
#include "config/input/input_devices.h"
#include "config/shell/settings_record.h"
#include "config/shell/settings_store.h"
#include "config/shell/vlmconfig.h"
#include "config/shell/wide_text.h"

int capturePeriod;
int captureResolution;

namespace {

enum {
  IDC_MANUAL_NOTE = 1116,
  IDC_DEFAULTS = 1086,
  IDC_CONTROL_TYPE = 1117,
  IDC_KEYBOARD = 1105,
  IDC_CONTROLLER = 1106,
  IDC_PROMPT = 1107,
  IDC_DIRECTIONS = 1118,
  IDC_FOCUS_PARK = 1101,
};

// Posted by a tick that assigned a press; wParam: the capture's number.
const UINT WM_CAPTURE_ASSIGNED = WM_APP + 29;

const char kIdlePrompt[] = "Użyj myszki, by kliknąć na opcję, którą chcesz zmienić.";
const char kCapturePrompt[] = "Naciśnij przycisk, by przypisać go do tej opcji.";

struct CommandControls {
  int box;
  int label;
  const char *text;
};
const CommandControls kCommands[COMMAND_COUNT] = {
    {1096, 1128, "Menu"},
    {1095, 1132, "Wybór"},
    {1088, 1126, "Gra w karty/Boost GF"},
    {1089, 1124, "Anuluj"},
    {1087, 1123, "Różne"},
    {1098, 1125, "Spust"},
    {1093, 1130, "Skręt w lewo"},
    {1099, 1131, "Skręt w prawo"},
    {1100, 1129, "Pauza"},
    {1092, 1127, "Zmiana widoku"},
    {1091, 1119, "W górę"},
    {1097, 1122, "W dół"},
    {1094, 1120, "W lewo"},
    {1090, 1121, "W prawo"},
};

PROPSHEETPAGEW pageDescription;

HWND pageWindow;
bool cancelWasEnabled;
bool controllerAvailable = true;
volatile LONG captureActive;
int captureCommand;
UINT captureTimer;
bool timerRunning;
volatile LONG tickBusy;

CRITICAL_SECTION inputLock;
DWORD windowThread;
// Set under inputLock when a capture starts to end: ticks leave the
// library alone from then on.
volatile LONG captureEnding;
// Numbers the captures, so that a late end posted by a tick cannot end the
// capture that followed.
volatile LONG captureNumber;

class InputLock {
 public:
  InputLock() { EnterCriticalSection(&inputLock); }
  ~InputLock() { LeaveCriticalSection(&inputLock); }
};

int CommandOfBox(int id) {
  for (int m = 0; m < COMMAND_COUNT; ++m)
    if (kCommands[m].box == id) return m;
  return -1;
}

void EnableSheetButton(int id, bool enable) {
  HWND button = GetDlgItem(sheetWindow, id);
  if (button) EnableWindow(button, enable);
}

void EnablePageControl(int id, bool enable) {
  HWND control = GetDlgItem(pageWindow, id);
  if (control) EnableWindow(control, enable);
}

void ShutdownInput() {
  InputLock lock;
  input_shutdown();
}

void InitializePage(HWND page) {
  pageWindow = page;
  windowThread = GetCurrentThreadId();
  memset(ControlsFolder, 0, sizeof ControlsFolder);
  ReadAppPath(ControlsFolder, sizeof ControlsFolder);
  ControlsFolder[sizeof ControlsFolder - 1] = '\0';
  {
    InputLock lock;
    // The page opens the devices twice now and once for every capture:
    // the controllers are enumerated only the first time.
    input_list_controllers_once();
    input_init(appInstance, sheetWindow, INPUT_KEYBOARD_ALT | INPUT_JOYSTICK);
    if (!ReadControlsFile(ControlsFolder)) SetDefaultControls();
    ControlsLoaded = true;
    input_shutdown();
  }

  SetDlgItemUtf8(page, IDC_MANUAL_NOTE, "Przyciski opisane są w instrukcji do VLMSAGA.");
  SetDlgItemUtf8(page, IDC_DEFAULTS, "Domyślne ustawienia");
  SetDlgItemUtf8(page, IDC_CONTROL_TYPE, "Typ kontroli");
  SetDlgItemUtf8(page, IDC_KEYBOARD, "Klawiatura");
  SetDlgItemUtf8(page, IDC_CONTROLLER, "Kontroler");
  SetDlgItemUtf8(page, IDC_DIRECTIONS, "P. kierunkowe");
  for (const CommandControls &c : kCommands) SetDlgItemUtf8(page, c.label, c.text);

  sheetWindow = GetParent(page);
  RefreshControlsPage(page);
  SetDlgItemUtf8(page, IDC_PROMPT, kIdlePrompt);
  CheckDlgButton(page, IDC_KEYBOARD, BST_UNCHECKED);
  CheckDlgButton(page, IDC_CONTROLLER, BST_UNCHECKED);
  {
    InputLock lock;
    input_init(appInstance, sheetWindow, INPUT_KEYBOARD_ALT | INPUT_JOYSTICK);
    controllerAvailable = get_joystick_count() != 0;
    if (!controllerAvailable) {
      ControlType = CONTROL_KEYBOARD;
      EnablePageControl(IDC_CONTROLLER, false);
    }
    input_shutdown();
  }
  HWND cancel = GetDlgItem(sheetWindow, IDCANCEL);
  cancelWasEnabled = cancel && IsWindowEnabled(cancel);
  CheckDlgButton(page, ControlType == CONTROL_CONTROLLER ? IDC_CONTROLLER : IDC_KEYBOARD,
                 BST_CHECKED);
}

void OnButton(int id) {
  if (captureActive) return;
  switch (id) {
    case IDC_DEFAULTS:
      if (ControlType == CONTROL_CONTROLLER)
        SetDefaultControllerButtons();
      else
        SetDefaultKeyboardKeys();
      break;
    case IDC_KEYBOARD:
      ControlType = CONTROL_KEYBOARD;
      break;
    case IDC_CONTROLLER:
      ControlType = CONTROL_CONTROLLER;
      break;
    default:
      return;
  }
  RefreshControlsPage(pageWindow);
}

void StartCapture(int command) {
  captureCommand = command;
  SetDlgItemUtf8(pageWindow, IDC_PROMPT, kCapturePrompt);
  EnableSheetButton(IDCANCEL, false);
  EnableSheetButton(IDOK, false);
  EnablePageControl(IDC_DEFAULTS, false);
  EnablePageControl(IDC_KEYBOARD, false);
  EnablePageControl(IDC_CONTROLLER, false);
  {
    InputLock lock;
    InterlockedIncrement(&captureNumber);
    InterlockedExchange(&captureEnding, 0);
    InterlockedExchange(&captureActive, 1);
    input_init(appInstance, sheetWindow, INPUT_KEYBOARD_ALT | INPUT_JOYSTICK);
  }
  StartCaptureTimer();
}

// The end of a capture, on the window thread.
void FinishCapture() {
  StopCaptureTimer();
  {
    InputLock lock;  // a tick that is polling finishes first
    InterlockedExchange(&captureEnding, 1);
    input_shutdown();
  }
  SetDlgItemUtf8(pageWindow, IDC_PROMPT, kIdlePrompt);
  // Park the focus, so that a click on any box, the same one included,
  // starts the next capture. Focus outside the page (the tab strip, when
  // the user changes tabs) stays where the user put it.
  HWND focus = GetFocus();
  if (focus == nullptr || focus == pageWindow || IsChild(pageWindow, focus)) {
    HWND park = GetDlgItem(pageWindow, IDC_FOCUS_PARK);
    SetFocus(park);
    if (park == nullptr || GetFocus() != park) DebugOut("Could not change focus.\n");
  }
  InterlockedExchange(&captureActive, 0);
  EnableSheetButton(IDCANCEL, cancelWasEnabled);
  EnableSheetButton(IDOK, true);
  EnablePageControl(IDC_DEFAULTS, true);
  EnablePageControl(IDC_KEYBOARD, true);
  EnablePageControl(IDC_CONTROLLER, controllerAvailable);
  RefreshControlsPage(pageWindow);
}

INT_PTR OnNotify(const NMHDR *header) {
  switch (header->code) {
    case PSN_SETACTIVE:
      RefreshControlsPage(pageWindow);
      break;
    case PSN_KILLACTIVE:
    case PSN_APPLY:
    case PSN_RESET:
    case PSN_QUERYCANCEL:
      EndCapture();
      ShutdownInput();
      break;
  }
  return 0;
}

}  // namespace

void CreateControlsPage(HINSTANCE instance) {
  static bool lockReady = false;
  if (!lockReady) {
    InitializeCriticalSection(&inputLock);
    lockReady = true;
  }
  capturePeriod = 50;
  captureResolution = 25;
  input_set_device_layer(input_directinput_layer());

  pageDescription.dwSize = PROPSHEETPAGEW_V1_SIZE;
  pageDescription.dwFlags = PSP_USETITLE | PSP_USECALLBACK;
  pageDescription.hInstance = instance;
  pageDescription.pszTemplate = MAKEINTRESOURCEW(129);
  pageDescription.pfnDlgProc = ControlsPageProc;
  pageDescription.pszTitle = L"Wejście";
  pageDescription.lParam = reinterpret_cast<LPARAM>(&settings);
  pageDescription.pfnCallback = AllowPageCallback;
  pageHandles[PAGE_CONTROLS] = CreatePropertySheetPageW(&pageDescription);
}

INT_PTR CALLBACK ControlsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitializePage(window);
      break;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      int code = HIWORD(wParam);
      if (code == BN_CLICKED && lParam != 0) {
        OnButton(id);
      } else if (code == EN_SETFOCUS && !captureActive) {
        int command = CommandOfBox(id);
        if (command >= 0) StartCapture(command);
      }
      break;
    }
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<const NMHDR *>(lParam));
    case WM_CAPTURE_ASSIGNED:
      if (static_cast<LONG>(wParam) == captureNumber) EndCapture();
      break;
    case WM_DESTROY:
      EndCapture();
      ShutdownInput();
      break;
  }
  return 0;
}

void RefreshControlsPage(HWND page) {
  char name[12];
  for (int m = 0; m < COMMAND_COUNT; ++m)
    if (AssignedKeyName(name, m)) SetDlgItemUtf8(page, kCommands[m].box, name);
  CheckDlgButton(page, IDC_KEYBOARD, BST_UNCHECKED);
  CheckDlgButton(page, IDC_CONTROLLER, BST_UNCHECKED);
  CheckDlgButton(page, ControlType == CONTROL_CONTROLLER ? IDC_CONTROLLER : IDC_KEYBOARD,
                 BST_CHECKED);
}

bool StartCaptureTimer() {
  if (timerRunning) return true;
  InterlockedExchange(&tickBusy, 0);
  captureTimer = timeSetEvent(static_cast<UINT>(capturePeriod),
                              static_cast<UINT>(captureResolution), CaptureTick, 0,
                              TIME_PERIODIC);
  timerRunning = captureTimer != 0;
  return timerRunning;
}

void StopCaptureTimer() {
  if (captureTimer != 0) {
    if (timeKillEvent(captureTimer) != TIMERR_NOERROR)
      DebugOut("Timer did not exit.\n");
    captureTimer = 0;
  }
  timerRunning = false;
}

void EndCapture() {
  if (!captureActive) return;
  if (GetCurrentThreadId() == windowThread) {
    FinishCapture();
    return;
  }
  // On the timer thread (inside a tick, holding inputLock): the library is
  // left alone from now on and the window thread does the rest.
  if (InterlockedExchange(&captureEnding, 1) == 1) return;
  PostMessageW(pageWindow, WM_CAPTURE_ASSIGNED, static_cast<WPARAM>(captureNumber), 0);
}

void CALLBACK CaptureTick(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  if (InterlockedExchange(&tickBusy, 1) == 1) return;
  if (TryEnterCriticalSection(&inputLock)) {
    if (captureActive && !captureEnding) {
      input_poll();
      if (DetectAndAssign(captureCommand)) {
        const int32_t *table =
            ControlType == CONTROL_CONTROLLER ? ControllerAssignments : KeyboardAssignments;
        int code = table[captureCommand];
        char line[256];
        snprintf(line, sizeof line, "********Keycode received, code %i, key %s\n", code,
                 KeyName(code));
        DebugOut(line);
        EndCapture();
      }
    }
    LeaveCriticalSection(&inputLock);
  }
  InterlockedExchange(&tickBusy, 0);
}
