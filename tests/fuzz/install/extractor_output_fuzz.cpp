// What Langmend reads from 7-Zip's console, on arbitrary bytes: the progress
// reader gives a percentage from 0 to 100 (or none), the same whether the
// pipe delivers the bytes at once or in two pieces; the listing parser never
// reads outside the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "installer/install/extraction_progress.h"
#include "installer/install/room_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* text = reinterpret_cast<const char*>(data + 1);
  const std::size_t length = size - 1;
  const std::size_t split = length ? data[0] % (length + 1) : 0;

  langmend::ProgressReader whole, pieces;
  whole.feed(text, length);
  pieces.feed(text, split);
  pieces.feed(text + split, length - split);
  if (whole.percent() < -1 || whole.percent() > 100 || whole.percent() != pieces.percent())
    __builtin_trap();

  std::vector<langmend::ArchiveItem> items;
  if (langmend::parse_listing(std::string(text, length), items))
    langmend::room_needed(items, 4096, nullptr);
  return 0;
}
