/*
 * Exercises the DirectSound layer from driver enumeration up to the speaker test, mostly against a
 * fake driver whose failures are chosen per case and whose calls are recorded in fakeLog. The
 * layer keeps one current device: OpenSoundDevice sets it, the buffer functions depend on it, and
 * CloseSoundDevice clears it. Buffers are released before the device is closed. PlayTestSound goes
 * through that whole sequence by itself, taking driver and speaker order from the global settings.
 * Two tests use the real DirectSound to cover what the fake cannot show.
 */
#include "config/Sound/dx_sound/dx_snd.h"

#include <gtest/gtest.h>
#include <string.h>

#include "config/resources/test_sound.h"
#include "config/shell/settings_record.h"
#include "tests/win/sound/sound_fakes.h"

namespace {

// The device is closed while the fake is still installed, so its objects are released through the
// layer that made them. Only then is the real library put back and the count of living objects
// meaningful.
class SoundLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(&settings, 0, sizeof(settings));
    UseFakeDirectSound(FakeDriver());
  }
  void TearDown() override {
    CloseSoundDevice();
    UseRealDirectSound();
    EXPECT_EQ(0, FakeObjectsAlive()) << "a DirectSound object was left behind";
  }
};

// Type 10 is RT_RCDATA, and a null module means the test program itself. The memory belongs to the
// loaded module, so the caller must not free it. A missing resource gives null.
const unsigned char *StoredClip() {
  HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCEA(IDR_TEST_SOUND), MAKEINTRESOURCEA(10));
  return r ? static_cast<const unsigned char *>(LockResource(LoadResource(nullptr, r)))
           : nullptr;
}

}  // namespace

TEST_F(SoundLayer, EnumerationCopiesDriversAndStopsAtTwenty) {
  UseFakeSoundDriverList(25);
  // The list belongs to the sound layer: the caller gets a pointer to it and gives it up with
  // FreeSoundDrivers.
  SoundDriverList *list = nullptr;
  EXPECT_EQ(20, EnumerateSoundDrivers(&list));
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(nullptr, list->entries[0].guid) << "the primary driver has no GUID";
  EXPECT_STREQ("Podstawowy sterownik", list->entries[0].description);
  ASSERT_NE(nullptr, list->entries[19].guid);
  // Entry 19 is the last one kept of the 25 offered, and 19 is 0x13 in the GUID.
  EXPECT_EQ(0xD0000013u, list->entries[19].guid->Data1);
  EXPECT_STREQ("Karta 19", list->entries[19].description);
  EXPECT_STREQ("karta19.drv", list->entries[19].module);
  FreeSoundDrivers();
  // The list itself stays readable after the release; its count and its strings are cleared, which
  // is what lets a second release find nothing to free.
  EXPECT_EQ(0, list->count);
  EXPECT_EQ(nullptr, list->entries[19].description);
  FreeSoundDrivers();  // twice is harmless (start-up failure, then exit)
}

// Wine with ALSA's null device: "Primary Sound Driver" without a GUID
// first, then the ALSA outputs.
TEST_F(SoundLayer, EnumerationOfWinesDrivers) {
  UseRealDirectSound();
  SoundDriverList *list = nullptr;
  int count = EnumerateSoundDrivers(&list);
  for (int i = 0; i < count; i++)
    printf("driver %d: \"%s\" \"%s\" guid %s\n", i, list->entries[i].description,
           list->entries[i].module, list->entries[i].guid ? "yes" : "none");
  ASSERT_GE(count, 1) << "no sound driver: is HOME/.asoundrc the null device?";
  EXPECT_STREQ("Primary Sound Driver", list->entries[0].description);
  EXPECT_EQ(nullptr, list->entries[0].guid);
  FreeSoundDrivers();
}

TEST_F(SoundLayer, OpenFailuresLeaveNoDevice) {
  // The first pass fails at creation. The second creates the object and is then refused the
  // cooperative level, so the layer must release what it already holds; the count of living
  // objects is checked in each pass for that reason.
  for (int cooperative = 0; cooperative < 2; cooperative++) {
    FakeDriver d;
    d.createFails = !cooperative;
    d.cooperativeLevelFails = cooperative;
    UseFakeDirectSound(d);
    GUID g = {};
    EXPECT_EQ(nullptr, OpenSoundDevice(nullptr, &g, 0));
    EXPECT_EQ(nullptr, CurrentSoundDevice());
    // Without a current device the buffer functions must return null, not call through a null
    // pointer.
    EXPECT_EQ(nullptr, CreatePrimaryBuffer(&PrimaryWaveFormat));
    EXPECT_EQ(nullptr, CreateSecondaryBuffer(64, &TestSoundFormat, false, 0));
    EXPECT_EQ(0, FakeObjectsAlive());
  }
}

