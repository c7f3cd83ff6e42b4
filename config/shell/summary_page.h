// The first tab, "Obecne ustawienia".
#pragma once

#include <windows.h>

#include "config/shell/settings_record.h"

void CreateSummaryPage(HINSTANCE instance);
INT_PTR CALLBACK SummaryPageProc(HWND window, UINT message, WPARAM wParam,
                                 LPARAM lParam);
void ValidateSettings(SettingsRecord *record);
void BuildSummaryTexts(SettingsRecord *record);

// The sheet's place, recorded when the summary page centres it; the display
// tests put the sheet back there after every mode switch.
extern int32_t sheetX, sheetY, sheetWidth, sheetHeight;

// What the sheet's close means for saving: OK was pressed (the sheet sent
// PSN_APPLY), or defaults were substituted, which Cancel cannot refuse (it
// is disabled unless the display tests are already closing the sheet).
bool SheetWasApplied();
bool DefaultsWereForced();
// Whether the settings are saved once PropertySheetW has returned `result`:
// after OK, after a failure of the sheet itself, and after forced
// defaults.
bool SaveAfterSheet(INT_PTR result);
