/*
 * Converts the release's texts to code page 1250 and reports what would be misread in batch files
 * and readmes. Both checks use split_lines, which also counts the line ends that are LF alone, and
 * they return findings without changing the text. To name a character in a message, a byte above
 * 127 is first tried as the start of a UTF-8 sequence and, failing that, taken as a code page 1250
 * byte. One table serves both directions: by index from byte to character, by search from
 * character to byte.
 */
#include "tools/vlmpatch/release/release_text.h"

#include <cctype>
#include <cstdio>
#include <set>

namespace {

// Indexed by byte - 0x80, with 0 where the byte has no character: byte 0xB3 is entry 51, 0x0142
// (ł).
const std::uint16_t kCp1250[128] = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The program's texts are compiled to code page 1250 in the Windows build.
constexpr bool kTextsInCp1250 = sizeof("ł") == 2;

// The low bits go out in groups of 6, each under a 10xxxxxx byte, and the rest in the lead byte:
// 0x0142 gives 0xC0 | 5 and 0x80 | 2, the bytes C5 82.
std::string utf8(std::uint32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | c >> 18);
    s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// The length of the UTF-8 sequence at `i` (2 to 4), or 0 when the bytes there
// do not form one.
std::size_t utf8_length(const std::string& s, std::size_t i) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  // C0 and C1 are left out as lead bytes because they could only spell ASCII in two bytes; 80 to
  // BF can only continue a sequence.
  std::size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

// `n` must come from utf8_length at the same `i`, since nothing is checked here. The mask strips
// the length bits of the lead byte: C5 82 gives 5 << 6 | 2 = 0x0142.
std::uint32_t utf8_decode(const std::string& s, std::size_t i, std::size_t n) {
  std::uint32_t c = static_cast<unsigned char>(s[i]) & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return c;
}

bool has_high(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

std::string hex(unsigned char b) {
  char t[3];
  std::snprintf(t, sizeof t, "%02X", b);
  return t;
}

// The characters above 127 in a piece of a line, each named as what it most
// likely is: a UTF-8 sequence when the bytes form one, else a code page 1250
// byte; one per distinct character.
std::string characters(const std::string& bytes) {
  std::string names;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = utf8_length(bytes, i);
    const bool multi = n > 0;
    if (!multi) n = 1;
    const std::string raw = bytes.substr(i, n);
    i += n;
    // Distinct means distinct bytes: ł as C5 82 and ł as B3 in one line are both named.
    if (!seen.insert(raw).second) continue;
    std::string hexes;
    for (char c : raw) hexes += (hexes.empty() ? "" : " ") + hex(static_cast<unsigned char>(c));
    const std::uint32_t c = multi ? utf8_decode(raw, 0, n) : cp1250_char(b);
    std::string shown = c == 0 ? "?" : text_char(c);
    if (c == 0xA0) shown = "no-break space";
    if (c == 0xAD) shown = "soft hyphen";
    const std::string how = multi ? "UTF-8 bytes " + hexes : "byte " + hexes + ", code page 1250";
    if (!names.empty()) names += ", ";
    names += "\"" + shown + "\" (" + how + ")";
  }
  return names;
}

// `word` must be lower case, for only `s` is folded. This matches a prefix, so the caller checks
// what follows the word.
bool starts_with_word(const std::string& s, const char* word) {
  std::size_t i = 0;
  for (; word[i]; ++i)
    if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != word[i]) return false;
  return true;
}

// The lines of a text, each with its line end; and where LF ends a line
// alone.
struct Lines {
  std::vector<std::string> text;  // without the line end
  int lf_alone = 0;
  // Counted from 1; 0 means no such line.
  int first_lf = 0;
};

// A text that ends in a line end gets no empty line after it, and a CR is taken off only before an
// LF. "a\r\nb\nc" gives a, b, c with lf_alone 1 and first_lf 2.
Lines split_lines(const std::string& bytes) {
  Lines l;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    const bool ended = end != std::string::npos;
    if (!ended) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (ended) {
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      } else {
        if (l.first_lf == 0) l.first_lf = static_cast<int>(l.text.size()) + 1;
        ++l.lf_alone;
      }
    }
    l.text.push_back(line);
    start = ended ? end + 1 : end;
  }
  return l;
}

std::string lf_alone_text(const Lines& l) {
  return (l.lf_alone == 1 ? std::string("line ends") : std::to_string(l.lf_alone) + " lines end") +
         " with LF alone (first: line " + std::to_string(l.first_lf) + "), not CR LF";
}

const char kCodePage[] =
    "cmd.exe reads batch files in the console's code page (852 on a Polish Windows, 437 elsewhere)";

}  // namespace

std::uint32_t cp1250_char(unsigned char byte) { return byte < 0x80 ? byte : kCp1250[byte - 0x80]; }

// ASCII is answered before the search, so character 0 cannot match the zeros that mark undefined
// bytes.
std::string text_char(std::uint32_t c) {
  if (!kTextsInCp1250) return utf8(c);
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  for (int b = 0; b < 128; ++b)
    if (kCp1250[b] == c) return std::string(1, static_cast<char>(0x80 + b));
  return "?";
}

