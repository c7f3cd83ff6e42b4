// Sizes as 7-Zip's technical listing ("l -slt") writes them, and their sums,
// for both the installer's room check and the release tools: a size is
// digits only and at most 2^63, and a sum never wraps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The largest size a listing may give: 7-Zip keeps sizes as signed 64-bit.
constexpr std::uint64_t kMaxListedSize = 1ull << 63;

// A size: one or more digits, nothing else (no sign, blank or junk), at most
// kMaxListedSize. False for anything else.
bool parse_listed_size(const std::string& text, std::uint64_t& value);

// a + b, or UINT64_MAX when the sum does not fit: more than any drive holds.
std::uint64_t add_sizes(std::uint64_t a, std::uint64_t b);

// The sum of every item's size in a technical listing ("l -slt", with or
// without -ba): false when the text is not one (no item, or a size that is
// not a size). A folder's empty size counts as 0.
bool listing_total(const std::string& listing, std::uint64_t& total);

// The lines of a console program's output (7-Zip's listing among them),
// each without its line end, CR LF or LF.
std::vector<std::string> output_lines(const std::string& text);
