/*
 * Reads sizes from the text of a 7-Zip listing and adds them up. listing_total splits the text
 * with output_lines, parses each size with parse_listed_size and sums with add_sizes, which stops
 * at the maximum instead of wrapping. The results passed by reference are written only on success.
 */
#include "installer/patch/listed_size.h"

bool parse_listed_size(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text.size() > 19) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');  // 19 digits fit in 64 bits
  }
  // Nineteen digits can still exceed 2^63, which is 9223372036854775808.
  if (v > kMaxListedSize) return false;
  value = v;
  return true;
}

std::uint64_t add_sizes(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

std::vector<std::string> output_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without LF still counts, while a final LF adds no empty line.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool listing_total(const std::string& listing, std::uint64_t& total) {
  std::uint64_t sum = 0;
  bool item = false;
  for (const std::string& line : output_lines(listing)) {
    if (line.compare(0, 7, "Path = ") == 0) item = true;
    // Compared from the start of the line, so "Packed Size = " is not counted.
    if (line.compare(0, 7, "Size = ") != 0) continue;
    const std::string digits = line.substr(7);
    std::uint64_t size = 0;
    // An empty size adds 0; any other text that is not a size makes the whole total unknown.
    if (!digits.empty() && !parse_listed_size(digits, size)) return false;
    sum = add_sizes(sum, size);
  }
  if (!item) return false;
  total = sum;
  return true;
}
