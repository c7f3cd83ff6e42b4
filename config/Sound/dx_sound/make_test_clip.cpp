// Writes the speaker-test clip as raw little-endian PCM. The program
// embeds the output (config/resources/test_sound.pcm) as a resource.
#include <stdio.h>

#include "config/Sound/dx_sound/speaker_test.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s OUTPUT.pcm\n", argv[0]);
    return 2;
  }
  static int16_t samples[TEST_SOUND_SAMPLES];
  MakeTestSoundClip(samples, TEST_SOUND_SAMPLES);
  FILE *out = fopen(argv[1], "wb");
  if (!out) return 1;
  for (int16_t s : samples) {
    unsigned char b[2] = {(unsigned char)(s & 0xFF), (unsigned char)((s >> 8) & 0xFF)};
    fwrite(b, 1, 2, out);
  }
  return fclose(out) == 0 ? 0 : 1;
}
