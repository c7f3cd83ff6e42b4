/*
 * Computes CRC-32 stamps and uses them to tell whether an executable is one the patch list was
 * made for. find_patch_trailer looks for the "#vlmpatch" line right after the list's entries and
 * reads two stamps from it, the original's and the translated file's. require_target_version then
 * stamps the image with crc32_update, compares through match_target and throws when neither fits.
 * A list without the trailer is accepted unchecked, and the return value tells the caller so.
 * format_patch_trailer writes the same form that read_stamp reads, so the two must change
 * together.
 */
#include "installer/patch/patch_trailer.h"

#include <cstring>

// On x86-64 the bulk of a large file goes through carry-less multiplication
// when the processor has it (the Windows programs keep to the tables).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32)
#include <immintrin.h>
#define VLM_CRC32_CLMUL 1
#endif

namespace {

// Sixteen tables, so that sixteen bytes go through in one step.
struct Crc32Tables {
  // t[n][i] is what byte i does to the register when n zero bytes follow it; t[0] is the usual
  // one-byte table.
  std::uint32_t t[16][256];
  constexpr Crc32Tables() : t() {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      // One bit per round, lowest first, with the CRC-32 polynomial in its reflected form.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    // Each table takes the one before it a zero byte further, so t[0] must be complete first.
    for (int n = 1; n < 16; ++n)
      for (std::uint32_t i = 0; i < 256; ++i)
        t[n][i] = (t[n - 1][i] >> 8) ^ t[0][t[n - 1][i] & 0xFF];
  }
};

constexpr Crc32Tables kCrc;

const char kMark[] = "#vlmpatch";

std::string hex8(std::uint32_t v) {
  char text[9];
  // Filled from the last digit back and padded with zeros to eight, as read_stamp demands: 0x1A
  // gives "0000001A".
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
  // The length is compared first, so memcmp does not read past end.
  if (static_cast<std::size_t>(end - p) < n || std::memcmp(p, what, n) != 0) return false;
  p += n;
  const char* digits = p;
  std::uint64_t size = 0;
  while (p != end && *p >= '0' && *p <= '9') {
    // Checked before multiplying, so a long run of digits is refused and cannot wrap round to a
    // small size.
    if (size > (UINT64_MAX - 9) / 10) return false;
    size = size * 10 + static_cast<unsigned>(*p - '0');
    ++p;
  }
  // Refuses a missing number, a leading zero ("0" itself passes, "012" does not) and a size above
  // 32 bits, so each size has one spelling.
  if (p == digits || (p - digits > 1 && *digits == '0') || size > UINT32_MAX) return false;
  if (p == end || *p != ':') return false;
  ++p;
  std::uint32_t crc = 0;
  // Exactly eight digits, upper case only; lower case is refused.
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

// Four bytes in file order, whatever the machine's byte order.
static inline std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

#ifdef VLM_CRC32_CLMUL
// Lets these functions use the instructions without building the whole program for them, so they
// may run only after has_clmul has said yes.
#define VLM_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

VLM_CLMUL_TARGET static inline __m128i load(const unsigned char* q) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

// x carried over the next 128 bits by the constants in k, plus those bits.
VLM_CLMUL_TARGET static inline __m128i fold(__m128i x, __m128i k, __m128i next) {
  // 0x00 multiplies the two low halves and 0x11 the two high halves; xor is addition in this
  // arithmetic.
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// Folds 64 bytes at a time by the constants of the reflected polynomial, then
// reduces 128 bits to 32 (Barrett). `crc` is the register, not inverted; `n`
// is at least 64 and a multiple of 16.
VLM_CLMUL_TARGET static std::uint32_t crc32_clmul(std::uint32_t crc, const unsigned char* p,
                                                  std::size_t n) {
  // The register goes into the first four bytes of data, just as the table loop does with its
  // first word.
  __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
  p += 64;
  n -= 64;
  // Constants for a distance of 64 bytes: the four lanes run side by side, and each skips over the
  // other three.
  __m128i k = _mm_set_epi64x(0x00000001c6e41596LL, 0x0000000154442bd4LL);
  for (; n >= 64; p += 64, n -= 64) {
    x1 = fold(x1, k, load(p));
    x2 = fold(x2, k, load(p + 16));
    x3 = fold(x3, k, load(p + 32));
    x4 = fold(x4, k, load(p + 48));
  }
  // From here the distance is 16 bytes, which first merges the four lanes in file order and then
  // takes the remaining blocks one at a time.
  k = _mm_set_epi64x(0x00000000ccaa009eLL, 0x00000001751997d0LL);
  x1 = fold(x1, k, x2);
  x1 = fold(x1, k, x3);
  x1 = fold(x1, k, x4);
  for (; n >= 16; p += 16, n -= 16) x1 = fold(x1, k, load(p));

  // From 128 bits to 64: the low half times the high constant is added to the high half, and the
  // next step folds 32 bits more.
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(k, x1, 0x01));
  const __m128i mask = _mm_set_epi32(0, 0, 0, -1);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask),
                                          _mm_set_epi64x(0, 0x0000000163cd6124LL), 0x00),
                     _mm_srli_si128(x1, 4));
  // The Barrett pair: the high constant estimates the quotient, the low one is the polynomial it
  // is multiplied back by. The remainder ends up in the second 32-bit word.
  k = _mm_set_epi64x(0x00000001f7011641LL, 0x00000001db710641LL);
  __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask), k, 0x10), mask);
  t = _mm_clmulepi64_si128(t, k, 0x00);
  return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(t, x1), 1));
}

