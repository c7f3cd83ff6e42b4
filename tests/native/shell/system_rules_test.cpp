// Processor names, clock rounding and memory rounding of the summary page's
// system information lines.
#include "config/shell/system_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes a raw signature through ProcessorKey and ProcessorName in one call. The std::string is
// built from the local buffer before that goes out of scope, so the comparisons look at text and
// not at pointers.
std::string NameOf(const char *vendor, uint32_t signature,
                   bool noSecondLevelCache = false) {
  char out[64];
  ProcessorName(vendor, ProcessorKey(signature), noSecondLevelCache, out,
                sizeof out);
  return out;
}

// A timer that steps every `stepNs` nanoseconds (reporting whole
// milliseconds, as timeGetTime does) and a counter of exactly 3.0 GHz; each
// reading of either takes a microsecond of the spin.
struct FakeClocks {
  // Must not be zero, since Milliseconds divides by it.
  uint64_t stepNs;
  // Simulated time moves only when a clock is read, so a polling loop ends without real waiting.
  // It has 64 bits and runs on past the point where the millisecond reading wraps.
  uint64_t nowNs;
  static uint32_t Milliseconds(void *self) {
    FakeClocks &c = *static_cast<FakeClocks *>(self);
    c.nowNs += 1000;
    // The division drops the unfinished step, and the cast wraps at 2^32 ms. With a step of
    // 15625000 ns, a time of 20000000 ns counts as one step and reads 15 ms.
    return static_cast<uint32_t>(c.nowNs / c.stepNs * c.stepNs / 1000000);
  }
  static uint64_t Counter(void *self) {
    FakeClocks &c = *static_cast<FakeClocks *>(self);
    c.nowNs += 1000;
    return c.nowNs * 3;
  }
};

TEST(ClockMeasurement, TheWindowActuallyMeasuredDividesTheTicks) {
  for (uint64_t stepNs : {1000000ull, 10000000ull, 15625000ull}) {
    SCOPED_TRACE(testing::Message() << "timer step " << stepNs << " ns");
    FakeClocks fake = {stepNs, 7300000};  // a start between two steps
    MeasureClocks clocks = {FakeClocks::Milliseconds, FakeClocks::Counter, &fake};
    ClockWindow window = MeasureClockWindow(clocks);
    EXPECT_GT(window.milliseconds, 1000u);
    // The timer shows the end of the window only at one of its steps, so the window may overrun by
    // a step, plus one for the truncated fraction: 15.625 ms allows 1000 + 15 + 1 = 1016.
    EXPECT_LE(window.milliseconds, 1000u + stepNs / 1000000 + 1);
    uint64_t ticks;
    double perSecond = CounterTicksPerSecond(window, false, &ticks);
    // The window is known in whole milliseconds, so an error of about one in a thousand is
    // allowed, here 3.3 million ticks. RoundMhz then has to absorb that spread.
    EXPECT_NEAR(3.0e9, perSecond, 3.0e9 * 0.0011);
    EXPECT_EQ(static_cast<uint64_t>(perSecond), ticks);
    EXPECT_EQ(3000, RoundMhz(MhzFromTicks(perSecond)));
  }
}

TEST(ClockMeasurement, AWindowNearTheTimersWrapWaitsForIt) {
  // The start lies 1500 ms below the highest reading, so a window of 1001 ms begun at once would
  // end about 500 ms before the wrap. The check on nowNs therefore passes only if the measurement
  // waited.
  FakeClocks fake = {1000000, (0xFFFFFFFFull - 1500) * 1000000};
  MeasureClocks clocks = {FakeClocks::Milliseconds, FakeClocks::Counter, &fake};
  ClockWindow window = MeasureClockWindow(clocks);
  EXPECT_EQ(1001u, window.milliseconds);
  EXPECT_GT(fake.nowNs, (0xFFFFFFFFull + 1001) * 1000000) << "measured after the wrap";
  // The counter as the timer itself: 1000 ms a second, the last one taken off.
  window = {5000, 6001, 1001};
  uint64_t ticks;
  // The readings differ by 1001; less one that is 1000, and 1000 * 1000 / 1001 is about 999.001.
  // The returned rate keeps the fraction, while the integer output drops it to 999.
  EXPECT_DOUBLE_EQ(1000.0 * 1000 / 1001, CounterTicksPerSecond(window, true, &ticks));
  EXPECT_EQ(999u, ticks);
}

