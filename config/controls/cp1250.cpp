// Code page 1250 by a table of its own (see cp1250.h).
#include "config/controls/cp1250.h"

#include <stddef.h>
#include <stdint.h>

namespace {

// The letters of bytes 0x80 to 0xFF; 0: undefined. Bytes below 0x80 are
// ASCII.
const uint16_t kHigh[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Not a value in kHigh, so a letter that decodes to this finds no byte in Utf8ToCp1250 and comes
// out as "?".
const uint32_t kBad = 0xFFFD;

// Three bytes are the longest form needed: the callers pass ASCII, entries of the 16-bit table or
// kBad. For example, 0x0105 becomes C4 85.
void AppendUtf8(std::string &out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The letter that starts at `i`, moving `i` past it; kBad for a byte that
// does not start a well-formed sequence (that byte alone is taken).
uint32_t NextLetter(const std::string &s, size_t &i) {
  unsigned char lead = static_cast<unsigned char>(s[i++]);
  if (lead < 0x80) return lead;
  size_t extra;
  uint32_t c, least;
  if ((lead & 0xE0) == 0xC0) {
    // `least` is the smallest value that needs a sequence of this length; the check after the loop
    // uses it to refuse overlong forms.
    extra = 1, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07, least = 0x10000;
  } else {
    return kBad;
  }
  // `i` is already past the lead and so at most s.size(): the subtraction cannot wrap.
  if (s.size() - i < extra) return kBad;
  for (size_t k = 0; k < extra; ++k) {
    unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return kBad;
    c = (c << 6) | (b & 0x3F);
  }
  // C0 80, for instance, would decode to 0, below its least of 0x80. Surrogate halves and values
  // past 0x10FFFF are no letters either.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kBad;
  // Moved only on success, so after a bad sequence the next byte is read as a lead of its own: C4
  // 41 gives kBad, then "A".
  i += extra;
  return c;
}

}  // namespace

std::string Cp1250ToUtf8(const std::string &cp1250) {
  std::string out;
  out.reserve(cp1250.size());
  for (char ch : cp1250) {
    unsigned char b = static_cast<unsigned char>(ch);
    uint32_t c = b < 0x80 ? b : kHigh[b - 0x80];
    // A 0 from the table means undefined, but byte 0 itself is a valid character and stays 0.
    AppendUtf8(out, c == 0 && b != 0 ? kBad : c);
  }
  return out;
}

std::string Utf8ToCp1250(const std::string &utf8) {
  std::string out;
  out.reserve(utf8.size());
  // NextLetter takes at least one byte each time, so the loop ends and the result is never longer
  // than the input.
  for (size_t i = 0; i < utf8.size();) {
    uint32_t c = NextLetter(utf8, i);
    char byte = '?';
    if (c < 0x80) {
      byte = static_cast<char>(c);
    } else {
      // The index is the byte less 0x80: 0x0105 is found at 57, giving 0xB9.
      for (int k = 0; k < 128; ++k)
        if (kHigh[k] != 0 && kHigh[k] == c) {
          byte = static_cast<char>(0x80 + k);
          break;
        }
    }
    out += byte;
  }
  return out;
}
