#include "tools/vlmpatch/release/release_text.h"

#include "tools/vlmpatch/release/batch_line.h"

#include <cctype>
#include <cstdio>
#include <set>

namespace {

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
  std::size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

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

// The lines of a text, each with its line end; and where LF ends a line
// alone.
struct Lines {
  std::vector<std::string> text;  // without the line end
  int lf_alone = 0;
  int first_lf = 0;
};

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

std::string text_char(std::uint32_t c) {
  if (!kTextsInCp1250) return utf8(c);
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  for (int b = 0; b < 128; ++b)
    if (kCp1250[b] == c) return std::string(1, static_cast<char>(0x80 + b));
  return "?";
}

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
      out += '?';
      ++i;
      continue;
    }
    const std::uint32_t c = utf8_decode(s, i, n);
    i += n;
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

std::string cp1250_to_utf8(const std::string& bytes) {
  std::string out;
  for (char b : bytes) {
    const std::uint32_t c = cp1250_char(static_cast<unsigned char>(b));
    out += utf8(c == 0 ? 0xFFFD : c);
  }
  return out;
}

std::string text_to_utf8(const std::string& text) { return kTextsInCp1250 ? cp1250_to_utf8(text) : text; }

std::string utf8_to_text(const std::string& s) { return kTextsInCp1250 ? utf8_to_cp1250(s) : s; }

const char kUtf8Bom[] = "\xEF\xBB\xBF";

namespace {

bool in_cp1250(std::uint32_t c) {
  if (c < 0x80) return true;
  for (std::uint16_t k : kCp1250)
    if (k == c) return true;
  return false;
}

// UTF-16 code units to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16_to_utf8(const std::string& bytes, std::size_t from, bool big) {
  std::string out;
  const auto unit = [&](std::size_t i) -> std::uint32_t {
    const unsigned char a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return big ? (a << 8 | b) : (b << 8 | a);
  };
  for (std::size_t i = from; i + 1 < bytes.size(); i += 2) {
    std::uint32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
      const std::uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    out += utf8(c);
  }
  if ((bytes.size() - from) % 2) out += utf8(0xFFFD);
  return out;
}

// Valid UTF-8 whose every character code page 1250 also has.
bool reads_as_polish_utf8(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = utf8_length(bytes, i);
    if (n == 0) return false;
    const std::uint32_t c = utf8_decode(bytes, i, n);
    // Overlong forms and surrogates are not UTF-8 any editor writes.
    if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
      return false;
    if (!in_cp1250(c)) return false;
    i += n;
  }
  return true;
}

}  // namespace

TeamText read_team_text(const std::string& bytes) {
  if (bytes.compare(0, 3, kUtf8Bom) == 0) {
    const std::string rest = bytes.substr(3);
    // Invalid bytes after the mark are shown as Notepad shows them.
    std::string out;
    for (std::size_t i = 0; i < rest.size();) {
      const unsigned char b = static_cast<unsigned char>(rest[i]);
      const std::size_t n = b < 0x80 ? 1 : utf8_length(rest, i);
      if (n == 0) {
        out += utf8(0xFFFD);
        ++i;
      } else {
        out += rest.substr(i, n);
        i += n;
      }
    }
    return {out, "UTF-8"};
  }
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
    return {utf16_to_utf8(bytes, 2, false), "UTF-16"};
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF')
    return {utf16_to_utf8(bytes, 2, true), "UTF-16 big endian"};
  if (!has_high(bytes)) return {bytes, "ASCII"};
  if (reads_as_polish_utf8(bytes)) return {bytes, "UTF-8"};
  return {cp1250_to_utf8(bytes), "code page 1250"};
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

std::string with_crlf(const std::string& text) {
  std::string out;
  // A CR alone ends a line too (old Mac editors, and CR CR LF after a
  // careless conversion gives an empty line, as Notepad shows it).
  std::string unified;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      unified += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      unified += text[i];
    }
  }
  for (const std::string& line : split_lines(unified).text) out += line + "\r\n";
  return out;
}

