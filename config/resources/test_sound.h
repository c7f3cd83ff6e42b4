// The speaker-test clip: raw 16-bit mono PCM at 44,100 Hz, 55,680 bytes.
#pragma once

#define IDR_TEST_SOUND 140
