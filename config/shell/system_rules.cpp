/*
 * Turns CPUID registers, clock readings and a byte count into the processor and memory lines. The
 * vendor string and the signature's key select a name, and the cache descriptors decide between
 * two names for a few Intel keys. The clock goes from a spun window through ticks per second and
 * whole MHz to a rounded rating, printed before the name. No state is kept between calls.
 */
#include "config/shell/system_rules.h"

#include <stdio.h>
#include <string.h>

namespace {

const char kIntel[] = "GenuineIntel";
const char kAmd[] = "AuthenticAMD";

struct NameEntry {
  uint32_t key;
  const char *name;
};

// Bits 4 to 7 of a key are the model and 8 to 11 the family; the low digit is zero because
// ProcessorKey masks the stepping, so signature 0x673 finds 0x670. The keys of NeedsCacheTest are
// absent because ProcessorName settles them before any lookup.
const NameEntry kIntelNames[] = {
    {0x510, " MHz Pentium"},     {0x520, " MHz Pentium"},
    {0x540, " MHz Pentium MMX"}, {0x610, " MHz Pentium Pro"},
    {0x660, " MHz Celeron"},     {0x670, " MHz Pentium III"},
};

const NameEntry kAmdNames[] = {
    {0x500, " MHz AMD-K5"},     {0x510, " MHz AMD-K5"},
    {0x520, " MHz AMD-K5"},     {0x530, " MHz AMD-K5"},
    {0x560, " MHz AMD-K6"},     {0x570, " MHz AMD-K6"},
    {0x580, " MHz AMD-K6-2"},   {0x590, " MHz AMD-K6-III"},
    {0x610, " MHz AMD Athlon"},
};

template <size_t N>
const char *Lookup(const NameEntry (&table)[N], uint32_t key) {
  for (const NameEntry &entry : table)
    if (entry.key == key) return entry.name;
  return nullptr;
}

bool HasByte(uint32_t reg, uint8_t value) {
  for (int i = 0; i < 4; ++i)
    if (((reg >> (8 * i)) & 0xFF) == value) return true;
  return false;
}

}  // namespace

void VendorString(uint32_t ebx, uint32_t edx, uint32_t ecx, char out[13]) {
  const uint32_t parts[3] = {ebx, edx, ecx};
  for (int part = 0; part < 3; ++part)
    for (int i = 0; i < 4; ++i)
      out[4 * part + i] = static_cast<char>((parts[part] >> (8 * i)) & 0xFF);
  out[12] = '\0';
}

bool NeedsCacheTest(const char *vendor, uint32_t key) {
  return strcmp(vendor, kIntel) == 0 &&
         (key == 0x630 || key == 0x650 || key == 0x1630);
}

bool HasNoSecondLevelCache(uint32_t eax, uint32_t ebx, uint32_t edx,
                           uint32_t ecx) {
  return HasByte(eax, 0x40) || HasByte(ebx, 0x40) || HasByte(edx, 0x40) ||
         HasByte(ecx, 0x40);
}

void ProcessorName(const char *vendor, uint32_t key, bool noSecondLevelCache,
                   char *out, size_t size) {
  const char *name = nullptr;
  if (strcmp(vendor, kIntel) == 0) {
    if (NeedsCacheTest(vendor, key))
      name = noSecondLevelCache ? " MHz Celeron" : " MHz Pentium II";
    else
      name = Lookup(kIntelNames, key);
  } else if (strcmp(vendor, kAmd) == 0) {
    name = Lookup(kAmdNames, key);
  }
  // An unlisted key or another vendor still gets a name, such as " MHz CentaurHauls".
  if (name)
    snprintf(out, size, "%s", name);
  else
    snprintf(out, size, " MHz %s", vendor);
}

ClockWindow MeasureClockWindow(const MeasureClocks &clocks) {
  void *context = clocks.context;
  // Keep the window clear of the millisecond count's wrap.
  while (0xFFFFFFFFu - clocks.milliseconds(context) <= 2000) {
  }
  // Starting just after a step keeps a partly elapsed tick out of the window.
  uint32_t edge = clocks.milliseconds(context);
  while (clocks.milliseconds(context) == edge) {
  }

  // The whole window is spun through, never slept: the time-stamp counter
  // of many processors of the game's era slows or stops while the
  // processor idles (SpeedStep, Cool'n'Quiet, deep sleep states).
  ClockWindow window;
  uint32_t base = clocks.milliseconds(context);
  window.start = clocks.counter(context);
  uint32_t now;
  while ((now = clocks.milliseconds(context)) - base <= 1000) {
  }
  window.end = clocks.counter(context);
  window.milliseconds = now - base;
  return window;
}

double CounterTicksPerSecond(const ClockWindow &window, bool counterIsTimer, uint64_t *ticks) {
  uint64_t end = window.end;
  if (counterIsTimer) {
    uint32_t low = static_cast<uint32_t>(end) - 1;
    end = (end & 0xFFFFFFFF00000000ull) | low;
  }
  uint64_t difference = end - window.start;
  // With the high half signed, an end before the start gives a negative rate, stored as 0 ticks.
  int32_t high = static_cast<int32_t>(difference >> 32);
  uint32_t low = static_cast<uint32_t>(difference);
  // A window from MeasureClockWindow is longer than 1000 ms, so the divisor is not zero:
  // 450,450,000 ticks in 1001 ms give 450,000,000.
  double perSecond = (high * 4294967296.0 + low) * 1000.0 / window.milliseconds;
  *ticks = perSecond > 0 ? static_cast<uint64_t>(perSecond) : 0;
  return perSecond;
}

// Truncates: 449.99 million ticks give 449, which RoundMhz lifts to 450.
int32_t MhzFromTicks(double ticks) {
  return static_cast<int32_t>(ticks * 0.000001);
}

// Works on the last two digits: 5 to 37 become 33, 38 to 54 become 50, 55 to 70 become 66, and
// from 71 the next hundred is taken, so 698 gives 700.
int32_t RoundMhz(int32_t mhz) {
  int32_t r = mhz % 100;
  int32_t added;
  if (r <= 4)
    added = 0;
  else if (r <= 37)
    added = 33;
  else if (r <= 54)
    added = 50;
  else if (r <= 70)
    added = 66;
  else
    added = 100;
  return mhz - r + added;
}

void FormatProcessorText(int32_t mhz, const char *name, char *out,
                         size_t size) {
  snprintf(out, size, "%d%s%s", static_cast<int>(mhz), name,
           mhz == 666 ? "+" : "");
}

int32_t MemoryMbFromBytes(uint64_t bytes) {
  // 255.48 MB gives 256, 255.05 MB gives 255, and an exact 256 stays.
  return static_cast<int32_t>(static_cast<double>(bytes) / 1048576.0 + 0.9);
}

void FormatMemoryText(int32_t mb, char *out, size_t size) {
  snprintf(out, size, "%d MB", static_cast<int>(mb));
}
