/*
 * Turns the extractor's console bytes into a percentage, and that percentage with the elapsed time
 * into Polish status text and a bar position. ProgressReader keeps its parsing state between
 * feeds; the other functions are stateless and take the percentage as an argument, where -1 means
 * none has been read. The extractor's phase and exit code outrank the percentage, so a clean end
 * shows 100 whatever was read last.
 */
#include "installer/install/extraction_progress.h"

#include <cstdio>

namespace langmend {

namespace {

// Minutes are not carried into hours: 3700 seconds gives "61:40".
std::string clock_text(unsigned long seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%lu:%02lu", seconds / 60, seconds % 60);
  return text;
}

const char* const kUnpacking = "Rozpakowywanie plików… ";

}  // namespace

void ProgressReader::feed(const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const char c = data[i];
    if (c == '\b' || c == '\r' || c == '\n') {
      state_ = State::LineStart;
      continue;
    }
    switch (state_) {
      case State::LineStart:
        if (c == ' ') break;
        if (c >= '0' && c <= '9') {
          state_ = State::Number;
          number_ = c - '0';
          digits_ = 1;
        } else {
          state_ = State::Rest;
        }
        break;
      case State::Number:
        // The state outlives the call, so "3" and "7%" in separate pieces still make 37. A fourth
        // digit drops the number, which keeps number_ below 1000.
        if (c >= '0' && c <= '9' && digits_ < 3) {
          number_ = number_ * 10 + (c - '0');
          ++digits_;
        } else {
          if (c == '%' && number_ <= 100) percent_ = number_;
          state_ = State::Rest;
        }
        break;
      case State::Rest:
        break;
    }
  }
}

long seconds_left(int percent, unsigned long millisecondsElapsed) {
  // Below 3% or 5 s the first files' pace says little about the rest.
  if (percent < 3 || percent >= 100 || millisecondsElapsed < 5000) return -1;
  // Widened before multiplying, as unsigned long has 32 bits on Windows. At 30% after 10000 ms
  // this gives 23333 ms, rounded up below to 24 s.
  const unsigned long long left =
      static_cast<unsigned long long>(millisecondsElapsed) * (100 - percent) / percent;
  return static_cast<long>((left + 999) / 1000);
}

std::string extraction_status(const ExtractorState& extractor, int percent,
                              unsigned long millisecondsElapsed) {
  using Phase = ExtractorState::Phase;
  const unsigned long seconds = millisecondsElapsed / 1000;
  if (extractor.phase == Phase::CouldNotStart)
    return "Nie udało się rozpakować plików\nnie można uruchomić unloc.exe";
  if (extractor.phase == Phase::Ended && extractor.exitCode != 0) {
    char code[48];
    // Large codes are usually Windows exception statuses such as 0xC0000005, recognisable only in
    // hex.
    if (extractor.exitCode > 0xFFFF)
      std::snprintf(code, sizeof code, "7-Zip zakończył się kodem 0x%08lX", extractor.exitCode);
    else
      std::snprintf(code, sizeof code, "7-Zip zakończył się kodem %lu", extractor.exitCode);
    return std::string("Nie udało się rozpakować plików\n") + code;
  }
  if (extractor.phase == Phase::Ended)
    return std::string(kUnpacking) + "100%\nzakończone po " + clock_text(seconds);
  const int shown = percent < 0 ? 0 : percent;
  std::string text = std::string(kUnpacking) + std::to_string(shown) + "%\nupłynęło " +
                     clock_text(seconds);
  // Takes the raw percent, not shown; both 0 and -1 yield no estimate.
  const long left = seconds_left(percent, millisecondsElapsed);
  if (left >= 0) text += ", pozostało około " + clock_text(static_cast<unsigned long>(left));
  return text;
}

int extraction_bar(const ExtractorState& extractor, int percent) {
  using Phase = ExtractorState::Phase;
  if (extractor.phase == Phase::Ended && extractor.exitCode == 0) return 100;
  // A failed extraction keeps the bar where it stopped.
  return percent < 0 ? 0 : percent;
}

}  // namespace langmend