// Ratings lie at 0, 33, 50 and 66 within a hundred, and the choice is not the nearest one: in the
// edge rows a band ends four above its rating. So 204 stays at 200, but 205 already goes up to
// 233.
TEST(RoundMhz, RoundsToTheUsualRatings) {
  const struct {
    int32_t measured, rounded;
  } cases[] = {
      {448, 450},  {465, 466}, {498, 500},   {334, 333},   {104, 100},
      {735, 733},  {1049, 1050}, {1003, 1000}, {666, 666},  {0, 0},
      // The edges of each band.
      {200, 200},  {204, 200}, {205, 233},   {237, 233},   {238, 250},
      {254, 250},  {255, 266}, {270, 266},   {271, 300},   {299, 300},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.rounded, RoundMhz(c.measured)) << "measured " << c.measured;
}

// The last hex digit, the stepping, plays no part in the lookup: 0x66A is found under key 0x660. A
// key without an entry shows the vendor string instead of a model name.
TEST(ProcessorName, IntelTable) {
  const struct {
    uint32_t signature;
    const char *name;
  } cases[] = {
      {0x513, " MHz Pentium"},      {0x525, " MHz Pentium"},
      {0x543, " MHz Pentium MMX"},  {0x619, " MHz Pentium Pro"},
      {0x66A, " MHz Celeron"},      {0x672, " MHz Pentium III"},
      // Not in the table: family 6 model 8 and a modern part.
      {0x683, " MHz GenuineIntel"}, {0x906EA, " MHz GenuineIntel"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.name, NameOf("GenuineIntel", c.signature))
        << std::hex << c.signature;
}

TEST(ProcessorName, IntelCacheTestChoosesCeleronOrPentiumII) {
  // 0x1632 differs from 0x633 in the stepping and also in the processor type bits above the
  // family. Both must give the same answers, so the key has to leave out both parts.
  for (uint32_t signature : {0x633u, 0x652u, 0x1632u}) {
    EXPECT_TRUE(NeedsCacheTest("GenuineIntel", ProcessorKey(signature)));
    EXPECT_EQ(" MHz Celeron", NameOf("GenuineIntel", signature, true));
    EXPECT_EQ(" MHz Pentium II", NameOf("GenuineIntel", signature, false));
  }
  EXPECT_FALSE(NeedsCacheTest("GenuineIntel", 0x660));
  // The same key counts as ambiguous only for Intel, so the vendor has to be tested along with it.
  EXPECT_FALSE(NeedsCacheTest("AuthenticAMD", 0x650));
}

TEST(ProcessorName, AmdTable) {
  const struct {
    uint32_t signature;
    const char *name;
  } cases[] = {
      {0x501, " MHz AMD-K5"},     {0x517, " MHz AMD-K5"},
      {0x524, " MHz AMD-K5"},     {0x530, " MHz AMD-K5"},
      {0x562, " MHz AMD-K6"},     {0x570, " MHz AMD-K6"},
      {0x58C, " MHz AMD-K6-2"},   {0x591, " MHz AMD-K6-III"},
      {0x612, " MHz AMD Athlon"}, {0x540, " MHz AuthenticAMD"},
      {0x650, " MHz AuthenticAMD"},
  };
  // Keys are looked up per vendor: 0x650 would mean Celeron or Pentium II for Intel, but here it
  // falls back to the vendor string.
  for (const auto &c : cases)
    EXPECT_EQ(c.name, NameOf("AuthenticAMD", c.signature))
        << std::hex << c.signature;
}

// Whole identifications from the registers that CPUID returns.
TEST(ProcessorName, FromCpuidValues) {
  const struct {
    uint32_t ebx, edx, ecx;  // leaf 0
    uint32_t signature;      // leaf 1 EAX
    uint32_t cache[4];       // leaf 2 EAX, EBX, EDX, ECX
    const char *name;
  } cases[] = {
      // Pentium II Deschutes and Celeron Mendocino share key 0x650.
      {0x756e6547, 0x49656e69, 0x6c65746e, 0x652, {0x03020101, 0, 0, 0x0c040843},
       " MHz Pentium II"},
      {0x756e6547, 0x49656e69, 0x6c65746e, 0x651, {0x03020101, 0, 0, 0x0c040840},
       " MHz Celeron"},
      {0x756e6547, 0x49656e69, 0x6c65746e, 0x683, {0x03020101, 0, 0, 0x0c040882},
       " MHz GenuineIntel"},
      {0x68747541, 0x69746e65, 0x444d4163, 0x58c, {}, " MHz AMD-K6-2"},
      {0x69727943, 0x736e4978, 0x64616574, 0x524, {}, " MHz CyrixInstead"},
  };
  for (const auto &c : cases) {
    // Three registers of four characters each, and the terminator.
    char vendor[13];
    VendorString(c.ebx, c.edx, c.ecx, vendor);
    uint32_t key = ProcessorKey(c.signature);
    // The cache registers count only for an ambiguous key, which is why the AMD and Cyrix rows can
    // leave them empty. For key 0x650, a descriptor byte of 0x43 leads to Pentium II and 0x40 to
    // Celeron.
    bool noL2 = NeedsCacheTest(vendor, key) &&
                HasNoSecondLevelCache(c.cache[0], c.cache[1], c.cache[2],
                                      c.cache[3]);
    char name[64];
    ProcessorName(vendor, key, noL2, name, sizeof name);
    EXPECT_STREQ(c.name, name) << vendor << " " << std::hex << c.signature;
  }
}

TEST(ProcessorName, OtherVendorsShowTheirVendorString) {
  EXPECT_EQ(" MHz CyrixInstead", NameOf("CyrixInstead", 0x520));
  // Vendor strings compare exactly, case included.
  EXPECT_EQ(" MHz genuineintel", NameOf("genuineintel", 0x670));
}

TEST(CacheDescriptors, AnyOfTheSixteenBytesMayBe0x40) {
  // A descriptor must equal 0x40 as a whole byte. The 0x43 here has that bit set too, so a mask
  // test would wrongly match.
  EXPECT_FALSE(HasNoSecondLevelCache(0x03020101, 0, 0, 0x0C040843));
  EXPECT_TRUE(HasNoSecondLevelCache(0x00000040, 0, 0, 0));  // low byte of EAX
  EXPECT_TRUE(HasNoSecondLevelCache(0, 0x40000000, 0, 0));
  EXPECT_TRUE(HasNoSecondLevelCache(0, 0, 0x00400000, 0));
  EXPECT_TRUE(HasNoSecondLevelCache(0, 0, 0, 0x00004000));
}

TEST(ProcessorText, ClockThenName) {
  const struct {
    double ticks;
    const char *name;
    const char *text;
  } cases[] = {
      {666.7e6, " MHz Pentium III", "666 MHz Pentium III+"},
      {448.9e6, " MHz Pentium II", "450 MHz Pentium II"},
      {1049.2e6, " MHz GenuineIntel", "1050 MHz GenuineIntel"},
      // Without a time-stamp counter the ticks are milliseconds.
      {1001.0, " MHz Pentium", "0 MHz Pentium"},
  };
  for (const auto &c : cases) {
    char out[256];
    // The name already carries its leading space and the unit, so the number goes directly before
    // it. A rate of 448.9e6 becomes 448 MHz, then 450, while 1001 ticks a second is far below one
    // MHz and gives 0.
    FormatProcessorText(RoundMhz(MhzFromTicks(c.ticks)), c.name, out,
                        sizeof out);
    EXPECT_STREQ(c.text, out);
  }
}

TEST(MemoryText, RoundsUpFromATenthBelowAWholeMb) {
  const struct {
    uint64_t bytes;
    int32_t mb;
  } cases[] = {
      {67108864ull, 64},                 // exactly 64 MB
      {66060288ull, 63},                 // exactly 63 MB
      {66165556ull, 64},                 // 63.1 MB
      {133221581ull, 127},               // 127.05 MB
      {133274010ull, 128},               // 127.1 MB
      // Beyond what the old 32-bit call could report.
      {0x80000000ull, 2048},
      {0x100000000ull, 4096},
      {16ull << 30, 16384},
  };
  for (const auto &c : cases) {
    // A remainder of a tenth of a MB or more rounds up. 133274010 is 127 MB plus 104858 bytes,
    // just past the tenth at 104857.6, so it gives 128; 133221581 has only 52429 bytes over and
    // stays at 127.
    EXPECT_EQ(c.mb, MemoryMbFromBytes(c.bytes)) << c.bytes;
    char out[32];
    FormatMemoryText(MemoryMbFromBytes(c.bytes), out, sizeof out);
    EXPECT_EQ(std::to_string(c.mb) + " MB", out);
  }
}

}  // namespace
