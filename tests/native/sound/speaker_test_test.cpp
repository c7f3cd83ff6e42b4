#include "config/Sound/dx_sound/speaker_test.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "config/shell/settings_record.h"

TEST(SpeakerTestPan, PositionsAndReversedSpeakers) {
  struct Case {
    int position;
    uint32_t options;
    int32_t pan;
  } cases[] = {
      {TEST_CENTRE, 0, 0},
      {TEST_LEFT, 0, -10000},
      {TEST_RIGHT, 0, 10000},
      {TEST_CENTRE, SND_REVERSE_SPEAKERS, 0},
      {TEST_LEFT, SND_REVERSE_SPEAKERS, 10000},
      {TEST_RIGHT, SND_REVERSE_SPEAKERS, -10000},
      // Other bits of SoundOptions do not move the sound.
      {TEST_LEFT, SND_USE_EAX | 0x03000000u, -10000},
      {TEST_RIGHT, SND_REVERSE_SPEAKERS | SND_USE_EAX | 0xFF000000u, -10000},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.pan, SpeakerTestPan(c.position, c.options))
        << "position " << c.position << " options " << std::hex << c.options;
}

TEST(SpeakerTestPan, PositionCycleReturnsToCentre) {
  int p = TEST_CENTRE;
  p = NextTestPosition(p);
  EXPECT_EQ(TEST_LEFT, p);
  p = NextTestPosition(p);
  EXPECT_EQ(TEST_RIGHT, p);
  p = NextTestPosition(p);
  EXPECT_EQ(TEST_CENTRE, p);
  EXPECT_EQ(TEST_CENTRE, NextTestPosition(7));
  EXPECT_EQ(TEST_CENTRE, NextTestPosition(-1));
}

// The stored clip is what the generator makes (within one step of
// rounding, since sin and exp may differ in the last bit between C
// libraries), so it can always be made again.
TEST(TestSoundClip, StoredClipMatchesGenerator) {
  FILE *f = fopen(TEST_SOUND_PCM, "rb");
  ASSERT_NE(nullptr, f) << TEST_SOUND_PCM;
  std::vector<unsigned char> bytes(70000);
  size_t n = fread(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  ASSERT_EQ(55680u, n);
  ASSERT_EQ(55680, 2 * TEST_SOUND_SAMPLES);

  std::vector<int16_t> made(TEST_SOUND_SAMPLES);
  MakeTestSoundClip(made.data(), made.size());
  int worst = 0;
  for (int i = 0; i < TEST_SOUND_SAMPLES; i++) {
    int16_t stored = (int16_t)(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    worst = std::max(worst, abs(stored - made[i]));
  }
  EXPECT_LE(worst, 1);
}

TEST(TestSoundClip, SoftStartAndEndNoClipping) {
  std::vector<int16_t> s(TEST_SOUND_SAMPLES);
  MakeTestSoundClip(s.data(), s.size());
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, abs((int)v));
  // Audible, yet well below full scale.
  EXPECT_GT(peak, 4000);
  EXPECT_LT(peak, 24000);
  // No click at either end.
  EXPECT_EQ(0, s.front());
  EXPECT_LE(abs((int)s.back()), 16);
  for (int i = 1; i < 40; i++) EXPECT_LT(abs((int)s[i]), 2000) << i;
}
