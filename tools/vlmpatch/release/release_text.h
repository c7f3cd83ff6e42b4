// Texts of the release tools: code page 1250, the program's own texts (UTF-8
// natively, code page 1250 in the Windows build), and the rules of the batch
// files and the players' readme as cmd.exe and Notepad read them.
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

// Lines ended with CR LF, whatever they ended with (LF, CR LF, none).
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

// The rules of the players' readme as Notepad on Windows XP and later reads
// it: CR LF line ends and code page 1250 text.
std::vector<TextFinding> check_readme(const std::string& bytes);
