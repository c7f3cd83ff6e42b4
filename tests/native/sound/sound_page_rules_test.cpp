#include "config/sound_page/sound_page_rules.h"

#include <gtest/gtest.h>
#include <string.h>

#include "config/Sound/dx_sound/sound_driver_list.h"
#include "config/music/dx_music/sound_choices.h"

namespace {

GUID driverGuid = {0xDDDD0001, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
const GUID kPlainSynth = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};

// Two drivers (the primary one without a GUID) and three ports: a plain
// synthesizer with nothing, the preferred one with everything, one with
// chorus only.
struct Fixture {
  SoundDriverList drivers;
  SettingsRecord s;
  Fixture() {
    memset(&drivers, 0, sizeof(drivers));
    memset(&s, 0, sizeof(s));
    drivers.entries[0].description = const_cast<char *>("Primary Sound Driver");
    drivers.entries[1].description = const_cast<char *>("Out: default");
    drivers.entries[1].guid = &driverGuid;
    drivers.count = 2;
    s.soundDrivers = &drivers;
    s.soundDriverCount = 2;
    Port(kPlainSynth, false, false, false);
    Port(PreferredSynthGuid, true, true, true);
    GUID chorusOnly = {0x33333333, 0, 0, {0}};
    Port(chorusOnly, false, false, true);
  }
  void Port(const GUID &g, bool dls, bool reverb, bool chorus) {
    MidiPortEntry &e = s.midiPorts[s.midiPortCount++];
    e.portGuid = g;
    e.supportsDls = dls;
    e.supportsReverb = reverb;
    e.supportsChorus = chorus;
  }
};

SoundPageControls Controls(int driver, bool reverse, bool eax, int port,
                           bool reverb, bool chorus) {
  SoundPageControls c = {};
  c.driverSelection = driver;
  c.reverseChecked = reverse;
  c.eaxChecked = eax;
  c.portSelection = port;
  c.reverbEnabled = c.chorusEnabled = true;
  c.reverbChecked = reverb;
  c.chorusChecked = chorus;
  return c;
}

}  // namespace

TEST(ReadSoundControls, RebuildsTheFourValues) {
  struct Case {
    const char *name;
    SoundPageControls c;
    uint32_t soundOptions, midiOptions;
    bool driverGuidSet;
    int32_t port;
  } cases[] = {
      {"primary driver, plain port, boxes of a port without effects",
       Controls(0, false, false, 0, true, true), 0x00000000, 0, false, 0},
      {"second driver, reversed, EAX, preferred port with both effects",
       Controls(1, true, true, 1, true, true), 0x01100004, 0x13, true, 1},
      {"preferred port, effects off", Controls(0, false, false, 1, false, false),
       0, MIDI_PREFERRED_PORT, false, 1},
      {"chorus-only port", Controls(1, false, false, 2, true, true), 0x01000000,
       MIDI_CHORUS, true, 2},
      {"nothing selected reads as the first entries",
       Controls(-1, false, false, -1, true, true), 0, 0, false, 0},
  };
  for (Case &c : cases) {
    Fixture f;
    f.s.soundOptions = 0xFFFFFFFF;
    f.s.midiOptions = MIDI_XG_DATA | MIDI_PREFERRED_PORT;  // XG never survives a read
    memset(&f.s.soundGuid, 0xAB, 16);
    ReadSoundControls(c.c, f.s);
    EXPECT_EQ(c.soundOptions, f.s.soundOptions) << c.name;
    EXPECT_EQ(c.midiOptions, f.s.midiOptions) << c.name;
    GUID expectDriver = c.driverGuidSet ? driverGuid : GUID{};
    EXPECT_TRUE(GuidEqual(expectDriver, f.s.soundGuid)) << c.name;
    EXPECT_EQ(c.port, f.s.midiPortIndex) << c.name;
    EXPECT_TRUE(GuidEqual(f.s.midiPorts[c.port].portGuid, f.s.midiGuid)) << c.name;
  }
}

TEST(FillSoundControls, ShowsTheSettings) {
  Fixture f;
  f.s.soundOptions = 0x01100004;
  f.s.midiPortIndex = 1;
  f.s.midiOptions = 0x100011;  // XG with reverb, chorus off
  SoundPageControls c = {};
  FillSoundControls(f.s, c);
  EXPECT_EQ(1, c.driverSelection);
  EXPECT_TRUE(c.reverseChecked);
  EXPECT_TRUE(c.eaxChecked);
  EXPECT_EQ(1, c.portSelection);
  EXPECT_TRUE(c.reverbEnabled && c.reverbChecked);
  EXPECT_TRUE(c.chorusEnabled);
  EXPECT_FALSE(c.chorusChecked);
  EXPECT_EQ(0x100011u, f.s.midiOptions) << "the port has DLS: XG stays";
}

// A port without an effect disables its box and leaves its check mark
// alone; a port without DLS loses XG and the preferred-port bit.
TEST(FillSoundControls, PortWithoutAbilities) {
  Fixture f;
  f.s.midiPortIndex = 0;
  f.s.midiOptions = 0x100013;
  SoundPageControls c = {};
  c.reverbChecked = true;
  c.chorusChecked = false;
  FillSoundControls(f.s, c);
  EXPECT_FALSE(c.reverbEnabled);
  EXPECT_TRUE(c.reverbChecked);
  EXPECT_FALSE(c.chorusEnabled);
  EXPECT_FALSE(c.chorusChecked);
  EXPECT_EQ(MIDI_REVERB | MIDI_CHORUS, f.s.midiOptions);

  // The next read ignores the box that shows a mark but cannot be used.
  ReadSoundControls(c, f.s);
  EXPECT_EQ(0u, f.s.midiOptions);
}

// Visiting the page without changing anything keeps the values (apart from
// the DLS rule) through a fill and a read.
TEST(FillSoundControls, FillThenReadKeepsTheValues) {
  const uint32_t optionSets[][3] = {
      // soundOptions, port, midiOptions
      {0x00000000, 0, 0},
      {0x01100004, 1, 0x13},
      {0x00100000, 2, MIDI_CHORUS},
      {0x01000004, 1, MIDI_PREFERRED_PORT},
  };
  for (const auto &o : optionSets) {
    Fixture f;
    f.s.soundOptions = o[0];
    f.s.midiPortIndex = (int32_t)o[1];
    f.s.midiOptions = o[2];
    SoundPageControls c = {};
    FillSoundControls(f.s, c);
    ReadSoundControls(c, f.s);
    EXPECT_EQ(o[0], f.s.soundOptions);
    EXPECT_EQ((int32_t)o[1], f.s.midiPortIndex);
    EXPECT_EQ(o[2], f.s.midiOptions);
  }
}

// A stored index without an entry (a removed card) shows the first entry;
// the page never writes an index it does not list.
TEST(FillSoundControls, IndexWithoutEntryShowsFirst) {
  Fixture f;
  f.s.soundOptions = 0x07000000;
  f.s.midiPortIndex = 9;
  SoundPageControls c = {};
  FillSoundControls(f.s, c);
  EXPECT_EQ(0, c.driverSelection);
  EXPECT_EQ(0, c.portSelection);
  ReadSoundControls(c, f.s);
  EXPECT_EQ(0u, f.s.soundOptions);
  EXPECT_EQ(0, f.s.midiPortIndex);
  EXPECT_EQ(-1, ListSelection(0, 0));
  EXPECT_EQ(19, ListSelection(19, 20));
  EXPECT_EQ(0, ListSelection(0xFFFFFFFFu, 20));
}
