/*
 * Drives the port enumeration and the sound defaults through replaceable DirectMusic and
 * DirectSound layers, then reads the results back from the global settings.
 * EnumerateDirectMusicPorts counts the raw ports, while EnumerateMidiPorts fills the shorter list
 * of synthesizers, whose entries share the raw capability pointers. A test therefore installs its
 * fakes first, enumerates next and only then asks for defaults or checks. The last test runs
 * against the real DirectMusic instead.
 */
#include "config/music/dx_music/dx_music.h"

#include <gtest/gtest.h>
#include <string.h>

#include "config/Sound/dx_sound/dx_snd.h"
#include "config/shell/settings_record.h"
#include "config/shell/vlmconfig.h"
#include "tests/win/sound/sound_fakes.h"

namespace {

const DWORD kSynth = DMUS_PC_SOFTWARESYNTH;
const DWORD kBoth = DMUS_EFFECT_REVERB | DMUS_EFFECT_CHORUS;

GUID PortGuid(int n) { return GUID{0x50000000u + (DWORD)n, 0, 0, {0}}; }

// Zeroes the shared settings before a test, so no port or choice survives from the one before.
// Afterwards the capabilities are freed and the real libraries put back before the count, so a
// fake still alive then is a leak.
class MidiPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(&settings, 0, sizeof(settings));
    UseFakeDirectSound(FakeDriver());  // no EAX
  }
  void TearDown() override {
    FreePortCapabilities();
    UseRealDirectMusic();
    UseRealDirectSound();
    EXPECT_EQ(0, FakeObjectsAlive());
  }
  int Enumerate() {
    settings.midiPortCount = EnumerateMidiPorts(settings.midiPorts);
    return settings.midiPortCount;
  }
};

}  // namespace

TEST_F(MidiPorts, OnlySoftwareSynthesizersWithTheirAbilities) {
  // The external port lacks the software synthesizer flag and drops out; the other three keep
  // their order.
  UseFakeDirectMusic({
      {PortGuid(0), DMUS_PC_EXTERNAL, 0, L"Wyjście MIDI"},
      {PortGuid(1), kSynth | DMUS_PC_DLS, kBoth, L"Syntezator zażółć"},
      {PortGuid(2), kSynth, DMUS_EFFECT_REVERB, L"Tylko pogłos"},
      {PreferredSynthGuid, kSynth | DMUS_PC_DLS, DMUS_EFFECT_CHORUS, L"Preferowany"},
  });
  ASSERT_EQ(3, Enumerate());
  struct Want {
    GUID guid;
    int dls, reverb, chorus;
    const char *name;
  } want[] = {
      {PortGuid(1), 1, 1, 1, "Syntezator zażółć"},
      {PortGuid(2), 0, 1, 0, "Tylko pogłos"},
      {PreferredSynthGuid, 1, 0, 1, "Preferowany"},
  };
  for (int i = 0; i < 3; i++) {
    const MidiPortEntry &e = settings.midiPorts[i];
    EXPECT_TRUE(GuidEqual(want[i].guid, e.portGuid)) << i;
    EXPECT_EQ(want[i].dls, e.supportsDls) << i;
    EXPECT_EQ(want[i].reverb, e.supportsReverb) << i;
    EXPECT_EQ(want[i].chorus, e.supportsChorus) << i;
    EXPECT_STREQ(want[i].name, e.name) << i;  // UTF-8, whatever the code page
    // Port 0 was dropped, so list entry i stems from raw port i + 1: entry 0 has the capabilities
    // of port 1. The pointer is shared, not a copy, so it must not be used after
    // FreePortCapabilities.
    EXPECT_EQ(GetPortCapabilities(i + 1), e.caps) << i;
  }
  EXPECT_TRUE(IsPreferredSynthPort(settings.midiPorts[2].portGuid));
}

