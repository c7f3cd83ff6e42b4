// The sound page in a sheet of its own, on fake drivers.
#include "config/sound_page/sound_page.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "config/Sound/dx_sound/dx_snd.h"
#include "config/music/dx_music/sound_choices.h"
#include "config/shell/settings_record.h"
#include "config/shell/vlmconfig.h"
#include "tests/win/sound/sound_fakes.h"
#include "tests/win/test_sheet.h"

namespace {

enum {
  DRIVERS = 1024, TEST = 1038, REVERSE = 1067, EAX = 1111, PORTS = 1028,
  REVERB = 1108, CHORUS = 1109,
};

const GUID kPlainSynth = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kChorusSynth = {0x33333333, 0, 0, {0}};
const GUID kSecondDriver = {0xD0000001, 0, 0, {0}};  // the fake list's driver 1

// SetUp prepares two drivers and three ports but opens no window, so a test can still choose the
// port and the option words that the page picks up in Open.
class SoundPage : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();
    memset(&settings, 0, sizeof(settings));
    UseFakeDirectSound(FakeDriver());
    UseFakeSoundDriverList(2);
    // Has to come after UseFakeSoundDriverList, whose two entries it reads: 0 is the primary
    // driver, 1 has the GUID kSecondDriver.
    settings.soundDriverCount = EnumerateSoundDrivers(&settings.soundDrivers);
    // The tests choose ports by their place here: 0 has no abilities, 1 is the preferred one with
    // all of them, 2 has chorus alone.
    Port(kPlainSynth, false, false, false, "Syntezator zwykły");
    Port(PreferredSynthGuid, true, true, true, "Syntezator preferowany");
    Port(kChorusSynth, false, false, true, "Tylko chór");
  }
  void TearDown() override {
    // The sheet goes first and its remaining messages are dispatched, so that no page code runs
    // after the driver list is freed and the real DirectSound is back.
    if (sheet) DestroyWindow(sheet);
    DispatchPendingMessages();
    sheetWindow = nullptr;
    FreeSoundDrivers();
    UseRealDirectSound();
    EXPECT_EQ(0, FakeObjectsAlive());
  }
  // Appends an entry, so the order of the calls gives the index; the count starts at 0 because
  // SetUp cleared the settings.
  void Port(const GUID &g, bool dls, bool reverb, bool chorus, const char *name) {
    MidiPortEntry &e = settings.midiPorts[settings.midiPortCount++];
    e.portGuid = g;
    e.supportsDls = dls;
    e.supportsReverb = reverb;
    e.supportsChorus = chorus;
    strcpy(e.name, name);
  }
  // Called once the settings are ready. The page handle is created first, then the sheet that
  // shows it, and only then is there a page window for the helpers below to address.
  void Open() {
    CreateSoundPage(GetModuleHandleA(nullptr));
    ASSERT_NE(nullptr, pageHandles[PAGE_SOUND]);
    sheet = OpenModelessSheet(GetModuleHandleA(nullptr), "Dźwięk", &pageHandles[PAGE_SOUND], 1);
    ASSERT_NE(nullptr, sheet);
    sheetWindow = sheet;
    page = PropSheet_GetCurrentPageHwnd(sheet);
    ASSERT_NE(nullptr, page);
    DispatchPendingMessages();
  }
  std::string Text(int id) { return DialogText(page, id); }
  bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(page, id)) != 0; }
  bool Checked(int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
  void Click(int id) {
    // BM_CLICK makes the button notify its parent by itself, unlike the list selection in Select.
    SendDlgItemMessageA(page, id, BM_CLICK, 0, 0);
    DispatchPendingMessages();
  }
  void Select(int list, int index) {
    SendDlgItemMessageA(page, list, CB_SETCURSEL, index, 0);
    // CB_SETCURSEL changes the selection without telling the parent, so the notification that a
    // user's choice would cause is sent by hand.
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE),
                 (LPARAM)GetDlgItem(page, list));
    DispatchPendingMessages();
  }
  // DirectSound's cooperative level got the top-level window every time.
  void ExpectTheSheetForDirectSound() {
    // Without this an empty log would pass, as the loop would have nothing to compare.
    ASSERT_FALSE(fakeLog.cooperativeWindows.empty());
    for (HWND window : fakeLog.cooperativeWindows) EXPECT_EQ(sheet, window) << "not the page";
  }
  int Selection(int list) { return (int)SendDlgItemMessageA(page, list, CB_GETCURSEL, 0, 0); }

  HWND sheet = nullptr;
  HWND page = nullptr;
};

}  // namespace

