// The sound page ("Dźwięk"), dialog template 105.
#include "config/sound_page/sound_page.h"

#include <commctrl.h>
#include <prsht.h>

#include "config/Sound/dx_sound/dx_snd.h"
#include "config/Sound/dx_sound/speaker_test.h"
#include "config/Sound/eax/eax.h"
#include "config/music/dx_music/sound_choices.h"
#include "config/resources/resource.h"
#include "config/shell/settings_record.h"
#include "config/shell/vlmconfig.h"
#include "config/shell/wide_text.h"
#include "config/sound_page/sound_page_rules.h"

namespace {

// These must match the control numbers in the dialog template, since the controls are reached by
// number alone.
enum {
  IDC_DRIVER_GROUP = 1025,
  IDC_DRIVER_LIST = 1024,
  IDC_TEST = 1038,
  IDC_REVERSE = 1067,
  IDC_EAX = 1111,
  IDC_PORT_GROUP = 1027,
  IDC_PORT_LIST = 1028,
  IDC_HINT = 1115,
  IDC_REVERB = 1108,
  IDC_CHORUS = 1109,
};

// Indexed by testPosition, so the order must follow the values of the test positions. The button
// names the speaker that the next click will play.
const char *const TestButtonTexts[3] = {"Testuj środek", "Testuj lewy",
                                        "Testuj prawy"};

const struct {
  int id;
  const char *text;
} PageTexts[] = {
    {IDC_DRIVER_GROUP, "Ster. dźwięku"},
    {IDC_TEST, "Testuj środek"},
    {IDC_REVERSE, "Głośniki odwrotnie"},
    {IDC_EAX, "EAX"},
    {IDC_PORT_GROUP, "Port DirectMusic"},
    {IDC_HINT, "Odznaczenie zwiększy wydajność, lecz zmniejszy jakość dźwięku."},
    {IDC_REVERB, "Echo"},
    {IDC_CHORUS, "Chór"},
};

// Kept at file scope because FillSoundPage and ReadSoundPage receive only the window;
// WM_INITDIALOG replaces it when the page description carries a record.
SettingsRecord *record = &settings;  // the page's creation parameter
int testPosition;
PROPSHEETPAGEW pageDescription;

bool Checked(HWND page, int id) {
  return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

void SetChecked(HWND page, int id, bool on) {
  CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED);
}

// An empty selection comes back as CB_ERR, which is -1, the value that SoundPageControls uses for
// nothing selected.
SoundPageControls ControlState(HWND page) {
  SoundPageControls c = {};
  c.driverSelection =
      (int32_t)SendDlgItemMessageW(page, IDC_DRIVER_LIST, CB_GETCURSEL, 0, 0);
  c.reverseChecked = Checked(page, IDC_REVERSE);
  c.eaxChecked = Checked(page, IDC_EAX);
  c.portSelection =
      (int32_t)SendDlgItemMessageW(page, IDC_PORT_LIST, CB_GETCURSEL, 0, 0);
  c.reverbEnabled = IsWindowEnabled(GetDlgItem(page, IDC_REVERB)) != 0;
  c.reverbChecked = Checked(page, IDC_REVERB);
  c.chorusEnabled = IsWindowEnabled(GetDlgItem(page, IDC_CHORUS)) != 0;
  c.chorusChecked = Checked(page, IDC_CHORUS);
  return c;
}

void ShowTestPosition(HWND page) {
  SetDlgItemUtf8(page, IDC_TEST, TestButtonTexts[testPosition]);
}

// Adds a UTF-8 text to a list.
void AddItem(HWND page, int id, const char *text) {
  // List positions serve directly as driver and port indexes, so items must be added in index
  // order and the lists must not sort them.
  std::wstring wide = Widen(text);
  SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, (LPARAM)wide.c_str());
}

// DirectSound's cooperative level takes the application's top-level
// window, never the page: the sheet.
HWND SheetOf(HWND page) { return sheetWindow ? sheetWindow : GetParent(page); }

}  // namespace

