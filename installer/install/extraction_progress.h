// The extraction's progress as the player sees it: 7-Zip's own percentage,
// read from what its console prints with -bsp1, and the status lines with the
// time waited and the time left. No Windows calls here.
#pragma once

#include <cstddef>
#include <string>

#include "installer/install/payload_gate.h"

namespace langmend {

// Reads 7-Zip's console output as it comes, in pieces of any size. The
// progress line is rewritten in place: 7-Zip erases it with backspaces (or
// starts a new line) and prints " 37% 12 - fld\file" again. Only a number
// at the start of such a line, followed by '%', is a percentage: a file
// name further on may hold digits and '%' of its own.
class ProgressReader {
public:
  void feed(const char* data, std::size_t size);
  int percent() const { return percent_; }  // -1 until 7-Zip printed one

private:
  enum class State { LineStart, Number, Rest };
  State state_ = State::LineStart;
  int number_ = 0;
  int digits_ = 0;
  int percent_ = -1;
};

// Seconds left, from the share done in the time so far; -1 while too little
// is done to tell.
long seconds_left(int percent, unsigned long millisecondsElapsed);

// The status box's two lines while the payload is being unpacked, when it
// has been, or when it failed: "Rozpakowywanie plików… 37%\nupłynęło 1:05,
// pozostało około 1:50".
std::string extraction_status(const ExtractorState& extractor, int percent,
                              unsigned long millisecondsElapsed);

// The bar's position for the same state, 0 to 100.
int extraction_bar(const ExtractorState& extractor, int percent);

}  // namespace langmend
