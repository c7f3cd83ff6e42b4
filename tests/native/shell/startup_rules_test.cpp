// The start-up's check of the device lists: which messages, in which order,
// and the exit code they add up to; and where the clock is measured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/shell/startup_rules.h"

namespace {

std::vector<std::string> shown;
void Show(const char *text) { shown.push_back(text); }

TEST(CheckDeviceCounts, OneMessagePerMissingKindInOrderAndTheirFlagsCombined) {
  const std::string display =
      "Nie można znaleźć karty graficznej kompat. z DirectDraw. VLMSAGA wymaga karty graficznej "
      "wspierającej DirectDraw.";
  const std::string sound =
      "Nie można znaleźć karty dźwiękowej kompat. z DirectSound. VLMSAGA wymaga karty dźwiękowej "
      "wspierającej DirectSound.";
  const std::string midi =
      "Nie można znaleźć urządzenia MIDI. VLMSAGA wymaga urządzenia MIDI zgodnego z Windows 95.";
  struct Case {
    int displayDrivers, soundDrivers, midiPorts;
    int exitCode;
    std::vector<std::string> messages;
  } cases[] = {
      {1, 2, 3, 0, {}},
      {0, 1, 1, 0x800, {display}},
      {1, 0, 1, 0x40, {sound}},
      {1, 1, 0, 0x80, {midi}},
      {2, 0, 0, 0xC0, {sound, midi}},
      {0, 0, 1, 0x840, {display, sound}},
      {0, 1, 0, 0x880, {display, midi}},
      {0, 0, 0, 0x8C0, {display, sound, midi}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.displayDrivers << " display, " << c.soundDrivers
                                    << " sound, " << c.midiPorts << " MIDI");
    shown.clear();
    EXPECT_EQ(c.exitCode, CheckDeviceCounts(c.displayDrivers, c.soundDrivers, c.midiPorts, Show));
    EXPECT_EQ(c.messages, shown);
  }
}

TEST(PlanClockMeasurement, BesideTheStartUpOnlyWithAProcessorToSpare) {
  // The measurement spins for a whole second: with one processor it would
  // starve the enumeration it runs beside, so it goes first, on the
  // start-up's thread. Both readings come from the lowest processor allowed.
  struct Case {
    uint64_t affinityMask;
    bool besideStartUp;
    uint64_t processor;
  } cases[] = {
      {0x0, false, 0x0},  // unknown: the start-up's thread, on any processor
      {0x1, false, 0x1},
      {0x4, false, 0x4},  // one processor, not the first
      {0x8000000000000000ull, false, 0x8000000000000000ull},
      {0x3, true, 0x1},
      {0x6, true, 0x2},
      {0x8000000000000100ull, true, 0x100},
      {0xFFFFFFFF, true, 0x1},
      {~0ull, true, 0x1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "affinity mask 0x" << std::hex << c.affinityMask);
    ClockPlan plan = PlanClockMeasurement(c.affinityMask);
    EXPECT_EQ(c.besideStartUp, plan.besideStartUp);
    EXPECT_EQ(c.processor, plan.processor);
  }
}

}  // namespace
