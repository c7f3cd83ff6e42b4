// The patch list engine's portable core: the list "patch-exe.txt" parsed from
// its raw bytes and applied to the executable's bytes held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// The number of entries applied; fixed here, never read from the list.
constexpr int kPatchEntryCount = 29524;

// A malformed list or an entry that does not fit the executable. what() is
// the text shown to the user; line() is the 1-based list line at fault, or 0
// when the error is not tied to a line.
class PatchError : public std::runtime_error {
 public:
  explicit PatchError(const std::string& message, int line = 0)
      : std::runtime_error(message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

struct PatchEntry {
  std::uint32_t offset;
  std::uint8_t value;
};

// One field of an entry: leading spaces, then a decimal number with an
// optional sign within the 32-bit signed range, or up to 8 hexadecimal digits
// after "$", "x", "X", "0x" or "0X" taken as a 32-bit pattern. Nothing may
// follow. Returns false when the text is not such a number.
bool parse_patch_integer(const char* begin, const char* end, std::int32_t& out);

// Reads the first `count` entries of a list from its raw bytes (the text ends
// at the first zero byte) and checks every offset against the executable's
// size. Throws PatchError at the first fault, in list order. The installer
// always takes kPatchEntryCount; a smaller count serves the fuzzer.
std::vector<PatchEntry> parse_patch_list(const char* data, std::size_t size, std::size_t imageSize,
                                         int count = kPatchEntryCount);

// An entry as written, its offset not yet held against an executable.
struct PatchLine {
  std::int32_t offset;
  std::uint8_t value;
};

// The entries read as parse_patch_list reads them, but with no executable to
// hold the offsets against: entry k comes from list line k + 1. Throws
// PatchError at the first line that is not an entry; `lines` then holds the
// entries before it.
void read_patch_lines(const char* data, std::size_t size, std::vector<PatchLine>& lines,
                      int count = kPatchEntryCount);

// Where the text after the entries begins: just past the `count`th CR LF
// before the first zero byte. Returns false when the list has fewer lines.
bool patch_list_end(const char* data, std::size_t size, std::size_t& end,
                    int count = kPatchEntryCount);

// The error for an entry whose offset lies outside an executable of
// `imageSize` bytes.
PatchError offset_outside_error(int line, std::int32_t offset, std::size_t imageSize);

// Applies a list to the executable's bytes. On a PatchError the bytes are
// left as they were.
void patch_image(const char* listData, std::size_t listSize, std::vector<unsigned char>& image,
                 int count = kPatchEntryCount);
void patch_bytes(const char* listData, std::size_t listSize, unsigned char* image,
                 std::size_t imageSize, int count = kPatchEntryCount);