TEST_F(SoundLayer, OpenFlagsChooseLevelAndPrimaryBuffer) {
  struct Case {
    DWORD open;
    DWORD level;
    DWORD primaryFlags;
  } cases[] = {
      {0, DSSCL_NORMAL, DSBCAPS_PRIMARYBUFFER},
      {OPEN_PRIMARY_3D, DSSCL_NORMAL, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D},
      {OPEN_EXCLUSIVE, DSSCL_EXCLUSIVE, DSBCAPS_PRIMARYBUFFER},
  };
  for (const Case &c : cases) {
    UseFakeDirectSound(FakeDriver());
    GUID g = {};
    ASSERT_NE(nullptr, OpenSoundDevice(nullptr, &g, c.open));
    EXPECT_EQ(c.level, fakeLog.cooperativeLevel);
    LPDIRECTSOUNDBUFFER primary = CreatePrimaryBuffer(&PrimaryWaveFormat);
    ASSERT_NE(nullptr, primary) << "a refused SetFormat is accepted";
    EXPECT_EQ(c.primaryFlags, fakeLog.bufferFlags.back());
    // DirectSound demands a size of zero for the primary buffer, which belongs to the device.
    EXPECT_EQ(0u, fakeLog.bufferBytes.back());
    EXPECT_TRUE(ReleaseSoundBuffer(primary));
    CloseSoundDevice();
    EXPECT_EQ(nullptr, CurrentSoundDevice());
  }
}

TEST_F(SoundLayer, SecondaryBufferFlags) {
  GUID g = {};
  ASSERT_NE(nullptr, OpenSoundDevice(nullptr, &g, 0));
  // The extra flags are added to a fixed set: 0x100E2 with DSBCAPS_LOCSOFTWARE, which is 8, gives
  // 0x100EA. A 3D buffer starts from a different set.
  struct Case {
    bool is3D;
    DWORD extra, flags;
  } cases[] = {
      {false, 0, 0x100E2},
      {false, DSBCAPS_LOCSOFTWARE, 0x100EA},
      {true, 0, 0x240B2},
  };
  for (const Case &c : cases) {
    LPDIRECTSOUNDBUFFER b = CreateSecondaryBuffer(1000, &TestSoundFormat, c.is3D, c.extra);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(c.flags, fakeLog.bufferFlags.back());
    EXPECT_EQ(1000u, fakeLog.bufferBytes.back());
    LPDIRECTSOUND3DBUFFER b3 = Query3DBuffer(b);
    EXPECT_EQ(c.is3D, b3 != nullptr);
    // Without 3D the query gave null, and releasing null reports false, so the one comparison
    // serves both kinds of buffer.
    EXPECT_EQ(c.is3D, Release3DBuffer(b3));
    ReleaseSoundBuffer(b);
  }
  EXPECT_FALSE(ReleaseSoundBuffer(nullptr));
  EXPECT_FALSE(Release3DBuffer(nullptr));
  EXPECT_EQ(nullptr, Query3DBuffer(nullptr));
}

TEST_F(SoundLayer, LostBufferIsRestoredOnce) {
  // One loss costs a failed lock, a restore and a second lock that succeeds. With two losses the
  // second lock fails as well and the layer gives up, without another restore. A failed restore
  // ends the attempt after the first lock.
  struct Case {
    int losses;
    bool restoreFails;
    bool locked;
    int locks, restores;
  } cases[] = {
      {0, false, true, 1, 0},
      {1, false, true, 2, 1},
      {2, false, false, 2, 1},  // lost again after the restore
      {1, true, false, 1, 1},
  };
  for (const Case &c : cases) {
    FakeDriver d;
    d.lockLosses = c.losses;
    d.restoreFails = c.restoreFails;
    UseFakeDirectSound(d);
    GUID g = {};
    ASSERT_NE(nullptr, OpenSoundDevice(nullptr, &g, 0));
    LPDIRECTSOUNDBUFFER b = CreateSecondaryBuffer(100, &TestSoundFormat, false, 0);
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    EXPECT_EQ(c.locked, LockSoundBuffer(b, 100, &p1, &n1, &p2, &n2, 0)) << c.losses;
    EXPECT_EQ(c.locks, fakeLog.locks);
    EXPECT_EQ(c.restores, fakeLog.restores);
    if (c.locked) UnlockSoundBuffer(b, p1, n1, p2, n2);
    ReleaseSoundBuffer(b);
    CloseSoundDevice();
  }
}

