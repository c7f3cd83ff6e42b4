// Program-wide state of VLMConfig and the one error box.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include "config/shell/startup_rules.h"  // the exit codes

extern HINSTANCE appInstance;  // the module instance from WinMain
extern HWND sheetWindow;       // the property sheet, valid while it is open

enum { PAGE_COUNT = 4 };
enum { PAGE_SUMMARY = 0, PAGE_GRAPHICS = 1, PAGE_SOUND = 2, PAGE_CONTROLS = 3 };

// Filled by the page-creation operations, each at its own tab position.
extern HPROPSHEETPAGE pageHandles[PAGE_COUNT];

typedef void (*PageCreator)(HINSTANCE instance);
extern const PageCreator PageCreators[PAGE_COUNT];

// Page callback of the summary and controls pages: allows creation.
UINT CALLBACK AllowPageCallback(HWND window, UINT message,
                                LPPROPSHEETPAGEW page);


int InitializeConfiguration(HINSTANCE instance);
int EnumerateDevices();
void FreeDevices();
int BuildSheetHeader(HINSTANCE instance);

// The utility's only user message box.
void ShowError(const char *text);
