// Program-wide state of VLMConfig and the one error box.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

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
                                LPPROPSHEETPAGEA page);

// Exit codes of the start-up sequence.
enum {
  EXIT_PAGE_FAILED = 2,
  EXIT_NO_REGISTRY_KEY = 16,
  EXIT_NO_SOUND_DRIVER = 0x40,
  EXIT_NO_MIDI_PORT = 0x80,
  EXIT_NO_DISPLAY_DRIVER = 0x800,
};

int InitializeConfiguration(HINSTANCE instance);
int EnumerateDevices();
void FreeDevices();
int BuildSheetHeader(HINSTANCE instance);

// The utility's only user message box.
void ShowError(const char *text);
