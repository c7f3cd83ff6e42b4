// The start-up's rules over plain values: the exit codes, the check of the
// device lists and where the processor's clock is measured. Free of
// windows.h.
#pragma once

#include <stdint.h>

// Exit codes of the start-up sequence.
enum {
  EXIT_PAGE_FAILED = 2,
  EXIT_NO_REGISTRY_KEY = 16,
  EXIT_NO_SOUND_DRIVER = 0x40,
  EXIT_NO_MIDI_PORT = 0x80,
  EXIT_NO_DISPLAY_DRIVER = 0x800,
};

extern const char NoDisplayDriverMessage[];
extern const char NoSoundDriverMessage[];
extern const char NoMidiPortMessage[];

// One message for each kind of device that was not found, display drivers,
// sound drivers and MIDI ports in this order; the result ORs their exit
// codes (0 when every kind is there).
int CheckDeviceCounts(int displayDrivers, int soundDrivers, int midiPorts,
                      void (*showError)(const char *text));

// Where the one-second clock measurement runs, from the processors that the
// process may run on (its affinity mask, 0 when unknown). It spins for the
// whole second: beside the rest of the start-up only when another processor
// is left for that; otherwise on the start-up's own thread, before the
// device enumeration. `processor` is the one processor (a one-bit mask)
// that both counter readings must come from, since the time-stamp counters
// of early multi-processor machines were not kept in step; 0 when any will
// do.
struct ClockPlan {
  bool besideStartUp;
  uint64_t processor;
};
ClockPlan PlanClockMeasurement(uint64_t affinityMask);
