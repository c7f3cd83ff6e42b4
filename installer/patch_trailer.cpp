/*
 * Computes CRC-32 eight bytes at a time, and writes, reads and compares the line that ties a patch
 * list to two executables. format_patch_trailer and find_patch_trailer are the two sides of one
 * format: decimal size, colon, eight upper-case hex digits. The reader takes its position from
 * patch_list_end and parses both stamps with read_stamp; match_target then compares them with the
 * stamp of a real file.
 */
#include "installer/patch_trailer.h"

#include <cstring>

namespace {

// Eight tables, so that eight bytes go through in one step.
struct Crc32Tables {
  std::uint32_t t[8][256];
  constexpr Crc32Tables() : t() {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    // Entry t[n][i] is the effect of byte i followed by n zero bytes, so the table for a byte
    // depends on how many bytes come after it in the block.
    for (int n = 1; n < 8; ++n)
      for (std::uint32_t i = 0; i < 256; ++i)
        t[n][i] = (t[n - 1][i] >> 8) ^ t[0][t[n - 1][i] & 0xFF];
  }
};

constexpr Crc32Tables kCrc;

const char kMark[] = "#vlmpatch";

// Fills the digits from the right and keeps leading zeros, 0x1A2B giving "00001A2B", because
// read_stamp accepts exactly eight.
std::string hex8(std::uint32_t v) {
  char text[9];
  for (int i = 7; i >= 0; --i) {
    text[i] = "0123456789ABCDEF"[v & 0xF];
    v >>= 4;
  }
  text[8] = 0;
  return text;
}

// Reads `what` then a stamp "SIZE:CRC" from p; advances p.
bool read_stamp(const char*& p, const char* end, const char* what, FileStamp& stamp) {
  const std::size_t n = std::strlen(what);
  if (static_cast<std::size_t>(end - p) < n || std::memcmp(p, what, n) != 0) return false;
  p += n;
  const char* digits = p;
  std::uint64_t size = 0;
  while (p != end && *p >= '0' && *p <= '9') {
    // Leaves room for ten times the size plus a digit of 9, so the sum cannot wrap. The six
    // largest 64-bit values are refused as well.
    if (size > (UINT64_MAX - 9) / 10) return false;
    size = size * 10 + static_cast<unsigned>(*p - '0');
    ++p;
  }
  // Needs at least one digit and no leading zero: "0" passes, "042" does not.
  if (p == digits || (p - digits > 1 && *digits == '0')) return false;
  if (p == end || *p != ':') return false;
  ++p;
  std::uint32_t crc = 0;
  for (int i = 0; i < 8; ++i, ++p) {
    if (p == end) return false;
    const char c = *p;
    std::uint32_t d;
    if (c >= '0' && c <= '9')
      d = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F')
      d = static_cast<std::uint32_t>(c - 'A' + 10);
    else
      return false;
    crc = crc << 4 | d;
  }
  stamp = {size, crc};
  return true;
}

}  // namespace

std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  // Undoes the inversion made on return, so a result can be passed back in for the next piece; a
  // starting 0 becomes all ones.
  crc = ~crc;
  while (size >= 8) {
    // The tables take the bytes in file order, whatever the machine's order.
    const std::uint32_t lo = (static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
          static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24) ^
         crc;
    const std::uint32_t hi = static_cast<std::uint32_t>(p[4]) | static_cast<std::uint32_t>(p[5]) << 8 |
         static_cast<std::uint32_t>(p[6]) << 16 | static_cast<std::uint32_t>(p[7]) << 24;
    // The first byte has seven behind it and takes t[7]; the last has none and takes t[0].
    crc = kCrc.t[7][lo & 0xFF] ^ kCrc.t[6][(lo >> 8) & 0xFF] ^ kCrc.t[5][(lo >> 16) & 0xFF] ^
          kCrc.t[4][lo >> 24] ^ kCrc.t[3][hi & 0xFF] ^ kCrc.t[2][(hi >> 8) & 0xFF] ^
          kCrc.t[1][(hi >> 16) & 0xFF] ^ kCrc.t[0][hi >> 24];
    p += 8;
    size -= 8;
  }
  while (size--) crc = kCrc.t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::string format_patch_trailer(const PatchTrailer& t) {
  return std::string(kMark) + " original=" + std::to_string(t.original.size) + ":" +
         hex8(t.original.crc) + " translated=" + std::to_string(t.translated.size) + ":" +
         hex8(t.translated.crc) + "\r\n";
}

std::string format_stamp(const FileStamp& s) {
  return std::to_string(s.size) + " B, CRC-32 " + hex8(s.crc);
}

bool find_patch_trailer(const char* data, std::size_t size, PatchTrailer& trailer, int count) {
  std::size_t start;
  if (!patch_list_end(data, size, start, count)) return false;
  // The text stops at the first zero byte, if there is one.
  const char* zero = static_cast<const char*>(std::memchr(data + start, 0, size - start));
  const char* const end = zero ? zero : data + size;
  const char* p = data + start;
  const std::size_t markLength = sizeof kMark - 1;
  if (static_cast<std::size_t>(end - p) < markLength || std::memcmp(p, kMark, markLength) != 0)
    return false;
  p += markLength;
  PatchTrailer t;
  // The second read goes on where the first stopped. The line must then end with the text or with
  // CR LF; a lone LF is refused.
  const bool ok = read_stamp(p, end, " original=", t.original) &&
                  read_stamp(p, end, " translated=", t.translated) &&
                  (p == end || (end - p >= 2 && p[0] == '\r' && p[1] == '\n'));
  if (!ok) {
    const int line = count + 1;
    throw PatchError("Błędna lista poprawek, wiersz " + std::to_string(line) +
                         ": nieczytelny opis wersji pliku programu (oczekiwano \"" +
                         std::string(kMark) +
                         " original=ROZMIAR:CRC32 translated=ROZMIAR:CRC32\").",
                     line);
  }
  // Set only now, so a throw leaves the caller's trailer as it was.
  trailer = t;
  return true;
}

TargetVersion match_target(const PatchTrailer& trailer, const FileStamp& exe) {
  if (exe == trailer.original) return TargetVersion::Original;
  if (exe == trailer.translated) return TargetVersion::Translated;
  return TargetVersion::Other;
}

std::string wrong_version_message(const std::string& exePath) {
  return "Wskazany plik programu nie jest tą wersją gry, dla której przygotowano to "
         "spolszczenie:\n" +
         exePath +
         "\n\nSpolszczenie pasuje tylko do wersji gry, z której je zrobiono. Nie zmieniono "
         "żadnego pliku.";
}