// Takes the present control state first because FillSoundControls leaves the check of a disabled
// box as it finds it; starting from an empty state would lose that check. The call can also clear
// MIDI options in the record, so filling is not purely a display step.
void FillSoundPage(HWND page) {
  SettingsRecord &s = *record;
  SoundPageControls c = ControlState(page);
  FillSoundControls(s, c);

  // The page is filled again on every activation, so without emptying the lists their entries
  // would be added twice.
  SendDlgItemMessageW(page, IDC_DRIVER_LIST, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessageW(page, IDC_PORT_LIST, CB_RESETCONTENT, 0, 0);
  for (int32_t i = 0; i < s.soundDriverCount; i++) {
    const SoundDriverEntry *driver = SoundDriverAt(s.soundDrivers, s.soundDriverCount, i);
    if (!driver) break;
    AddItem(page, IDC_DRIVER_LIST, driver->description ? driver->description : "");
  }
  // For an empty list the selection is -1, which leaves the combo box with nothing selected.
  SendDlgItemMessageW(page, IDC_DRIVER_LIST, CB_SETCURSEL, (WPARAM)c.driverSelection, 0);

  ShowTestPosition(page);
  SetDlgItemUtf8(page, IDC_REVERSE, "Głośniki odwrotnie");
  SetChecked(page, IDC_REVERSE, c.reverseChecked);
  SetChecked(page, IDC_EAX, c.eaxChecked);

  for (int32_t i = 0; i < s.midiPortCount && i < MAX_MIDI_PORTS; i++)
    AddItem(page, IDC_PORT_LIST, s.midiPorts[i].name);
  SendDlgItemMessageW(page, IDC_PORT_LIST, CB_SETCURSEL, (WPARAM)c.portSelection, 0);

  EnableWindow(GetDlgItem(page, IDC_REVERB), c.reverbEnabled);
  SetChecked(page, IDC_REVERB, c.reverbChecked);
  EnableWindow(GetDlgItem(page, IDC_CHORUS), c.chorusEnabled);
  SetChecked(page, IDC_CHORUS, c.chorusChecked);
}

// Rebuilds all the sound and MIDI choices from the whole page, whichever control changed, so the
// controls must already be filled when this runs.
void ReadSoundPage(HWND page) { ReadSoundControls(ControlState(page), *record); }

INT_PTR CALLBACK SoundPageProc(HWND page, UINT message, WPARAM wParam,
                               LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      for (const auto &t : PageTexts) SetDlgItemUtf8(page, t.id, t.text);
      // A property sheet page gets its own PROPSHEETPAGEW in lParam here; the record is the lParam
      // inside that structure, set by CreateSoundPage.
      const PROPSHEETPAGEW *description = reinterpret_cast<const PROPSHEETPAGEW *>(lParam);
      if (description && description->lParam)
        record = reinterpret_cast<SettingsRecord *>(description->lParam);
      SettingsRecord &s = *record;
      testPosition = TEST_CENTRE;
      // The EAX check asks the driver that the page shows.
      s.soundGuid = SoundDriverGuid(
          SoundDriverAt(s.soundDrivers, s.soundDriverCount, SndDriverIndex(s.soundOptions)));
      if (!HasEaxSupport(SheetOf(page))) EnableWindow(GetDlgItem(page, IDC_EAX), FALSE);
      // Brings the stored GUID into line with the stored port index before the page is shown.
      s.midiGuid = MidiPortAt(s, s.midiPortIndex).portGuid;
      FillSoundPage(page);
      break;
    }
    case WM_NOTIFY: {
      // PSN_SETACTIVE comes each time the tab is shown, so the controls then follow the record
      // again.
      const NMHDR *header = reinterpret_cast<const NMHDR *>(lParam);
      // Saving belongs to the sheet: PSN_APPLY reads nothing here.
      if (header && header->code == (UINT)PSN_SETACTIVE) FillSoundPage(page);
      break;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (code == BN_CLICKED) {
        switch (id) {
          case IDC_TEST:
            // Plays the position named on the button, then advances and relabels it; advancing
            // first would play a different speaker from the one clicked.
            PlayTestSound(SheetOf(page), testPosition);
            testPosition = NextTestPosition(testPosition);
            ShowTestPosition(page);
            break;
          // Toggling a box does not change which controls are usable, so the record is updated
          // without refilling the page.
          case IDC_REVERSE:
          case IDC_REVERB:
          case IDC_CHORUS:
          case IDC_EAX:
            ReadSoundPage(page);
            break;
        }
      } else if (code == CBN_SELCHANGE && id == IDC_DRIVER_LIST) {
        // Read first, so that the EAX check asks the newly chosen driver.
        ReadSoundPage(page);
        HWND eax = GetDlgItem(page, IDC_EAX);
        // A supporting driver only makes the box available and leaves its check alone. Otherwise
        // SND_USE_EAX, which ReadSoundPage may just have stored, must be cleared before
        // FillSoundPage, or the refill would check the box again.
        if (HasEaxSupport(SheetOf(page))) {
          EnableWindow(eax, TRUE);
        } else {
          SetChecked(page, IDC_EAX, false);
          record->soundOptions &= ~SND_USE_EAX;
          EnableWindow(eax, FALSE);
        }
        FillSoundPage(page);
      } else if (code == CBN_SELCHANGE && id == IDC_PORT_LIST) {
        // The read drops effects that the new port lacks, and the refill disables their boxes
        // without unchecking them. A checked "Echo" therefore survives a visit to a port without
        // reverb: choosing a port with reverb again reads the check and sets MIDI_REVERB once
        // more.
        ReadSoundPage(page);
        FillSoundPage(page);
      }
      break;
    }
  }
  return 0;
}

void CreateSoundPage(HINSTANCE instance) {
  PROPSHEETPAGEW &p = pageDescription;
  p = PROPSHEETPAGEW();
  // The version 1 size covers only the oldest fields, so common controls libraries that predate
  // the later ones accept the structure.
  p.dwSize = PROPSHEETPAGEW_V1_SIZE;
  p.dwFlags = PSP_USETITLE;
  p.hInstance = instance;
  p.pszTemplate = MAKEINTRESOURCEW(IDD_SOUND);
  p.pfnDlgProc = SoundPageProc;
  p.pszTitle = L"Dźwięk";
  p.lParam = reinterpret_cast<LPARAM>(&settings);
  pageHandles[PAGE_SOUND] = CreatePropertySheetPageW(&p);
}
