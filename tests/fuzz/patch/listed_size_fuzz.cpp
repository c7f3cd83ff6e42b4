// The listing's sizes on arbitrary bytes: a size taken is the number its
// digits spell and never above 2^63; a listing's total is never below any
// size it lists (the sum saturates, it never wraps).
#include <cstddef>
#include <cstdint>
#include <string>

#include "installer/patch/listed_size.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::uint64_t v = 0;
  if (parse_listed_size(text, v)) {
    if (v > kMaxListedSize) __builtin_trap();
    const std::string digits = text.substr(text.find_first_not_of('0') == std::string::npos
                                               ? text.size() - 1
                                               : text.find_first_not_of('0'));
    if (std::to_string(v) != digits) __builtin_trap();
  }
  std::uint64_t total = 0;
  if (listing_total(text, total)) {
    for (std::size_t at = text.find("Size = "); at != std::string::npos; at = text.find("Size = ", at + 1)) {
      if (at != 0 && text[at - 1] != '\n') continue;
      std::size_t end = text.find('\n', at);
      std::string line = text.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::uint64_t one = 0;
      if (parse_listed_size(line, one) && one > total) __builtin_trap();
    }
  }
  return 0;
}