TEST_F(SoundPage, TextsAndLists) {
  // This value makes the page show driver 1; driver 0 goes with 0, as the driver change test below
  // shows.
  settings.soundOptions = 0x01000000;
  settings.midiPortIndex = 2;
  Open();
  const struct {
    int id;
    const char *text;
  } texts[] = {
      {1025, "Ster. dźwięku"}, {TEST, "Testuj środek"}, {REVERSE, "Głośniki odwrotnie"},
      {EAX, "EAX"}, {1027, "Port DirectMusic"},
      {1115, "Odznaczenie zwiększy wydajność, lecz zmniejszy jakość dźwięku."},
      {REVERB, "Echo"}, {CHORUS, "Chór"},
  };
  for (const auto &t : texts) EXPECT_EQ(t.text, Text(t.id)) << t.id;
  EXPECT_EQ(2, (int)SendDlgItemMessageA(page, DRIVERS, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(1, Selection(DRIVERS));
  EXPECT_EQ(3, (int)SendDlgItemMessageA(page, PORTS, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(2, Selection(PORTS));
  EXPECT_EQ("Tylko chór", ComboItem(page, PORTS, 2));
  // The page took the GUIDs of the driver and port it shows.
  EXPECT_TRUE(GuidEqual(kSecondDriver, settings.soundGuid));
  EXPECT_TRUE(GuidEqual(kChorusSynth, settings.midiGuid));
}

TEST_F(SoundPage, TestButtonPlaysCentreLeftRight) {
  settings.midiPortIndex = 1;
  settings.midiOptions = 0x100013;
  Open();
  // The caption names the speaker that the next click will test: the first click plays the centre
  // and leaves "left" on the button.
  const char *after[] = {"Testuj lewy", "Testuj prawy", "Testuj środek"};
  for (const char *text : after) {
    Click(TEST);
    EXPECT_EQ(text, Text(TEST));
  }
  // DirectSound's pan runs from -10000, left only, to 10000, right only, with 0 in the middle.
  EXPECT_EQ((std::vector<LONG>{0, -10000, 10000}), fakeLog.pans);
  EXPECT_EQ(0x100013u, settings.midiOptions) << "the test changes no setting";

  Click(REVERSE);
  EXPECT_TRUE(settings.soundOptions & SND_REVERSE_SPEAKERS);
  // Drops the first round, so the list below holds only the three clicks made with the speakers
  // reversed.
  fakeLog.pans.clear();
  for (int i = 0; i < 3; i++) Click(TEST);
  // The captions go round as before, but the left test now plays at 10000 and the right one at
  // -10000.
  EXPECT_EQ((std::vector<LONG>{0, 10000, -10000}), fakeLog.pans);
  EXPECT_EQ("Testuj środek", Text(TEST));
  ExpectTheSheetForDirectSound();
}

// The EAX check asks the driver just chosen, not the one before it.
TEST_F(SoundPage, DriverChangeAsksTheNewDriverForEax) {
  FakeDriver d;
  d.eaxSupport = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
  // Ties the answer to the GUID the device was opened with, so a check made before the page stores
  // the new GUID would leave the box in the wrong state.
  d.eaxOnlyOnOneDriver = true;
  d.eaxDriver = kSecondDriver;
  // Replaces the driver set by SetUp and empties the log; the list of two drivers stays.
  UseFakeDirectSound(d);
  Open();
  EXPECT_FALSE(Enabled(EAX)) << "driver 0 has no EAX";

  Select(DRIVERS, 1);
  EXPECT_TRUE(Enabled(EAX));
  EXPECT_FALSE(Checked(EAX)) << "enabled, not checked";
  EXPECT_EQ(0x01000000u, settings.soundOptions);
  EXPECT_TRUE(GuidEqual(kSecondDriver, settings.soundGuid));
  Click(EAX);
  EXPECT_EQ(0x01000000u | SND_USE_EAX, settings.soundOptions);

  Select(DRIVERS, 0);
  EXPECT_FALSE(Enabled(EAX));
  EXPECT_FALSE(Checked(EAX));
  // Both parts are gone: the driver's value is 0 again, and SND_USE_EAX is not kept for a driver
  // that lacks it.
  EXPECT_EQ(0u, settings.soundOptions);
  GUID zero = {};
  // The primary driver is listed with a null GUID, which the settings hold as all zeros.
  EXPECT_TRUE(GuidEqual(zero, settings.soundGuid));
  EXPECT_EQ(0, FakeObjectsAlive()) << "every check closed its device";
  ExpectTheSheetForDirectSound();
}

TEST_F(SoundPage, PortAbilitiesDriveEchoAndChorus) {
  // Port 1 has all three abilities and is the preferred one, so opening the page has no reason to
  // drop an option.
  settings.midiPortIndex = 1;
  settings.midiOptions = 0x100013;
  Open();
  EXPECT_TRUE(Enabled(REVERB) && Checked(REVERB));
  EXPECT_TRUE(Enabled(CHORUS) && Checked(CHORUS));
  EXPECT_EQ(0x100013u, settings.midiOptions) << "merely visiting keeps the values";

  Select(PORTS, 0);
  EXPECT_FALSE(Enabled(REVERB));
  EXPECT_FALSE(Enabled(CHORUS));
  EXPECT_TRUE(Checked(REVERB)) << "a disabled box keeps its mark";
  EXPECT_EQ(0u, settings.midiOptions) << "bit 0 is 0 whatever the box shows";
  EXPECT_TRUE(GuidEqual(kPlainSynth, settings.midiGuid));

  Select(PORTS, 2);
  EXPECT_FALSE(Enabled(REVERB));
  EXPECT_TRUE(Enabled(CHORUS));
  // The chorus mark set on port 1 survived port 0 and counts again now that its box is enabled;
  // echo is still marked but disabled, so it adds nothing.
  EXPECT_EQ(MIDI_CHORUS, settings.midiOptions);

  // Back to the preferred port: bit 4 again, XG never; the mark that
  // "Echo" kept while disabled counts again.
  Select(PORTS, 1);
  EXPECT_EQ(MIDI_PREFERRED_PORT | MIDI_CHORUS | MIDI_REVERB, settings.midiOptions);
  Click(REVERB);
  // Unchecking takes away the echo bit alone; the other two stay.
  EXPECT_EQ(MIDI_PREFERRED_PORT | MIDI_CHORUS, settings.midiOptions);
}

TEST_F(SoundPage, VisitingAPortWithoutDlsDropsXg) {
  settings.midiPortIndex = 2;
  settings.midiOptions = 0x100012;
  Open();
  // Opening the page is enough to change the value: port 2 is not the preferred one and has no
  // DLS, so of 0x100012 only the chorus bit remains.
  EXPECT_EQ(MIDI_CHORUS, settings.midiOptions);
  EXPECT_TRUE(Checked(CHORUS));
}
