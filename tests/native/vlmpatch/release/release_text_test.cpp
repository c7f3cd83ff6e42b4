// The players' readme as vlmpatch package writes it, and the texts a team
// hands in: code page 1250 with CR LF whatever they came in, the fields
// filled in from the package, and the rules the release check holds the
// readme to.
#include <gtest/gtest.h>

#include <string>

#include "tools/vlmpatch/release/release_package.h"
#include "tools/vlmpatch/release/release_text.h"

namespace {

// The unpacked size is one byte over 1200 MiB, so a size rounded down or to the nearest megabyte
// would read 1200 and fail the test.
ReadmeFacts facts_with_version() {
  ReadmeFacts f;
  f.has_version = true;
  f.original_size = 4194304;
  f.original_crc = 0x1A2B3C4D;
  f.unpacked = 1200u * 1024 * 1024 + 1;
  return f;
}

TEST(Readme, DefaultTextIsCodePage1250WithCrLfAndEveryFieldFilled) {
  const std::string text = make_readme(utf8_to_cp1250(kReadmeTemplate), facts_with_version());
  EXPECT_TRUE(check_readme(text).empty());
  // A brace left in the text would mean a field that was not filled in.
  EXPECT_EQ(text.find('{'), std::string::npos);
  EXPECT_NE(text.find(utf8_to_cp1250("Uruchom Langmend.exe")), std::string::npos);
  EXPECT_NE(text.find("ma 4194304 bajt"), std::string::npos);
  EXPECT_NE(text.find("CRC-32 1A2B3C4D"), std::string::npos);
  // 1200 MiB and a byte: 1201 MB, never less than the data.
  EXPECT_NE(text.find(utf8_to_cp1250("Około 1201 MB")), std::string::npos);
  EXPECT_NE(text.find("Langmend.log"), std::string::npos);
  EXPECT_NE(text.find(utf8_to_cp1250("zespołowi spolszczenia")), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(Readme, TeamTextsComeInAsNotepadSavesThem) {
  struct Case {
    const char* name;
    std::string own;      // the team's CZYTAJ.txt, as bytes
    std::string contact;  // kontakt.txt, already code page 1250
    std::string expected;
  };
  // The first row turns LF into CR LF and puts the contact's bytes in unchanged. The second has no
  // line end at all and gains one, and as has_version is not set the field becomes a whole
  // sentence. The literal is split after \xea because the c that follows would be read as a hex
  // digit.
  const Case cases[] = {
      {"LF alone, code page 1250", "Pytania: {KONTAKT}\nKoniec\n", "Forum \xb3\xea", "Pytania: Forum \xb3\xea\r\nKoniec\r\n"},
      {"UTF-8, no version line", "Wersja: {WERSJA_GRY}", "",
       "Wersja: Lista poprawek nie podaje wersji gry, wi\xea" "c instalator jej nie sprawdza.\r\n"},
  };
  for (const Case& c : cases) {
    ReadmeFacts f;
    f.contact = c.contact;
    EXPECT_EQ(make_readme(c.own, f), c.expected) << c.name;
  }
  // The byte order mark is dropped, ó, ł and the euro sign become F3, B3 and 80, and the Cyrillic
  // letter, which code page 1250 lacks, becomes a question mark.
  EXPECT_EQ(utf8_to_cp1250("\xEF\xBB\xBFZesp\xC3\xB3\xC5\x82 \xE2\x82\xAC \xD0\x96"), "Zesp\xf3\xb3 \x80 ?");
}

TEST(Readme, CheckNamesUtf8AndLineEnds) {
  const auto utf8 = check_readme("Zesp\xC3\xB3\xC5\x82\r\n");
  ASSERT_EQ(utf8.size(), 1u);
  EXPECT_EQ(utf8[0].text.substr(0, 30), "is UTF-8 text, not code page 1");
  const auto lf = check_readme("a\r\nb\nc\n");
  ASSERT_EQ(lf.size(), 1u);
  EXPECT_EQ(lf[0].line, 2);
  EXPECT_EQ(lf[0].text.substr(0, 46), "2 lines end with LF alone (first: line 2), not");
  EXPECT_TRUE(check_readme("Zesp\xf3\xb3\r\n").empty());
}

TEST(BatchFile, EachLineAsCmdReadsIt) {
  struct Case {
    const char* line;
    bool problem;
    const char* start;
  };
  // A letter in a comment or a shown text is reported but is no problem; in a command it is one.
  // In the fifth row ^ makes the first > plain text and the second redirects, so the letter
  // belongs to a file name. "remark" is a command and not a rem.
  const Case cases[] = {
      {"rem Etap p\xf3l", false, "\"\xc3\xb3\" (byte F3, code page 1250) in a comment"},
      {"  @ REM x\xc5\x82", false, "\"\xc5\x82\" (UTF-8 bytes C5 82) in a comment"},
      {":: \xa0", false, "\"no-break space\" (byte A0, code page 1250) in a comment"},
      {"echo Mi\xb3" "ej gry", false, "\"\xc5\x82\" (byte B3, code page 1250) in a text that echo shows"},
      {"echo ok ^> x > plik\xb3.txt", true, "\"\xc5\x82\" (byte B3, code page 1250) in a command"},
      {"copy a.txt \xb9\xb9\\", true, "\"\xc4\x85\" (byte B9, code page 1250) in a command"},
      {"remark \x81", true, "\"?\" (byte 81, code page 1250) in a command"},
  };
  for (const Case& c : cases) {
    // The line under test comes second, hence the expected 2. Two such letters in one line still
    // give one finding.
    const auto found = check_batch_file(std::string("@echo off\r\n") + c.line + "\r\n");
    ASSERT_EQ(found.size(), 1u) << c.line;
    EXPECT_EQ(found[0].line, 2) << c.line;
    EXPECT_EQ(found[0].problem, c.problem) << c.line;
    EXPECT_EQ(found[0].text.substr(0, std::string(c.start).size()), c.start) << c.line;
  }
}

}  // namespace
