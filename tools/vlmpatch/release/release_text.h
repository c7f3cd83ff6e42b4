// Texts of the release tools: code page 1250, the program's own texts (UTF-8
// natively, code page 1250 in the Windows build), the team's texts in every
// form their editors save, and the rules of the batch files and the players'
// readme as cmd.exe and Notepad read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The Unicode character of a code page 1250 byte; 0 for the five bytes the
// code page leaves undefined.
std::uint32_t cp1250_char(unsigned char byte);

// A character in the program's own texts: UTF-8 natively, code page 1250
// ("?" when it has none) where the texts are compiled to it.
std::string text_char(std::uint32_t c);

// True when `bytes` hold a character above 127 and are valid UTF-8 (a code
// page 1250 text with Polish letters almost never is).
bool looks_utf8(const std::string& bytes);

// UTF-8 to code page 1250, "?" for a character it lacks.
std::string utf8_to_cp1250(const std::string& utf8);
// The program's own text as code page 1250.
std::string text_to_cp1250(const std::string& text);

// Code page 1250 to UTF-8 (the five undefined bytes become U+FFFD).
std::string cp1250_to_utf8(const std::string& bytes);
// The program's own text as UTF-8.
std::string text_to_utf8(const std::string& text);
// UTF-8 as the program's own texts hold it (code page 1250 in the Windows
// build), for printing.
std::string utf8_to_text(const std::string& utf8);

// A text of the team's as Notepad, Notepad++ or Total Commander save it:
// ANSI (code page 1250 on a Polish Windows), UTF-8 with or without a byte
// order mark, UTF-16 (little or big endian) with one.
struct TeamText {
  std::string utf8;      // without a byte order mark
  const char* encoding;  // "ASCII", "code page 1250", "UTF-8", "UTF-16"...
};
// Bytes without a byte order mark are UTF-8 only when they are valid UTF-8
// and every character they decode to is one code page 1250 has (Polish
// letters among them): "ZESPÓŁ" in code page 1250 (D3 A3) is valid UTF-8 for
// a Cyrillic letter, and a Polish text means the code page.
TeamText read_team_text(const std::string& bytes);

// The words of a text, split at blanks and line ends (no string streams:
// they pull the C runtime's narrow system-error text into the program).
std::vector<std::string> words_of(const std::string& text);

// Lines ended with CR LF, whatever they ended with (LF, CR LF, CR, none).
std::string with_crlf(const std::string& text);

struct TextFinding {
  int line;
  bool problem;  // else a warning
  std::string text;
};

// The rules of one batch file as cmd.exe reads it: CR LF line ends, no UTF-8
// byte order mark, no byte above 127 in a command (in a comment or in the
// text that echo shows, a warning).
std::vector<TextFinding> check_batch_file(const std::string& bytes);

// The players' readme is UTF-8 with a byte order mark: Notepad from Windows
// XP to 11 reads it so whatever the system's code page.
extern const char kUtf8Bom[];

// The rules of the players' readme as Notepad on Windows XP and later reads
// it: UTF-8 with a byte order mark, no NUL byte, CR LF line ends only, and
// every field of the template filled in.
std::vector<TextFinding> check_readme(const std::string& bytes);
