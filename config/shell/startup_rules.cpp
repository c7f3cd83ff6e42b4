/*
 * Turns device counts into messages and one combined exit code, and an affinity mask into the plan
 * StartProcessorIdentification follows.
 */
#include "config/shell/startup_rules.h"

const char NoDisplayDriverMessage[] =
    "Nie można znaleźć karty graficznej kompat. z DirectDraw. VLMSAGA wymaga "
    "karty graficznej wspierającej DirectDraw.";
const char NoSoundDriverMessage[] =
    "Nie można znaleźć karty dźwiękowej kompat. z DirectSound. VLMSAGA "
    "wymaga karty dźwiękowej wspierającej DirectSound.";
const char NoMidiPortMessage[] =
    "Nie można znaleźć urządzenia MIDI. VLMSAGA wymaga urządzenia MIDI "
    "zgodnego z Windows 95.";

int CheckDeviceCounts(int displayDrivers, int soundDrivers, int midiPorts,
                      void (*showError)(const char *text)) {
  // A miss does not end the checks: without sound and MIDI, two messages appear and the result is
  // 0x40 | 0x80 = 0xC0.
  int missing = 0;
  if (displayDrivers == 0) {
    showError(NoDisplayDriverMessage);
    missing |= EXIT_NO_DISPLAY_DRIVER;
  }
  if (soundDrivers == 0) {
    showError(NoSoundDriverMessage);
    missing |= EXIT_NO_SOUND_DRIVER;
  }
  if (midiPorts == 0) {
    showError(NoMidiPortMessage);
    missing |= EXIT_NO_MIDI_PORT;
  }
  return missing;
}

ClockPlan PlanClockMeasurement(uint64_t affinityMask) {
  // Isolates the lowest set bit: 0xC gives 0x4, and the remaining 0x8 means another processor.
  // Mask 0 gives 0 and false.
  uint64_t lowest = affinityMask & (~affinityMask + 1);
  bool another = (affinityMask & ~lowest) != 0;
  return ClockPlan{another, lowest};
}
