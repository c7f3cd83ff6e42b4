// The program-wide state that the sound modules use, for the test program.
#include "config/shell/settings_record.h"
#include "config/shell/vlmconfig.h"

SettingsRecord settings;
HINSTANCE appInstance;
HWND sheetWindow;
HPROPSHEETPAGE pageHandles[PAGE_COUNT];
