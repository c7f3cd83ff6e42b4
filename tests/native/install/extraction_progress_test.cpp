/*
 * Checks how the extractor's piped console output becomes a percentage, and how that percentage,
 * the extractor's state and the elapsed time become status text and a bar value. The first test
 * feeds bytes to ProgressReader and reads percent(). The second passes percentages straight to the
 * formatting functions, so neither test needs a running extractor.
 */
#include "installer/install/extraction_progress.h"

#include <gtest/gtest.h>

#include <string>

using langmend::ExtractorState;
using langmend::ProgressReader;
using Phase = ExtractorState::Phase;

namespace {

// 7-Zip's console output with -bsp1 -bso0, as captured from a pipe: each
// progress line is erased with backspaces, spaces and backspaces.
std::string Erase(std::size_t n) {
  // Erasing n characters takes 3n bytes, so a line with its erasure takes 4n; the upTo offsets
  // below rely on this.
  return std::string(n, '\b') + std::string(n, ' ') + std::string(n, '\b');
}

TEST(ExtractionProgress, ReaderTakesTheLatestPercentage) {
  const std::string line1 = "  0M Scan";
  const std::string line2 = "  0%";
  // The 99% belongs to a file name: only the 37% that begins the line may count.
  const std::string line3 = " 37% 12 - fld\\dane 99% 5.bin";
  const std::string line4 = "100% 13";
  const std::string output = line1 + Erase(line1.size()) + line2 + Erase(line2.size()) + line3 +
                             Erase(line3.size()) + line4 + Erase(line4.size());
  const struct {
    const char* what;
    std::size_t upTo;  // bytes fed so far
    // -1 means no percentage has been read yet.
    int percent;
  } cases[] = {
      {"nothing yet", 0, -1},
      {"the scan's size is no percentage", line1.size() + Erase(line1.size()).size(), -1},
      {"0%", line1.size() + 3 * line1.size() + line2.size(), 0},
      {"a file name's percentage is not taken",
       line1.size() * 4 + line2.size() * 4 + line3.size(), 37},
      {"the end", output.size(), 100},
  };
  for (const auto& c : cases) {
    // Fed one byte at a time and at once: the pipe splits anywhere.
    ProgressReader bytewise, whole;
    for (std::size_t i = 0; i < c.upTo; ++i) bytewise.feed(&output[i], 1);
    whole.feed(output.data(), c.upTo);
    EXPECT_EQ(bytewise.percent(), c.percent) << c.what;
    EXPECT_EQ(whole.percent(), c.percent) << c.what;
  }
  ProgressReader other;
  // 1000% is out of range, 45% does not begin its line, and the final 5 has no percent sign yet,
  // so 12 stands.
  const std::string noise = "7-Zip (a) 21.07\r\n1000%\r\nERROR: 45% x\r\n 12%\n5";
  other.feed(noise.data(), noise.size());
  EXPECT_EQ(other.percent(), 12);
}

TEST(ExtractionProgress, StatusLinesAndBar) {
  ExtractorState running;
  running.phase = Phase::Running;
  ExtractorState done;
  done.phase = Phase::Ended;
  ExtractorState failed = done;
  failed.exitCode = 2;
  ExtractorState ntStatus = done;
  // A code this large is expected in hexadecimal, while the small code 2 is expected in decimal.
  ntStatus.exitCode = 0xC0000005;
  ExtractorState notStarted;
  notStarted.phase = Phase::CouldNotStart;
  // Elapsed time drops the fraction: 4999 ms shows 0:04. The time left is scaled from progress: 65
  // s at 37% gives 65 * 63 / 37, about 110.7 s, shown as 1:51.
  const struct {
    const char* what;
    ExtractorState extractor;
    int percent;
    unsigned long ms;
    const char* status;
    int bar;
  } cases[] = {
      {"no percentage yet", running, -1, 900, "Rozpakowywanie plików… 0%\nupłynęło 0:00", 0},
      {"too early to tell", running, 2, 20000, "Rozpakowywanie plików… 2%\nupłynęło 0:20", 2},
      {"too soon to tell", running, 50, 4999, "Rozpakowywanie plików… 50%\nupłynęło 0:04", 50},
      {"time left", running, 37, 65000,
       "Rozpakowywanie plików… 37%\nupłynęło 1:05, pozostało około 1:51", 37},
      {"done", done, 99, 125000, "Rozpakowywanie plików… 100%\nzakończone po 2:05", 100},
      {"failed", failed, 64, 30000, "Nie udało się rozpakować plików\n7-Zip zakończył się kodem 2",
       64},
      {"crashed", ntStatus, -1, 30000,
       "Nie udało się rozpakować plików\n7-Zip zakończył się kodem 0xC0000005", 0},
      {"not started", notStarted, -1, 0,
       "Nie udało się rozpakować plików\nnie można uruchomić unloc.exe", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(langmend::extraction_status(c.extractor, c.percent, c.ms), c.status) << c.what;
    EXPECT_EQ(langmend::extraction_bar(c.extractor, c.percent), c.bar) << c.what;
  }
  // Ten hours at 10% leave ninety. Multiplying 36,000,000 ms by 90 gives 3.24 billion, more than a
  // signed 32-bit long can hold.
  EXPECT_EQ(langmend::seconds_left(10, 3600000ul * 10), 3600l * 90);
}

}  // namespace
