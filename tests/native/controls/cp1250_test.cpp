// The controls file's code page 1250 table, against the letters Windows
// gives each byte.
#include "config/controls/cp1250.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp1250, PolishLettersBothWays) {
  // A hex escape swallows every hex digit after it, so the literal for "Wyjście" is split before
  // "cie" to keep the c out of \x9C.
  const struct {
    const char *utf8;
    const char *cp1250;
  } cases[] = {
      {"ąćęłńóśźż", "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF"},
      {"ĄĆĘŁŃÓŚŹŻ", "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF"},
      {"Wyjście", "Wyj\x9C" "cie"},
      {"W dół", "W d\xF3\xB3"},
      {"€ „” – — ®", "\x80 \x84\x94 \x96 \x97 \xAE"},
      {"plain ASCII 0-9", "plain ASCII 0-9"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(c.cp1250, Utf8ToCp1250(c.utf8)) << c.utf8;
    EXPECT_EQ(c.utf8, Cp1250ToUtf8(c.cp1250)) << c.utf8;
  }
}

TEST(Cp1250, EveryDefinedByteComesBack) {
  for (int b = 1; b < 256; ++b) {
    std::string byte(1, static_cast<char>(b));
    bool undefined = b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98;
    std::string letter = Cp1250ToUtf8(byte);
    if (undefined) {
      // U+FFFD in UTF-8, the replacement character: these five bytes do not make the round trip.
      EXPECT_EQ("\xEF\xBF\xBD", letter) << b;
    } else {
      EXPECT_EQ(byte, Utf8ToCp1250(letter)) << b;
    }
  }
}

TEST(Cp1250, WhatItCannotHoldBecomesAQuestionMark) {
  EXPECT_EQ("a?b", Utf8ToCp1250("aЖb"));         // Cyrillic
  EXPECT_EQ("?", Utf8ToCp1250("\xF0\x9F\x98\x80"));  // outside the BMP
  EXPECT_EQ("?x", Utf8ToCp1250("\xC5x"));        // a cut sequence
  // Both bytes get a question mark of their own, C0 as well as the 80 after it, whereas the cut C5
  // above costs one and leaves its x whole.
  EXPECT_EQ("??", Utf8ToCp1250("\xC0\x80"));     // an overlong zero
}

}  // namespace
