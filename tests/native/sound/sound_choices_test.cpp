/*
 * Checks how a MIDI port and the sound options are chosen from the port table of a SettingsRecord,
 * without any sound hardware. Record builds the table, which must be filled before a choice is
 * made. ApplyDefaultSound then writes a port index, its GUID and the options, while
 * CheckSavedSound starts from a stored GUID, finds the index again and corrects options that the
 * port or driver cannot support. Both change the record in place, so the tests compare its fields
 * after the call.
 */
#include "config/music/dx_music/sound_choices.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

const GUID kOtherSynth = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kThirdSynth = {0x99999999, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 9}};

struct PortSpec {
  GUID guid;
  bool dls, reverb, chorus;
};

// Everything starts at zero, so unused entries have no abilities and the stored GUID and options
// are empty unless a test sets them. The count serves as the next free index and is not checked
// here, so the list must fit the midiPorts array.
SettingsRecord Record(std::initializer_list<PortSpec> ports) {
  SettingsRecord s;
  memset(&s, 0, sizeof(s));
  for (const PortSpec &p : ports) {
    MidiPortEntry &e = s.midiPorts[s.midiPortCount++];
    e.portGuid = p.guid;
    e.supportsDls = p.dls;
    e.supportsReverb = p.reverb;
    e.supportsChorus = p.chorus;
  }
  return s;
}

}  // namespace

TEST(PreferredSynthPort, RecognisedByGuidOnly) {
  EXPECT_TRUE(IsPreferredSynthPort(PreferredSynthGuid));
  EXPECT_FALSE(IsPreferredSynthPort(kOtherSynth));
  GUID zero = {};
  EXPECT_FALSE(IsPreferredSynthPort(zero));
  GUID nearly = PreferredSynthGuid;
  // One flipped bit in the last byte must be enough to fail, so the comparison has to cover the
  // whole GUID.
  nearly.Data4[7] ^= 1;
  EXPECT_FALSE(IsPreferredSynthPort(nearly));
  // The first three GUID fields lie in memory with their low byte first and Data4 in written
  // order. Comparing raw bytes pins the constant independently of how its fields are written.
  const unsigned char bytes[16] = {0x00, 0xA2, 0xEB, 0x84, 0x61, 0x43, 0xD3, 0x11,
                                   0xA2, 0x8E, 0x00, 0x80, 0x29, 0xE7, 0xF1, 0xB5};
  EXPECT_EQ(0, memcmp(bytes, &PreferredSynthGuid, 16));
}

// XG and the preferred-port bit need both the preferred GUID and DLS: 0x100013 is those two plus
// reverb and chorus, and without DLS only the effects remain. With no preferred port the first
// entry wins, even if a later one has more abilities.
TEST(ApplyDefaultSound, ChoosesPortAndOptions) {
  struct Case {
    const char *name;
    SettingsRecord s;
    bool eax;
    int32_t index;
    GUID guid;
    uint32_t midiOptions;
  } cases[] = {
      {"preferred with DLS, reverb and chorus",
       Record({{kOtherSynth, true, true, true}, {PreferredSynthGuid, true, true, true}}),
       false, 1, PreferredSynthGuid, 0x100013},
      {"preferred without DLS",
       Record({{kOtherSynth, true, false, false}, {PreferredSynthGuid, false, true, false}}),
       false, 1, PreferredSynthGuid, MIDI_REVERB},
      {"no preferred port: first one, no XG",
       Record({{kOtherSynth, true, false, true}, {kThirdSynth, true, true, true}}),
       false, 0, kOtherSynth, MIDI_CHORUS},
      {"empty list", Record({}), false, 0, GUID{}, 0},
  };
  for (Case &c : cases) {
    // Wrong values on purpose: they show that the options are rebuilt and not merged, and that the
    // index is written even for an empty list.
    c.s.midiOptions = 0xFFFFFFFF;
    c.s.midiPortIndex = 5;
    ApplyDefaultSound(c.s, c.eax);
    EXPECT_EQ(c.index, c.s.midiPortIndex) << c.name;
    EXPECT_TRUE(GuidEqual(c.guid, c.s.midiGuid)) << c.name;
    EXPECT_EQ(c.midiOptions, c.s.midiOptions) << c.name;
  }
}