TEST_F(SoundLayer, PlayResults) {
  // Three outcomes: 1 for playing, -1 for a lost buffer that was restored, 0 for another error.
  // The caller needs -1 apart from 0, because restoring brings back the memory but not the
  // samples.
  struct Case {
    bool lost, fails;
    int result;
  } cases[] = {{false, false, 1}, {true, false, -1}, {false, true, 0}};
  for (const Case &c : cases) {
    FakeDriver d;
    d.playLost = c.lost;
    d.playFails = c.fails;
    UseFakeDirectSound(d);
    GUID g = {};
    ASSERT_NE(nullptr, OpenSoundDevice(nullptr, &g, 0));
    LPDIRECTSOUNDBUFFER b = CreateSecondaryBuffer(100, &TestSoundFormat, false, 0);
    EXPECT_EQ(c.result, PlaySoundBuffer(b, 0));
    EXPECT_EQ(c.lost ? 1 : 0, fakeLog.restores);
    ReleaseSoundBuffer(b);
    CloseSoundDevice();
  }
  EXPECT_EQ(0, PlaySoundBuffer(nullptr, 0));
}

TEST_F(SoundLayer, PanOutsideRangeIsNotApplied) {
  GUID g = {};
  ASSERT_NE(nullptr, OpenSoundDevice(nullptr, &g, 0));
  LPDIRECTSOUNDBUFFER b = CreateSecondaryBuffer(100, &TestSoundFormat, false, 0);
  // Both ends of the range are allowed. A value beyond them is refused before it reaches the
  // driver, not clamped: -10001 leaves the recorded pans unchanged.
  const struct {
    LONG pan;
    bool set;
  } cases[] = {{-10001, false}, {-10000, true}, {0, true}, {10000, true}, {10001, false}};
  for (const auto &c : cases) {
    size_t before = fakeLog.pans.size();
    EXPECT_EQ(c.set, SetSoundBufferPan(b, c.pan)) << c.pan;
    EXPECT_EQ(before + (c.set ? 1 : 0), fakeLog.pans.size()) << c.pan;
  }
  EXPECT_FALSE(SetSoundBufferPan(nullptr, 0));
  ReleaseSoundBuffer(b);
}

TEST_F(SoundLayer, CheckResultIsTrueOnlyForZero) {
  EXPECT_TRUE(CheckResult(S_OK, "dx_snd", 1));
  // S_FALSE is a success code to SUCCEEDED, but it is not zero and so counts as a failure here.
  EXPECT_FALSE(CheckResult(S_FALSE, "dx_snd", 2));
  EXPECT_FALSE(CheckResult(DSERR_BUFFERLOST, "eax", 3));
  EXPECT_FALSE(CheckResult(E_FAIL, "dx_music", 4));
}

