/*
 * Turns the raw bytes of a patch list into offset and value pairs and writes them into an image in
 * memory. walk_patch_list does the reading for both parse_patch_list, which holds offsets against
 * the image size, and read_patch_lines, which does not; each passes a sink that stores the
 * entries. patch_bytes parses the whole list before it writes, so a PatchError leaves the image as
 * it was. patch_list_end only counts line ends and does not look at what the lines hold.
 */
#include "installer/patch/exe_patch.h"

#include <cstring>

namespace {

bool is_hex_digit(char c, std::uint32_t& digit) {
  if (c >= '0' && c <= '9') {
    digit = static_cast<std::uint32_t>(c - '0');
  } else if (c >= 'a' && c <= 'f') {
    digit = static_cast<std::uint32_t>(c - 'a' + 10);
  } else if (c >= 'A' && c <= 'F') {
    digit = static_cast<std::uint32_t>(c - 'A' + 10);
  } else {
    return false;
  }
  return true;
}

std::string line_prefix(int line) {
  return "Błędna lista poprawek, wiersz " + std::to_string(line) + ": ";
}

[[noreturn]] void fail_field(const char* begin, const char* end, int line) {
  throw PatchError("'" + std::string(begin, end) + "' is not a valid integer value", line);
}

}  // namespace