// One malformed sequence makes the answer false for the whole text, and so does plain ASCII. A ł
// in code page 1250, B3, cannot start a sequence, so it fails there.
bool looks_utf8(const std::string& bytes) {
  bool high = false;
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = utf8_length(bytes, i);
    if (n == 0) return false;
    high = true;
    i += n;
  }
  return high;
}

std::string utf8_to_cp1250(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += s[i++];
      continue;
    }
    std::size_t n = utf8_length(s, i);
    if (n == 0) {
      // A malformed byte costs one "?" and one step, so reading resumes at the very next byte.
      out += '?';
      ++i;
      continue;
    }
    const std::uint32_t c = utf8_decode(s, i, n);
    i += n;
    // A byte order mark is dropped wherever it stands; the table lacks it, so it would come out as
    // "?".
    if (c == 0xFEFF) continue;
    char mapped = '?';
    for (int k = 0; k < 128; ++k)
      if (kCp1250[k] == c) mapped = static_cast<char>(0x80 + k);
    out += mapped;
  }
  return out;
}

std::string text_to_cp1250(const std::string& text) {
  return kTextsInCp1250 ? text : utf8_to_cp1250(text);
}

// A last line without a line end gains one; an empty text stays empty.
std::string with_crlf(const std::string& text) {
  std::string out;
  for (const std::string& line : split_lines(text).text) out += line + "\r\n";
  return out;
}

// Findings come in line order, with a single one for all the LF line ends last. An echo line with
// a redirection can give two: a warning for the shown text and a problem for what follows.
std::vector<TextFinding> check_batch_file(const std::string& bytes) {
  std::vector<TextFinding> found;
  Lines lines = split_lines(bytes);
  for (std::size_t k = 0; k < lines.text.size(); ++k) {
    const int n = static_cast<int>(k) + 1;
    std::string text = lines.text[k];
    // The mark is cut from this copy, so has_high does not report its three bytes a second time.
    if (n == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      text.erase(0, 3);
      found.push_back({n, true,
                       "the file starts with a UTF-8 byte order mark (bytes EF BB BF), which cmd.exe "
                       "takes as part of the first command; save the file without it (as plain ASCII "
                       "text)"});
    }
    if (!has_high(text)) continue;

    // What the line is: a comment, a text that echo shows, or a command.
    std::size_t at = text.find_first_not_of(" \t");
    if (at != std::string::npos && text[at] == '@') at = text.find_first_not_of(" \t", at + 1);
    std::string body = at == std::string::npos ? "" : text.substr(at);
    // "rem" must be a word of its own: "remove ł" goes on as a command.
    const bool rem = starts_with_word(body, "rem") && (body.size() == 3 || body[3] == ' ' || body[3] == '\t');
    if (rem || body.compare(0, 2, "::") == 0) {
      found.push_back({n, false, characters(text) + " in a comment: " + kCodePage +
                                     ", so it is shown as another character (harmless)"});
      continue;
    }
    if (starts_with_word(body, "echo") &&
        (body.size() == 4 || std::string(" \t.:(").find(body[4]) != std::string::npos)) {
      // Up to the first unescaped redirection the text is only shown; after
      // it comes a file name or a command.
      std::size_t cut = 0;
      while (cut < body.size() && std::string("<>|").find(body[cut]) == std::string::npos) {
        // A caret escapes the next character, so both are passed over. In `echo ż^>b > ł.txt` the
        // cut falls on the second `>`: ż gives a warning, ł a problem.
        if (body[cut] == '^') {
          if (cut + 1 >= body.size()) break;
          ++cut;
        }
        ++cut;
      }
      const std::string shown = body.substr(0, cut);
      if (has_high(shown))
        found.push_back({n, false, characters(shown) + " in a text that echo shows: " + kCodePage +
                                       ", so the player sees another character (harmless)"});
      body = body.substr(cut);
      if (!has_high(body)) continue;
    }
    // For an echo line `body` is by now only the part from the redirection on; for another line it
    // is the whole command.
    found.push_back({n, true, characters(body) + " in a command: " + kCodePage +
                                  ", so it turns into another character and the command fails; use "
                                  "only ASCII characters (no Polish letters) in file names, folders "
                                  "and commands"});
  }
  if (lines.lf_alone)
    found.push_back({lines.first_lf, true,
                     lf_alone_text(lines) +
                         ": cmd.exe misreads labels and goto in such files; save it with Windows "
                         "line ends (CR LF)"});
  return found;
}

std::vector<TextFinding> check_readme(const std::string& bytes) {
  std::vector<TextFinding> found;
  if (looks_utf8(bytes))
    found.push_back({0, true,
                     "is UTF-8 text, not code page 1250: Notepad on Windows XP, Vista and 7 may "
                     "show its Polish letters as other characters; save it as ANSI text on a "
                     "Polish Windows (code page 1250)"});
  const Lines lines = split_lines(bytes);
  if (lines.lf_alone)
    found.push_back({lines.first_lf, true,
                     lf_alone_text(lines) +
                         ": Notepad before Windows 10 shows the whole text as one line; save it "
                         "with Windows line ends (CR LF)"});
  return found;
}
