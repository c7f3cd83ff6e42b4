// Code page 1250 (Windows Central European) to and from UTF-8, by a table of
// its own: the controls file is in this code page whatever the system's, so
// it never goes through the ANSI code page. Free of windows.h.
#pragma once

#include <string>

// Each byte to its letter; the five bytes that 1250 leaves undefined (81,
// 83, 88, 90, 98) become U+FFFD.
std::string Cp1250ToUtf8(const std::string &cp1250);
// Each letter to its byte; a letter outside the code page, or a byte that
// is not UTF-8, becomes "?".
std::string Utf8ToCp1250(const std::string &utf8);