TEST_F(SoundLayer, SpeakerTestPansAndPlaysTheClip) {
  // Position 0 is the centre, 1 the left and 2 the right speaker. Reversed speakers swap the
  // sides, so position 1 pans to 10000 instead of -10000, while the centre stays at 0.
  struct Case {
    int position;
    uint32_t options;
    LONG pan;
  } cases[] = {
      {0, 0, 0}, {1, 0, -10000}, {2, 0, 10000},
      {0, SND_REVERSE_SPEAKERS, 0}, {1, SND_REVERSE_SPEAKERS, 10000},
      {2, SND_REVERSE_SPEAKERS, -10000},
  };
  const unsigned char *clip = StoredClip();
  ASSERT_NE(nullptr, clip);
  for (const Case &c : cases) {
    // Installing the fake anew also starts a new log, so the counts below hold for one case alone.
    UseFakeDirectSound(FakeDriver());
    settings.soundOptions = c.options;
    PlayTestSound(nullptr, c.position);
    ASSERT_EQ(1u, fakeLog.pans.size());
    EXPECT_EQ(c.pan, fakeLog.pans[0]) << c.position << " " << c.options;
    ASSERT_EQ(2u, fakeLog.bufferFlags.size());
    EXPECT_EQ((DWORD)DSBCAPS_PRIMARYBUFFER, fakeLog.bufferFlags[0]);
    // The flags of a plain secondary buffer with DSBCAPS_LOCSOFTWARE, as in SecondaryBufferFlags.
    EXPECT_EQ(0x100EAu, fakeLog.bufferFlags[1]);
    EXPECT_EQ((DWORD)TEST_SOUND_BYTES, fakeLog.bufferBytes[1]);
    ASSERT_EQ((size_t)TEST_SOUND_BYTES, fakeLog.written.size());
    EXPECT_EQ(0, memcmp(clip, fakeLog.written.data(), TEST_SOUND_BYTES));
    ASSERT_EQ(1u, fakeLog.playFlags.size());
    EXPECT_EQ(0u, fakeLog.playFlags[0]) << "no looping";
    EXPECT_GE(fakeLog.statusPolls, 4) << "waits for the end";
    EXPECT_EQ(nullptr, CurrentSoundDevice());
    EXPECT_EQ(0, FakeObjectsAlive());
  }
}

TEST_F(SoundLayer, SpeakerTestOpensTheChosenDriver) {
  // The primary driver: 16 zero bytes, not a null pointer.
  PlayTestSound(nullptr, 0);
  EXPECT_FALSE(fakeLog.createGuidNull);
  GUID zero = {};
  EXPECT_TRUE(GuidEqual(zero, fakeLog.createGuid));

  UseFakeDirectSound(FakeDriver());
  settings.soundGuid = GUID{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  PlayTestSound(nullptr, 0);
  EXPECT_TRUE(GuidEqual(settings.soundGuid, fakeLog.createGuid));
}

TEST_F(SoundLayer, SpeakerTestOnDriverThatFailsDoesNothing) {
  FakeDriver d;
  d.createFails = true;
  UseFakeDirectSound(d);
  PlayTestSound(nullptr, 1);
  EXPECT_TRUE(fakeLog.pans.empty());
  EXPECT_EQ(0, FakeObjectsAlive());

  d = FakeDriver();
  // More losses than the single retry can absorb: both locks fail, so there is nothing to unlock.
  d.lockLosses = 5;  // the clip cannot be written: plays the silent buffer
  UseFakeDirectSound(d);
  PlayTestSound(nullptr, 1);
  EXPECT_EQ(0, fakeLog.unlocks);
  EXPECT_EQ(0, FakeObjectsAlive());
}

// A buffer that never reports the end must not hold the page for ever.
TEST_F(SoundLayer, SpeakerTestWaitIsBounded) {
  FakeDriver d;
  d.neverEnds = true;
  UseFakeDirectSound(d);
  DWORD start = GetTickCount();
  PlayTestSound(nullptr, 0);
  // The unsigned difference stays right even if the tick count wraps to zero in between.
  DWORD took = GetTickCount() - start;
  printf("gave up after %lu ms\n", (unsigned long)took);
  EXPECT_GE(took, 631u) << "at least the clip's length";
  EXPECT_LT(took, 2000u);
  EXPECT_EQ(0, FakeObjectsAlive());
}

// On Wine's null device the clip plays silently. The null device takes
// the samples faster than real time (about three times), so the test ends
// after roughly a third of the clip's length; it must still have waited.
TEST_F(SoundLayer, SpeakerTestOnWinesDriver) {
  UseRealDirectSound();
  // The real DirectSound needs a window for its cooperative level, where the fake took null.
  // Without WS_VISIBLE it stays hidden.
  HWND window = CreateWindowA("STATIC", "test", WS_POPUP, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr);
  DWORD start = GetTickCount();
  PlayTestSound(window, 2);
  DWORD took = GetTickCount() - start;
  printf("the speaker test took %lu ms\n", (unsigned long)took);
  EXPECT_EQ(nullptr, CurrentSoundDevice());
  // A third of the 631 ms clip is about 210 ms, so 100 leaves room for a faster device yet still
  // catches a return without waiting.
  EXPECT_GE(took, 100u) << "returned before the clip had played";
  EXPECT_LT(took, 2000u);
  DestroyWindow(window);
}