bool parse_patch_integer(const char* begin, const char* end, std::int32_t& out) {
  const char* p = begin;
  while (p != end && *p == ' ') ++p;
  // Empty or all spaces is not a number; the reads of *p below rely on this check.
  if (p == end) return false;

  bool hex = false;
  if (*p == '$' || *p == 'x' || *p == 'X') {
    hex = true;
    ++p;
  } else if (*p == '0' && end - p >= 2 && (p[1] == 'x' || p[1] == 'X')) {
    hex = true;
    p += 2;
  }

  if (hex) {
    // At least one and at most eight digits, leading zeros included, so the shifts below cannot
    // push a digit out of 32 bits.
    if (p == end || end - p > 8) return false;
    std::uint32_t value = 0;
    for (; p != end; ++p) {
      std::uint32_t digit;
      if (!is_hex_digit(*p, digit)) return false;
      // Each digit takes four bits: "$1F" gives 1, then 1 << 4 | 15 = 31.
      value = value << 4 | digit;
    }
    // The pattern is kept as it is, so "$FFFFFFFF" comes out as -1.
    out = static_cast<std::int32_t>(value);
    return true;
  }

  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  // A sign alone is refused. Hexadecimal was handled above, so "-$1F" fails at the "$" in the
  // digit loop.
  if (p == end) return false;
  // The magnitude stops growing once past the range, so any number of
  // leading zeros or digits is handled without overflow.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t magnitude = 0;
  for (; p != end; ++p) {
    if (*p < '0' || *p > '9') return false;
    magnitude = magnitude * 10 + (*p - '0');
    // Tested after each digit, so magnitude is at most ten times the limit plus 9, well within 64
    // bits. "-2147483648" passes, while the same digits without the sign are refused.
    if (magnitude > limit) return false;
  }
  // Negated while still 64 bits wide, since 2147483648 has no positive 32-bit form.
  out = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

namespace {

// The text of a list: up to its first zero byte.
const char* text_end(const char* data, std::size_t size) {
  const char* const zero = static_cast<const char*>(std::memchr(data, 0, size));
  return zero ? zero : data + size;
}

// The first CR LF at or after p; nullptr when there is none before textEnd.
// A lone CR or LF belongs to the line.
const char* find_line_end(const char* p, const char* textEnd) {
  for (;;) {
    p = static_cast<const char*>(std::memchr(p, '\r', textEnd - p));
    // A CR that is the last character has no LF after it; leaving here also keeps p[1] inside the
    // text.
    if (!p || textEnd - p < 2) return nullptr;
    if (p[1] == '\n') return p;
    ++p;
  }
}

// The one walk over the entries. With imageSize, every offset is held
// against it as its line is read, so that the first fault in list order is
// the one reported.
template <typename Sink>
void walk_patch_list(const char* data, std::size_t size, int count, const std::size_t* imageSize,
                     Sink sink) {
  if (!data) data = "";  // an empty buffer may come without storage
  const char* const textEnd = text_end(data, size);
  // Remembered only to choose the message: a list cut by a zero byte is reported differently from
  // one that simply ends.
  const bool cutByZero = textEnd != data + size;

  const char* p = data;
  for (int line = 1; line <= count; ++line) {
    const char* lineEnd = find_line_end(p, textEnd);
    if (!lineEnd) {
      if (cutByZero) {
        throw PatchError(line_prefix(line) + "lista urywa się na bajcie zerowym przed wpisem nr " +
                             std::to_string(count) + ".",
                         line);
      }
      throw PatchError(line_prefix(line) +
                           "brak zakończenia wiersza CR LF (wymagana liczba wpisów: " +
                           std::to_string(count) + ").",
                       line);
    }

    // The search stays within the line, so a "|" further down cannot be taken for this one. A
    // second "|" in the line becomes part of the value field and is refused there.
    const char* bar = static_cast<const char*>(std::memchr(p, '|', lineEnd - p));
    if (!bar) {
      throw PatchError(line_prefix(line) + "brak znaku \"|\" między przesunięciem a wartością.",
                       line);
    }

    std::int32_t value, offset;
    // The value is read before the offset, so a line with both fields wrong is reported for its
    // value.
    if (!parse_patch_integer(bar + 1, lineEnd, value)) fail_field(bar + 1, lineEnd, line);
    if (!parse_patch_integer(p, bar, offset)) fail_field(p, bar, line);
    // Valid offsets run from 0 to imageSize - 1: with 100 bytes, 99 passes and 100 is refused.
    if (imageSize && (offset < 0 || static_cast<std::uint64_t>(offset) >= *imageSize))
      throw offset_outside_error(line, offset, *imageSize);
    // Only the low byte of the value is kept, so -1 is stored as 255.
    sink(PatchLine{offset, static_cast<std::uint8_t>(value)});
    p = lineEnd + 2;
  }
}

}  // namespace

PatchError offset_outside_error(int line, std::int32_t offset, std::size_t imageSize) {
  return PatchError(line_prefix(line) + "przesunięcie " + std::to_string(offset) +
                        " leży poza plikiem programu o rozmiarze " + std::to_string(imageSize) +
                        " B.",
                    line);
}

std::vector<PatchEntry> parse_patch_list(const char* data, std::size_t size, std::size_t imageSize,
                                         int count) {
  std::vector<PatchEntry> entries;
  // A count below zero reads no lines, but reserve would take it as a huge unsigned number.
  entries.reserve(count > 0 ? count : 0);
  walk_patch_list(data, size, count, &imageSize, [&entries](const PatchLine& l) {
    // The walk has already refused negative offsets, so the cast keeps the number.
    entries.push_back({static_cast<std::uint32_t>(l.offset), l.value});
  });
  return entries;
}

void read_patch_lines(const char* data, std::size_t size, std::vector<PatchLine>& lines,
                      int count) {
  lines.clear();
  lines.reserve(count > 0 ? count : 0);
  // Entries go straight into the caller's vector, which is why those before a faulty line remain
  // there after the throw.
  walk_patch_list(data, size, count, nullptr, [&lines](const PatchLine& l) { lines.push_back(l); });
}

bool patch_list_end(const char* data, std::size_t size, std::size_t& end, int count) {
  if (!data) data = "";
  const char* const textEnd = text_end(data, size);
  const char* p = data;
  for (int line = 1; line <= count; ++line) {
    const char* lineEnd = find_line_end(p, textEnd);
    if (!lineEnd) return false;
    p = lineEnd + 2;
  }
  // Set on success only; a count of 0 gives 0, the start of the data.
  end = static_cast<std::size_t>(p - data);
  return true;
}

void patch_image(const char* listData, std::size_t listSize, std::vector<unsigned char>& image,
                 int count) {
  // For an empty image data() may be null, but a size of 0 refuses any offset before a write.
  patch_bytes(listData, listSize, image.data(), image.size(), count);
}

void patch_bytes(const char* listData, std::size_t listSize, unsigned char* image,
                 std::size_t imageSize, int count) {
  // Every entry is checked before the first byte changes.
  const std::vector<PatchEntry> entries = parse_patch_list(listData, listSize, imageSize, count);
  // Written in list order, so of two entries for one offset the later one stands. The index needs
  // no check here, as parsing used the same imageSize.
  for (const PatchEntry& e : entries) image[e.offset] = e.value;
}