TEST_F(MidiPorts, AtMostSixteenPortsAreRead) {
  std::vector<FakePort> ports;
  for (int i = 0; i < 20; i++) ports.push_back({PortGuid(i), kSynth, 0, L"Syntezator"});
  UseFakeDirectMusic(ports);
  EXPECT_EQ(16, EnumerateDirectMusicPorts());
  EXPECT_TRUE(GuidEqual(PortGuid(15), GetPortGuid(15)));
  EXPECT_EQ((DWORD)sizeof(DMUS_PORTCAPS), GetPortCapabilities(15)->dwSize);
  // 52 bytes of fixed fields, then a description of 128 wide characters, 256 bytes.
  EXPECT_EQ(308u, sizeof(DMUS_PORTCAPS));
  // One past the end, further past it and negative: each gives null and a zero GUID, not a
  // neighbouring entry.
  for (int index : {16, 19, -1}) {
    EXPECT_EQ(nullptr, GetPortCapabilities(index)) << index;
    GUID zero = {};
    EXPECT_TRUE(GuidEqual(zero, GetPortGuid(index))) << index;
  }
  EXPECT_EQ(16, Enumerate());
  FreePortCapabilities();
  EXPECT_EQ(nullptr, GetPortCapabilities(0));
}

TEST_F(MidiPorts, LongNamesAreCutAndTerminated) {
  std::wstring longName(200, L'ś');
  // The description field holds 128 wide characters, so 127 of the 200 letters and the terminator
  // remain.
  UseFakeDirectMusic({{PortGuid(0), kSynth, 0, longName}});
  ASSERT_EQ(1, Enumerate());
  // The first 127 letters, each whole in UTF-8.
  std::string want;
  for (int i = 0; i < 127; ++i) want += "ś";
  EXPECT_EQ(want, settings.midiPorts[0].name);
}

TEST_F(MidiPorts, NoDirectMusicNoPorts) {
  UseFakeDirectMusic({}, true);
  EXPECT_EQ(0, Enumerate());
  UseFakeDirectMusic({});
  EXPECT_EQ(0, Enumerate());
}

// The checks of the stored choices, with the EAX answer of the driver.
TEST_F(MidiPorts, DefaultsAndChecksAskTheDriverForEax) {
  UseFakeDirectMusic({
      {PortGuid(1), kSynth, kBoth, L"Pierwszy"},
      {PreferredSynthGuid, kSynth | DMUS_PC_DLS, DMUS_EFFECT_REVERB, L"Preferowany"},
  });
  ASSERT_EQ(2, Enumerate());

  FakeDriver eax;
  eax.eaxSupport = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
  UseFakeDirectSound(eax);
  ChooseDefaultSound(settings);
  // The preferred synthesizer wins over the port listed before it; the index is zero-based.
  EXPECT_EQ(1, settings.midiPortIndex);
  EXPECT_EQ(0x100011u, settings.midiOptions);
  EXPECT_EQ(SND_USE_EAX, settings.soundOptions);
  EXPECT_TRUE(ValidateSavedSound(settings));

  // The card changed: the stored EAX choice goes.
  UseFakeDirectSound(FakeDriver());
  // False reports that a stored choice had to be corrected; the correction is made in settings
  // itself and leaves the MIDI options alone.
  EXPECT_FALSE(ValidateSavedSound(settings));
  EXPECT_EQ(0u, settings.soundOptions);
  EXPECT_EQ(0x100011u, settings.midiOptions);
}

// Wine lists an emulated MIDI output and "Microsoft Synthesizer"; only the
// synthesizer is kept.
TEST_F(MidiPorts, WinesPorts) {
  UseRealDirectMusic();
  // Counts the raw ports, before the filter, for comparison with the kept ones below.
  int all = EnumerateDirectMusicPorts();
  for (int i = 0; i < all; i++) {
    DMUS_PORTCAPS *caps = GetPortCapabilities(i);
    printf("port %d: flags 0x%lx effects 0x%lx \"%ls\"\n", i, (unsigned long)caps->dwFlags,
           (unsigned long)caps->dwEffectFlags, caps->wszDescription);
  }
  ASSERT_EQ(all > 0 ? 1 : 0, Enumerate() > 0 ? 1 : 0);
  ASSERT_GE(settings.midiPortCount, 1) << "Wine's DirectMusic lists no synthesizer";
  EXPECT_LT(settings.midiPortCount, all) << "the MIDI output is left out";
  const MidiPortEntry &synth = settings.midiPorts[0];
  EXPECT_STREQ("Microsoft Synthesizer", synth.name);
  EXPECT_EQ(1, synth.supportsDls);
  EXPECT_EQ(1, synth.supportsReverb);
  const GUID &g = synth.portGuid;
  printf("synthesizer {%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}, chorus %d, preferred %d\n",
         (unsigned long)g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
         g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7], synth.supportsChorus,
         IsPreferredSynthPort(synth.portGuid));
}
