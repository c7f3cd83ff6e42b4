// VLMConfig's entry: the single-instance guard, the start-up sequence, the
// property sheet and the save decision.
#include "config/shell/vlmconfig.h"

#include <stddef.h>

#include "config/Sound/dx_sound/dx_snd.h"
#include "config/controls/controls_page.h"
#include "config/graphics/display_drivers.h"
#include "config/graphics/graphics_page.h"
#include "config/music/dx_music/dx_music.h"
#include "config/shell/settings_record.h"
#include "config/shell/dll_search.h"
#include "config/shell/settings_store.h"
#include "config/shell/summary_page.h"
#include "config/shell/system_info.h"
#include "config/shell/wide_text.h"
#include "config/sound_page/sound_page.h"

// The sheet and its pages use the structures of the first common-controls
// version, which every Windows since 95 understands.
#if !defined(_WIN64)
static_assert(offsetof(PROPSHEETHEADERW, pfnCallback) +
                      sizeof(PFNPROPSHEETCALLBACK) == 40,
              "version-1 sheet header");
static_assert(offsetof(PROPSHEETPAGEW, pcRefParent) + sizeof(UINT *) == 40,
              "version-1 page description");
#endif

HINSTANCE appInstance;
HWND sheetWindow;
// Each page creator stores its handle in its own slot, and the sheet header points at this array.
HPROPSHEETPAGE pageHandles[PAGE_COUNT];
SettingsRecord settings;

// InitializeConfiguration calls entry N and then expects pageHandles[N] to be set, so the order
// must follow the page indices. It is also the order of the tabs.
const PageCreator PageCreators[PAGE_COUNT] = {
    CreateSummaryPage,
    CreateGraphicsPage,
    CreateSoundPage,
    CreateControlsPage,
};

namespace {

PROPSHEETHEADERW sheetHeader;
wchar_t sheetCaption[64];

}  // namespace

void ShowError(const char *text) {
  MessageBoxW(nullptr, Widen(text).c_str(), L"Błąd", MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST);
}

// On PSPCB_CREATE a nonzero answer lets the page be created and 0 would prevent it; the answer to
// other messages is ignored.
UINT CALLBACK AllowPageCallback(HWND, UINT message, LPPROPSHEETPAGEW) {
  return message == PSPCB_CREATE ? 1 : 0;
}

int EnumerateDevices() {
  settings.driverCount = EnumerateDisplayDrivers(&settings.drivers);
  settings.soundDriverCount = EnumerateSoundDrivers(&settings.soundDrivers);
  settings.midiPortCount = EnumerateMidiPorts(settings.midiPorts);

  int missing = CheckDeviceCounts(settings.driverCount, settings.soundDriverCount,
                                  settings.midiPortCount, ShowError);
  // On failure the lists are already freed on return, and the nonzero result travels up to become
  // the exit code.
  if (missing != 0) FreeDevices();
  return missing;
}

void FreeDevices() {
  FreeDisplayDrivers();
  FreeSoundDrivers();
  FreePortCapabilities();
}

int BuildSheetHeader(HINSTANCE instance) {
  // The copy is unbounded, so the caption must fit: 26 units plus 6 plus the terminator take 33 of
  // the 64.
  lstrcpyW(sheetCaption, L"Konfiguracja Velmora® Saga");
  lstrcatW(sheetCaption, L" v1.00");

  ZeroMemory(&sheetHeader, sizeof sheetHeader);
  sheetHeader.dwSize = PROPSHEETHEADERW_V1_SIZE;
  sheetHeader.dwFlags = PSH_USEICONID | PSH_NOAPPLYNOW;
  sheetHeader.hwndParent = nullptr;
  sheetHeader.hInstance = instance;
  // 132 is IDI_VLMCONFIG; PSH_USEICONID makes the sheet read this field as a resource rather than
  // an icon handle.
  sheetHeader.pszIcon = MAKEINTRESOURCEW(132);
  sheetHeader.pszCaption = sheetCaption;
  sheetHeader.nPages = PAGE_COUNT;
  sheetHeader.nStartPage = 0;
  sheetHeader.phpage = pageHandles;
  return 0;
}

// The first nonzero result ends the start and keeps the sheet from opening. The settings are
// loaded before the pages are created, and the header comes last, once every page handle is known
// to be set.
int InitializeConfiguration(HINSTANCE instance) {
  DetectSystemInfo();

  int result = CheckRegistryKeys();
  if (result != 0) return result;

  result = EnumerateDevices();
  if (result != 0) return result;

  LoadSettings();

  for (int tab = 0; tab < PAGE_COUNT; ++tab) {
    PageCreators[tab](instance);
    if (pageHandles[tab] == nullptr) return EXIT_PAGE_FAILED;
  }
  return BuildSheetHeader(instance);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  RestrictDllSearch();
  HANDLE mutex = CreateMutexW(nullptr, TRUE, L"BAI Application Setup");
  appInstance = instance;

  // The error code is read before any further system call can overwrite it. A second instance
  // still gets a mutex handle, but with ERROR_ALREADY_EXISTS (183), which skips everything up to
  // the clean-up and becomes the exit code.
  DWORD exitCode = GetLastError();
  if (exitCode != ERROR_ALREADY_EXISTS) {
    InitCommonControls();
    exitCode |= static_cast<DWORD>(InitializeConfiguration(instance));
    if (exitCode == 0) {
      // The call is modal and returns when the sheet closes; SaveAfterSheet turns its result into
      // the save decision.
      INT_PTR closed = PropertySheetW(&sheetHeader);
      sheetWindow = nullptr;  // gone with the sheet
      if (SaveAfterSheet(closed)) exitCode = static_cast<DWORD>(SaveSettings());
      // Freeing comes after saving, so the device lists that the settings record points to still
      // exist while SaveSettings runs.
      FreeDevices();
    }
  }
  WaitForSystemInfo();  // the clock measurement of a start that ended early
  ReleaseMutex(mutex);
  return static_cast<int>(exitCode);
}
