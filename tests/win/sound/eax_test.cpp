/*
 * Checks the EAX probe against configurable DirectSound fakes, and once against the real driver,
 * by its answer, by the calls the fakes logged and by the number of COM objects left alive. A test
 * fills a FakeDriver, installs it with UseFakeDirectSound, calls HasEaxSupport or the separate
 * open, probe and release steps, and then reads fakeLog. The fixture puts the real DirectSound
 * back afterwards and fails the test if a device or an object remains.
 */
#include "config/Sound/eax/eax.h"

#include <gtest/gtest.h>
#include <string.h>

#include "config/Sound/dx_sound/dx_snd.h"
#include "config/shell/settings_record.h"
#include "tests/win/sound/sound_fakes.h"

namespace {

class EaxProbe : public ::testing::Test {
 protected:
  // The settings are program-wide; a soundGuid left by one test would pick the driver that the
  // next one opens.
  void SetUp() override { memset(&settings, 0, sizeof(settings)); }
  void TearDown() override {
    UseRealDirectSound();
    EXPECT_EQ(nullptr, CurrentSoundDevice());
    EXPECT_EQ(0, FakeObjectsAlive()) << "the probe left an object behind";
  }
};

}  // namespace

TEST_F(EaxProbe, DriversWithAndWithoutListenerProperties) {
  const ULONG get = KSPROPERTY_SUPPORT_GET, set = KSPROPERTY_SUPPORT_SET;
  struct Case {
    const char *name;
    FakeDriver driver;
    bool eax;
  } cases[] = {
      {"get and set", {}, true},
      {"get only", {}, false},
      {"set only", {}, false},
      {"neither", {}, false},
      {"QuerySupport fails", {}, false},
      {"no property set", {}, false},
      {"no 3D interface", {}, false},
      {"no hardware buffers", {}, false},
      {"cannot be opened", {}, false},
      {"cooperative level refused", {}, false},
  };
  // Rows start with full support, and the lines below spoil one thing in each of rows 1 to 9, so a
  // wrong answer points to a single cause.
  for (Case &c : cases) c.driver.eaxSupport = get | set;
  cases[1].driver.eaxSupport = get;
  cases[2].driver.eaxSupport = set;
  cases[3].driver.eaxSupport = 0;
  cases[4].driver.querySupportResult = E_NOTIMPL;
  cases[5].driver.hasPropertySet = false;
  cases[6].driver.has3DInterface = false;
  cases[7].driver.hardwareBuffers = false;
  cases[8].driver.createFails = true;
  cases[9].driver.cooperativeLevelFails = true;

  for (const Case &c : cases) {
    UseFakeDirectSound(c.driver);
    EXPECT_EQ(c.eax, HasEaxSupport(nullptr)) << c.name;
    // Holds for the failing rows too: a probe that stops half way still has to give back what it
    // had opened.
    EXPECT_EQ(nullptr, CurrentSoundDevice()) << c.name;
    EXPECT_EQ(0, FakeObjectsAlive()) << c.name;
  }
}

TEST_F(EaxProbe, AsksForTheEax2ListenerOnAHardware3DBuffer) {
  FakeDriver d;
  d.eaxSupport = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
  UseFakeDirectSound(d);
  settings.soundGuid = GUID{0xABCDEF01, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_TRUE(HasEaxSupport(nullptr));
  EXPECT_TRUE(GuidEqual(settings.soundGuid, fakeLog.createGuid));
  // The check creates two buffers; the expectations below look at the second, so a shorter log has
  // to end the test here.
  ASSERT_EQ(2u, fakeLog.bufferFlags.size());
  EXPECT_EQ(0x240B6u, fakeLog.bufferFlags[1]);
  EXPECT_EQ(64u, fakeLog.bufferBytes[1]);
  const GUID eax20 = {0x0306A6A8, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};
  EXPECT_TRUE(GuidEqual(eax20, fakeLog.queriedSet));
  EXPECT_EQ(1u, fakeLog.queriedProperty);
}

TEST_F(EaxProbe, ProbeKeepsObjectsUntilReleased) {
  FakeDriver d;
  d.eaxSupport = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
  UseFakeDirectSound(d);
  EXPECT_FALSE(ProbeEax(&PrimaryWaveFormat)) << "no device open";
  EXPECT_FALSE(QueryEaxListener());
  GUID g = {};
  ASSERT_NE(nullptr, OpenSoundDevice(nullptr, &g, 0));
  ASSERT_TRUE(ProbeEax(&PrimaryWaveFormat));
  EXPECT_TRUE(QueryEaxListener());
  EXPECT_EQ(4, FakeObjectsAlive()) << "device, buffer, 3D buffer, property set";
  ReleaseEaxProbe();
  EXPECT_FALSE(QueryEaxListener());
  // Of the four objects only the device is left: it belongs to OpenSoundDevice and
  // CloseSoundDevice, not to the probe.
  EXPECT_EQ(1, FakeObjectsAlive());
  ReleaseEaxProbe();  // nothing held: harmless
  CloseSoundDevice();
}

// Wine has no hardware buffers and no EAX: the answer is no.
TEST_F(EaxProbe, WinesDriverHasNoEax) {
  UseRealDirectSound();
  // The fakes accept a null window, but the real SetCooperativeLevel needs a valid one.
  HWND window = CreateWindowA("STATIC", "test", WS_POPUP, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr);
  bool eax = HasEaxSupport(window);
  printf("Wine's primary sound driver: EAX %s\n", eax ? "yes" : "no");
  EXPECT_FALSE(eax);
  DestroyWindow(window);
}