static bool has_clmul() {
  // The processor is asked once, and the answer is kept for later calls.
  static const bool yes = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return yes;
}
#endif

std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  const auto& t = kCrc.t;
  // Inverted on the way in and again on the way out, so a result can be passed back as crc to go
  // on with the next piece; a new sum starts from 0.
  crc = ~crc;
#ifdef VLM_CRC32_CLMUL
  if (size >= 64 && has_clmul()) {
    // Rounded down to a multiple of 16, as crc32_clmul requires: of 100 bytes, 96 go through here
    // and 4 are left for the loops below.
    const std::size_t bulk = size & ~static_cast<std::size_t>(15);
    crc = crc32_clmul(crc, p, bulk);
    p += bulk;
    size -= bulk;
  }
#endif
  while (size >= 16) {
    const std::uint32_t a = le32(p) ^ crc, b = le32(p + 4), c = le32(p + 8), d = le32(p + 12);
    // The first byte has fifteen more after it in the block and so uses t[15]; the last uses t[0].
    // The old register is already mixed into a, so the result replaces it.
    crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
          t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
          t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
          t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
    p += 16;
    size -= 16;
  }
  while (size--) crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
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
  // A list with too few lines is not an error here; it counts as having no trailer.
  if (!patch_list_end(data, size, start, count)) return false;
  const char* zero = static_cast<const char*>(std::memchr(data + start, 0, size - start));
  const char* const end = zero ? zero : data + size;
  const char* p = data + start;
  // sizeof counts the closing zero as well, so the mark is 9 characters long.
  const std::size_t markLength = sizeof kMark - 1;
  // Other text after the entries means there is no trailer. Once the mark is there, anything
  // unreadable after it throws instead.
  if (static_cast<std::size_t>(end - p) < markLength || std::memcmp(p, kMark, markLength) != 0)
    return false;
  p += markLength;
  PatchTrailer t;
  // After the second stamp the text must end or go on with CR LF; what follows that line end is
  // not looked at.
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
  trailer = t;
  return true;
}

TargetVersion match_target(const PatchTrailer& trailer, const FileStamp& exe) {
  // The original is tested first, so if both stamps were equal the answer would be Original.
  if (exe == trailer.original) return TargetVersion::Original;
  if (exe == trailer.translated) return TargetVersion::Translated;
  return TargetVersion::Other;
}

std::string wrong_version_message(const std::string& exePath, const char* outcome) {
  return "Wskazany plik programu nie jest tą wersją gry, dla której przygotowano to "
         "spolszczenie:\n" +
         exePath + "\n\nSpolszczenie pasuje tylko do wersji gry, z której je zrobiono. " +
         outcome;
}

bool require_target_version(const char* listData, std::size_t listSize, const unsigned char* image,
                            std::size_t imageSize, const std::string& refusal, FileStamp* stamp) {
  PatchTrailer trailer;
  // Without a trailer nothing is compared: the image is not read and stamp stays as it was.
  if (!find_patch_trailer(listData, listSize, trailer)) return false;
  const FileStamp found{imageSize, crc32_update(0, image, imageSize)};
  // An executable that is already translated passes too. On a refusal the stamp found travels in
  // the exception, and *stamp is not written.
  if (match_target(trailer, found) == TargetVersion::Other) throw WrongVersionError(refusal, found);
  if (stamp) *stamp = found;
  return true;
}
