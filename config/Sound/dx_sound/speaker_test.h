// Rules of the speaker test that need no DirectSound.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum { TEST_SOUND_SAMPLES = 27840 };  // 55,680 bytes at 44,100 Hz: 0.63 s
// How long the test waits for the clip to end: its length and a margin for
// the driver's start-up latency.
enum { TEST_SOUND_WAIT_MS = 1000 };

// Test position: 0 centre, 1 left, 2 right.
enum { TEST_CENTRE = 0, TEST_LEFT = 1, TEST_RIGHT = 2 };

// The pan of a test position; reversed speakers swap left and right.
int32_t SpeakerTestPan(int position, uint32_t soundOptions);
// The position after a test: centre, left, right, centre again.
int NextTestPosition(int position);

// The clip: a soft two-note chime, 16-bit signed mono at 44,100 Hz.
void MakeTestSoundClip(int16_t *samples, size_t count);