TEST(ApplyDefaultSound, EaxSetOnlyWhenSupportedDriverKept) {
  SettingsRecord s = Record({{kOtherSynth, false, false, false}});
  // Unlike midiOptions, these bits survive the defaults, and EAX is merely added to them.
  s.soundOptions = 0x02100000u;  // driver 2, reversed speakers
  ApplyDefaultSound(s, false);
  EXPECT_EQ(0x02100000u, s.soundOptions);
  ApplyDefaultSound(s, true);
  EXPECT_EQ(0x02100000u | SND_USE_EAX, s.soundOptions);
}

// The result is true only if the stored choice could stand as it was. A missing or zero GUID falls
// back to port 0 and gives false. Reverb and chorus bits are kept even on a port without those
// effects; only XG, the preferred-port bit and EAX are taken away.
TEST(CheckSavedSound, KeepsOrCorrects) {
  struct Case {
    const char *name;
    SettingsRecord s;
    GUID stored;
    uint32_t midiOptions, soundOptions;
    bool eax;
    bool keep;
    int32_t index;
    uint32_t midiAfter, soundAfter;
  } cases[] = {
      {"stored port present", Record({{kOtherSynth, false, false, false}, {kThirdSynth, false, false, false}}), kThirdSynth,
       MIDI_REVERB, 0x01000000u, false, true, 1, MIDI_REVERB, 0x01000000u},
      {"stored port gone", Record({{kOtherSynth, false, false, false}}), kThirdSynth, MIDI_CHORUS, 0,
       false, false, 0, MIDI_CHORUS, 0},
      {"never configured", Record({{kOtherSynth, false, false, false}}), GUID{}, 0, 0, false, false, 0, 0, 0},
      {"XG on a port without DLS",
       Record({{kOtherSynth, false, false, false}, {PreferredSynthGuid, false, true, true}}),
       PreferredSynthGuid, 0x100013, 0, false, false, 1, MIDI_REVERB | MIDI_CHORUS, 0},
      {"XG on a port with DLS",
       Record({{PreferredSynthGuid, true, true, true}}), PreferredSynthGuid,
       0x100013, 0, false, true, 0, 0x100013, 0},
      {"EAX stored, driver without EAX", Record({{kOtherSynth, false, false, false}}), kOtherSynth, 0,
       SND_USE_EAX | SND_REVERSE_SPEAKERS, false, false, 0, 0, SND_REVERSE_SPEAKERS},
      {"EAX stored, driver with EAX", Record({{kOtherSynth, false, false, false}}), kOtherSynth, 0,
       SND_USE_EAX, true, true, 0, 0, SND_USE_EAX},
      {"EAX off, driver without EAX", Record({{kOtherSynth, false, false, false}}), kOtherSynth, 0, 0,
       false, true, 0, 0, 0},
  };
  for (Case &c : cases) {
    c.s.midiGuid = c.stored;
    c.s.midiOptions = c.midiOptions;
    c.s.soundOptions = c.soundOptions;
    // A stale index, which must be replaced even when the settings are kept, because the port is
    // found by its GUID.
    c.s.midiPortIndex = 3;
    EXPECT_EQ(c.keep, CheckSavedSound(c.s, c.eax)) << c.name;
    EXPECT_EQ(c.index, c.s.midiPortIndex) << c.name;
    EXPECT_EQ(c.midiAfter, c.s.midiOptions) << c.name;
    EXPECT_EQ(c.soundAfter, c.s.soundOptions) << c.name;
  }
}

// The start-up order: a first run takes the defaults, which the check then
// accepts as they are.
TEST(CheckSavedSound, AcceptsWhatTheDefaultsChose) {
  SettingsRecord s = Record({{kOtherSynth, true, true, false},
                             {PreferredSynthGuid, true, true, true}});
  ApplyDefaultSound(s, false);
  // This holds only if the defaults stored the GUID along with the index, since the check searches
  // by GUID. XG stays because port 1 has DLS.
  EXPECT_TRUE(CheckSavedSound(s, false));
  EXPECT_EQ(1, s.midiPortIndex);
  EXPECT_EQ(0x100013u, s.midiOptions);
}

TEST(MidiPortAt, OutsideTheTableIsEmpty) {
  // Entry 0 has every ability, so an index outside the table that was quietly turned into 0 would
  // fail the checks below.
  SettingsRecord s = Record({{kOtherSynth, true, true, true}});
  EXPECT_TRUE(MidiPortAt(s, 0).supportsDls);
  for (int32_t index : {-1, (int)MAX_MIDI_PORTS, 1000}) {
    const MidiPortEntry &e = MidiPortAt(s, index);
    EXPECT_FALSE(e.supportsDls || e.supportsReverb || e.supportsChorus) << index;
  }
}