std::vector<TextFinding> check_batch_file(const std::string& bytes) {
  std::vector<TextFinding> found;
  Lines lines = split_lines(bytes);
  for (std::size_t k = 0; k < lines.text.size(); ++k) {
    const int n = static_cast<int>(k) + 1;
    std::string text = lines.text[k];
    if (n == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      text.erase(0, 3);
      found.push_back({n, true,
                       "the file starts with a UTF-8 byte order mark (bytes EF BB BF), which cmd.exe "
                       "takes as part of the first command; save the file without it (as plain ASCII "
                       "text)"});
    }
    if (!has_high(text)) continue;

    // Each command of the line judged by what it is: a comment, a text it
    // only shows, or what cmd reads (a command, a file name, a path).
    std::string comment, commands;
    std::vector<std::pair<std::string, std::string>> shown;  // shower, text
    for (const BatchPiece& p : split_batch_line(text)) {
      if (!has_high(p.text)) continue;
      if (p.kind == BatchPiece::comment) comment += p.text;
      else if (p.kind == BatchPiece::command) commands += p.text;
      else if (!shown.empty() && shown.back().first == p.shower) shown.back().second += p.text;
      else shown.push_back({p.shower, p.text});
    }
    if (!comment.empty())
      found.push_back({n, false, characters(comment) + " in a comment: " + kCodePage +
                                     ", so it is shown as another character (harmless)"});
    for (const auto& s : shown)
      found.push_back({n, false,
                       characters(s.second) + " in a text that " + s.first + " shows: " + kCodePage +
                           ", so the player sees another character (harmless)"});
    if (!commands.empty())
      found.push_back({n, true, characters(commands) + " in a command: " + kCodePage +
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
  if (bytes.compare(0, 3, kUtf8Bom) != 0)
    found.push_back({0, true,
                     "is not UTF-8 text with a byte order mark: Notepad on Windows XP to 11 reads "
                     "that form whatever the system's code page, and any other may show its Polish "
                     "letters as other characters; make it with vlmpatch package, or save it in "
                     "Notepad as \"UTF-8\" (\"UTF-8 with BOM\" in Notepad++)"});
  else if (!looks_utf8(bytes.substr(3)) && has_high(bytes.substr(3)))
    found.push_back({0, true,
                     "starts with a UTF-8 byte order mark but is not valid UTF-8: Notepad shows its "
                     "broken characters as boxes"});
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string::npos)
    found.push_back({0, true,
                     "holds NUL bytes (the first at offset " + std::to_string(nul) +
                         "): a UTF-16 text pasted in as bytes; Notepad shows them as blanks or stops "
                         "there"});
  const Lines lines = split_lines(bytes);
  int crAlone = 0, firstCr = 0;
  for (std::size_t k = 0; k < lines.text.size(); ++k)
    if (lines.text[k].find('\r') != std::string::npos) {
      if (!firstCr) firstCr = static_cast<int>(k) + 1;
      ++crAlone;
    }
  if (lines.lf_alone)
    found.push_back({lines.first_lf, true,
                     lf_alone_text(lines) +
                         ": Notepad before Windows 10 shows the whole text as one line; save it "
                         "with Windows line ends (CR LF)"});
  if (crAlone)
    found.push_back({firstCr, true,
                     std::to_string(crAlone) + " line(s) hold a CR that ends no line (first: line " +
                         std::to_string(firstCr) +
                         "), the mark of line ends converted twice; save it with Windows line ends "
                         "(CR LF) only"});
  for (std::size_t k = 0; k < lines.text.size(); ++k)
    for (const char* field : {"{WERSJA_GRY}", "{MIEJSCE}", "{KONTAKT}"})
      if (lines.text[k].find(field) != std::string::npos)
        found.push_back({static_cast<int>(k) + 1, true,
                         std::string("keeps the field ") + field +
                             " unfilled: the players would read it as it is; make the readme with "
                             "vlmpatch package, which fills it in"});
  return found;
}
