// The rules of the system information over plain values: processor names,
// the rounding of the clock and of the memory size, and the two lines of
// the summary page. Free of windows.h.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The 12-character vendor string of CPUID leaf 0: EBX, EDX, ECX in this
// order, each from its low byte up, and a terminating zero.
void VendorString(uint32_t ebx, uint32_t edx, uint32_t ecx, char out[13]);

// The key of the name tables: type, family and model of the CPUID leaf 1
// signature (the stepping is ignored).
inline uint32_t ProcessorKey(uint32_t signature) { return signature & 0xFFF0; }

// True for the Intel keys whose name depends on the second-level cache.
bool NeedsCacheTest(const char *vendor, uint32_t key);

// True when one of the 16 descriptor bytes of CPUID leaf 2 (EAX, EBX, EDX,
// ECX, each from the low byte up) is 0x40: no second-level cache.
bool HasNoSecondLevelCache(uint32_t eax, uint32_t ebx, uint32_t edx,
                           uint32_t ecx);

// The processor name, beginning with " MHz ", into out. noSecondLevelCache
// matters only where NeedsCacheTest is true.
void ProcessorName(const char *vendor, uint32_t key, bool noSecondLevelCache,
                   char *out, size_t size);

// The clocks of the clock measurement: the millisecond timer that times the
// window (timeGetTime) and the counter whose rate is measured.
struct MeasureClocks {
  uint32_t (*milliseconds)(void *context);
  uint64_t (*counter)(void *context);
  void *context;
};

// One window of the measurement: the counter at its start and end, and its
// length on the millisecond timer.
struct ClockWindow {
  uint64_t start, end;
  uint32_t milliseconds;
};

// Spins, never sleeping, from a step of the millisecond timer until the
// timer has gone more than 1000 ms further, clear of its wrap. The window
// ends at the first step past 1000 ms, which is 1001 ms on a timer that
// steps in 1 ms, about 1016 ms on one that steps in 15.6 ms.
ClockWindow MeasureClockWindow(const MeasureClocks &clocks);

// The counter's ticks in 1000 ms, from the ticks of the window divided by
// the window actually measured; also stored, whole, in *ticks. Where the
// counter is the millisecond timer itself, its end is taken one lower.
double CounterTicksPerSecond(const ClockWindow &window, bool counterIsTimer, uint64_t *ticks);

// Whole MHz from the ticks of the one-second measurement.
int32_t MhzFromTicks(double ticks);

// Rounds a clock to the usual ratings: the result ends in 00, 33, 50 or 66.
int32_t RoundMhz(int32_t mhz);

// The processor line: the clock, then the name; a 666 MHz part gets a "+".
void FormatProcessorText(int32_t mhz, const char *name, char *out,
                         size_t size);

// Physical memory in MB, rounded up from a tenth of a MB below a whole MB.
int32_t MemoryMbFromBytes(uint64_t bytes);

// The memory line: the MB figure and " MB".
void FormatMemoryText(int32_t mb, char *out, size_t size);
