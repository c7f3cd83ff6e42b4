#include "config/Sound/dx_sound/speaker_test.h"

#include <math.h>

#include "config/shell/settings_record.h"

int32_t SpeakerTestPan(int position, uint32_t soundOptions) {
  const bool reversed = (soundOptions & SND_REVERSE_SPEAKERS) != 0;
  switch (position) {
    case TEST_LEFT:
      return reversed ? 10000 : -10000;
    case TEST_RIGHT:
      return reversed ? -10000 : 10000;
    default:
      return 0;
  }
}

int NextTestPosition(int position) {
  return (position >= TEST_CENTRE && position < TEST_RIGHT) ? position + 1
                                                            : TEST_CENTRE;
}

namespace {

const double kRate = 44100.0;
const double kPi = 3.14159265358979323846;

// A struck bar: the fundamental and a quieter fourth partial, both dying
// away; a short rise avoids a click at the strike.
double Bar(double t, double freq, double decay) {
  if (t < 0) return 0;
  const double rise = t < 0.004 ? 0.5 - 0.5 * cos(kPi * t / 0.004) : 1.0;
  return rise * exp(-t / decay) *
         (sin(2 * kPi * freq * t) + 0.18 * exp(-t / 0.05) * sin(2 * kPi * 4 * freq * t));
}

}  // namespace

void MakeTestSoundClip(int16_t *samples, size_t count) {
  const double length = count / kRate;
  for (size_t i = 0; i < count; i++) {
    const double t = i / kRate;
    // E6 then A5: a short descending chime.
    double v = 0.55 * Bar(t, 1318.51, 0.16) + 0.6 * Bar(t - 0.14, 880.0, 0.2);
    // Fade the tail to silence over the last 40 ms.
    const double left = length - t;
    if (left < 0.04) v *= left / 0.04;
    long s = lround(v * 0.5 * 32767.0);
    if (s > 32767) s = 32767;
    if (s < -32768) s = -32768;
    samples[i] = (int16_t)s;
  }
}
