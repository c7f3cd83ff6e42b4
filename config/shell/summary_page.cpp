// The "Obecne ustawienia" tab: shows what the game will use. Its first
// initialisation centres the sheet, runs the display tests and replaces
// settings that the present devices cannot serve.
#include "config/shell/summary_page.h"

#include <commctrl.h>
#include <prsht.h>

#include "config/Sound/dx_sound/dx_snd.h"
#include "config/controls/assignments.h"
#include "config/graphics/display_drivers.h"
#include "config/music/dx_music/dx_music.h"
#include "config/shell/settings_store.h"
#include "config/shell/summary_texts.h"
#include "config/shell/system_info.h"
#include "config/shell/vlmconfig.h"
#include "config/shell/wide_text.h"

int32_t sheetX, sheetY, sheetWidth, sheetHeight;

namespace {

PROPSHEETPAGEW summaryPage;
SettingsRecord *summaryRecord;
bool defaultsForced;
bool sheetApplied;
bool sheetClosing;  // the display tests have pressed Cancel

struct ControlText {
  int id;
  const char *text;
};

const ControlText kLabels[] = {
    {1003, "Grafika"},
    {1007, "Ekran"},
    {1008, "Renderer"},
    {1010, "Rozdzielczość ekranu"},
    {1000, "Dźwięk"},
    {1012, "Sterow."},
    {1002, "MIDI"},
    {1014, "Sterow."},
    {1004, "Informacje o systemie"},
    {1021, "Typ CPU"},
    {1025, "RAM"},
};

void SetText(HWND page, int id, const char *text) {
  std::wstring wide = Widen(text);
  SendDlgItemMessageW(page, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void CentreSheet() {
  int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  RECT rect;
  GetWindowRect(sheetWindow, &rect);
  sheetWidth = rect.right - rect.left;
  sheetHeight = rect.bottom - rect.top;
  sheetX = (screenWidth - sheetWidth) / 2;
  sheetY = (screenHeight - sheetHeight) / 2;
  SetWindowPos(sheetWindow, HWND_NOTOPMOST, sheetX, sheetY, sheetWidth,
               sheetHeight, SWP_SHOWWINDOW);
}

// Defaults that the user must not be able to refuse: they are saved when
// the sheet closes, whichever way, and Cancel is disabled so as not to
// promise otherwise. Not while the display tests' press of Cancel is on its
// way: whether a sheet acts on a press of a disabled button is not
// documented, and the sheet must close.
void ForceDefaults() {
  defaultsForced = true;
  if (!sheetClosing) EnableWindow(GetDlgItem(sheetWindow, IDCANCEL), FALSE);
}

void ShowDeviceTexts(HWND page) {
  BuildSummaryTexts(summaryRecord);
  SetText(page, 1016, summaryTexts.displayDriver);
  SetText(page, 1017, summaryTexts.renderer);
  SetText(page, 1018, summaryTexts.screenMode);
  SetText(page, 1019, summaryTexts.soundDriver);
  SetText(page, 1020, summaryTexts.midiPort);
  SetText(page, 1023, systemInfo.cpuText);
  SetText(page, 1024, systemInfo.memoryText);
}

void InitSummaryPage(HWND page, const PROPSHEETPAGEW *description) {
  sheetWindow = GetParent(page);
  summaryRecord = reinterpret_cast<SettingsRecord *>(description->lParam);

  CentreSheet();
  ApplyRendererRules(*summaryRecord);
  sheetClosing = !TestDisplayDrivers(sheetWindow, *summaryRecord);
  // The defaults and the processor line need the clock, measured since the
  // start beside the enumeration and the display tests where the process
  // has a processor to spare (otherwise already done).
  WaitForSystemInfo();
  ValidateSettings(summaryRecord);
  BuildSummaryTexts(summaryRecord);
  for (const ControlText &label : kLabels) SetText(page, label.id, label.text);
}

}  // namespace

bool SheetWasApplied() { return sheetApplied; }
bool DefaultsWereForced() { return defaultsForced; }
bool SaveAfterSheet(INT_PTR result) {
  return result != 0 || sheetApplied || defaultsForced;
}

void ValidateSettings(SettingsRecord *record) {
  if (IsGuidZero(record->midiGuid)) {
    ChooseDefaultGraphics(*record);
    ChooseDefaultSound(*record);
    ForceDefaults();
    SetDefaultKeyboardKeys();
    SetDefaultControllerButtons();
  }
  if (!SelectSavedDisplayDriver(*record)) {
    ChooseDefaultGraphics(*record);
    ForceDefaults();
  }
  if (!ValidateSavedSound(*record)) {
    ChooseDefaultSound(*record);
    ForceDefaults();
  }
}

void BuildSummaryTexts(SettingsRecord *record) {
  BuildSummaryTextsFor(*record, summaryTexts);
}

INT_PTR CALLBACK SummaryPageProc(HWND page, UINT message, WPARAM,
                                 LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitSummaryPage(page, reinterpret_cast<const PROPSHEETPAGEW *>(lParam));
      return FALSE;
    case WM_NOTIFY: {
      const NMHDR *header = reinterpret_cast<const NMHDR *>(lParam);
      if (header->code == static_cast<UINT>(PSN_SETACTIVE)) {
        ShowDeviceTexts(page);
        SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      // The sheet sends PSN_APPLY to every page when OK is pressed; the
      // settings are saved after the sheet has closed.
      if (header->code == static_cast<UINT>(PSN_APPLY)) sheetApplied = true;
      return FALSE;
    }
    default:
      return FALSE;
  }
}

void CreateSummaryPage(HINSTANCE instance) {
  defaultsForced = false;
  sheetApplied = false;
  sheetClosing = false;
  summaryPage.dwSize = PROPSHEETPAGEW_V1_SIZE;
  summaryPage.dwFlags = PSP_USETITLE | PSP_USECALLBACK;
  summaryPage.hInstance = instance;
  summaryPage.pszTemplate = MAKEINTRESOURCEW(101);
  summaryPage.pfnDlgProc = SummaryPageProc;
  summaryPage.pszTitle = L"Obecne ustawienia";
  summaryPage.lParam = reinterpret_cast<LPARAM>(&settings);
  summaryPage.pfnCallback = AllowPageCallback;
  pageHandles[PAGE_SUMMARY] = CreatePropertySheetPageW(&summaryPage);
  FindDataDrive();
}
