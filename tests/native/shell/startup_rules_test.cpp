// The start-up's check of the device lists: which messages, in which order,
// and the exit code they add up to.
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

}  // namespace
