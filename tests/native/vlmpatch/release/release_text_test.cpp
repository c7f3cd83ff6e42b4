// The players' readme as vlmpatch package writes it, and the texts a team
// hands in: UTF-8 with a byte order mark and CR LF whatever they came in,
// the fields filled in from the package, and the rules the release check
// holds the readme to.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tools/vlmpatch/release/release_package.h"
#include "tools/vlmpatch/release/release_text.h"
#include "tools/vlmpatch/release/batch_line.h"

namespace {

ReadmeFacts facts_with_version() {
  ReadmeFacts f;
  f.has_version = true;
  f.original_size = 4194304;
  f.original_crc = 0x1A2B3C4D;
  f.unpacked = 1200u * 1024 * 1024 + 1;
  return f;
}

TEST(Readme, DefaultTextIsUtf8WithBomCrLfAndEveryFieldFilled) {
  const std::string text = make_readme(text_to_utf8(kReadmeTemplate), facts_with_version());
  EXPECT_TRUE(check_readme(text).empty());
  EXPECT_EQ(text.compare(0, 3, "\xEF\xBB\xBF"), 0);
  EXPECT_EQ(text.find('{'), std::string::npos);
  EXPECT_NE(text.find("Uruchom Langmend.exe"), std::string::npos);
  EXPECT_NE(text.find("ma 4194304 bajt\xC3\xB3w"), std::string::npos);
  EXPECT_NE(text.find("CRC-32 1A2B3C4D"), std::string::npos);
  // 1200 MiB and a byte: 1201 MB, never less than the data.
  EXPECT_NE(text.find("Oko\xC5\x82o 1201 MB"), std::string::npos);
  EXPECT_NE(text.find("Langmend.log"), std::string::npos);
  EXPECT_NE(text.find("zespo\xC5\x82owi spolszczenia"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(text.find("\n\n"), std::string::npos);

  // A saturated size is still the most, never "Około 0 MB".
  ReadmeFacts huge = facts_with_version();
  huge.unpacked = UINT64_MAX;
  EXPECT_NE(make_readme(text_to_utf8(kReadmeTemplate), huge).find("Oko\xC5\x82o 17592186044416 MB"),
            std::string::npos);
}

// The same few lines as each editor saves them.
std::string utf16(const std::string& utf8, bool big) {
  std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    std::uint32_t c = b;
    std::size_t n = 1;
    if (b >= 0xC0) {
      n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      c = b & (0xFF >> (n + 1));
      for (std::size_t k = 1; k < n; ++k) c = c << 6 | (utf8[i + k] & 0x3F);
    }
    i += n;
    const auto unit = [&](std::uint32_t u) {
      out += static_cast<char>(big ? u >> 8 : u & 0xFF);
      out += static_cast<char>(big ? u & 0xFF : u >> 8);
    };
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

TEST(Readme, TeamTextsReadRightInEveryEncoding) {
  const std::string zespol = "ZESP\xC3\x93\xC5\x81", zolc = "\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87";
  const std::string lines = zespol + " VELMORA-PL\r\n" + zolc + "\r\nforum.velmora.example/pl\r\n";
  const struct {
    const char* what;
    std::string bytes;
    const char* encoding;
  } forms[] = {
      {"ANSI (code page 1250)", utf8_to_cp1250(lines), "code page 1250"},
      {"ANSI, LF alone", utf8_to_cp1250(zespol + " VELMORA-PL\n" + zolc + "\nforum.velmora.example/pl\n"),
       "code page 1250"},
      {"UTF-8", lines, "UTF-8"},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + lines, "UTF-8"},
      {"UTF-16 (Notepad's Unicode)", utf16(lines, false), "UTF-16"},
      {"UTF-16 big endian", utf16(lines, true), "UTF-16 big endian"},
  };
  ReadmeFacts facts = facts_with_version();
  for (const auto& f : forms) {
    SCOPED_TRACE(f.what);
    const TeamText read = read_team_text(f.bytes);
    EXPECT_STREQ(read.encoding, f.encoding);
    // As kontakt.txt, pasted into the kit's readme, and as the team's own
    // CZYTAJ.txt with the fields in it.
    facts.contact = read.utf8;
    const std::string pasted = make_readme(text_to_utf8(kReadmeTemplate), facts);
    const std::string own = make_readme(read.utf8 + "{MIEJSCE}", facts);
    for (const std::string& readme : {pasted, own}) {
      EXPECT_TRUE(check_readme(readme).empty());
      EXPECT_NE(readme.find(zespol + " VELMORA-PL\r\n" + zolc + "\r\nforum.velmora.example/pl\r\n"),
                std::string::npos)
          << readme;
    }
    EXPECT_NE(own.find("Oko\xC5\x82o 1201 MB"), std::string::npos);
  }
  // Capitals alone in a short text: code page 1250 bytes that happen to be
  // valid UTF-8 for letters no Polish text has.
  const struct {
    std::string bytes;
    std::string utf8;
  } capitals[] = {
      {"ZESP\xD3\xA3", "ZESP\xC3\x93\xC5\x81"},           // D3 A3: U+04E3 as UTF-8
      {"WSP\xD3\xA3PRACA", "WSP\xC3\x93\xC5\x81PRACA"},
      {"R\xD3\xAF", "R\xC3\x93\xC5\xBB"},                 // "RÓŻ": U+04EF as UTF-8
      {"zesp\xC3\xB3\xC5\x82", "zesp\xC3\xB3\xC5\x82"},   // UTF-8 "zespół" stays
      {"\xC5\x9A" "wiat", "\xC5\x9A" "wiat"},             // UTF-8 "Świat"
      {"caf\xE9", "caf\xC3\xA9"},                         // not UTF-8 at all
  };
  for (const auto& c : capitals) EXPECT_EQ(read_team_text(c.bytes).utf8, c.utf8) << c.bytes;
}

TEST(Readme, CheckRefusesAnyOtherForm) {
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* what;
    std::string bytes;
    int line;
    const char* start;  // empty: passes
  } cases[] = {
      {"the form vlmpatch writes", bom + "Zesp\xC3\xB3\xC5\x82\r\nkoniec\r\n", 0, ""},
      {"code page 1250", "Zesp\xF3\xB3\r\n", 0, "is not UTF-8 text with a byte order mark"},
      {"UTF-8 without the mark", "Zesp\xC3\xB3\xC5\x82\r\n", 0, "is not UTF-8 text with a byte order mark"},
      {"the mark, then code page 1250", bom + "Zesp\xF3\xB3\r\n", 0, "starts with a UTF-8 byte order mark but"},
      {"NUL bytes", bom + std::string("a\r\nZ\0E\0\r\n", 9), 0, "holds NUL bytes (the first at offset 7)"},
      {"mixed line ends", bom + "a\r\nb\nc\n", 2, "2 lines end with LF alone (first: line 2), not"},
      {"UTF-16 line ends rewritten byte-wise", bom + "a\r\r\nb\r\n", 1, "1 line(s) hold a CR that ends no line"},
      {"a field left", bom + "a\r\nMiejsce: {MIEJSCE}\r\n", 2, "keeps the field {MIEJSCE} unfilled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = check_readme(c.bytes);
    if (!*c.start) {
      EXPECT_TRUE(found.empty());
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << (found.empty() ? "" : found[0].text);
    EXPECT_EQ(found[0].line, c.line);
    EXPECT_EQ(found[0].text.substr(0, std::string(c.start).size()), c.start);
  }
}

TEST(BatchFile, EachLineAsCmdReadsIt) {
  struct Case {
    const char* line;
    bool problem;
    const char* start;
  };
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
    const auto found = check_batch_file(std::string("@echo off\r\n") + c.line + "\r\n");
    ASSERT_EQ(found.size(), 1u) << c.line;
    EXPECT_EQ(found[0].line, 2) << c.line;
    EXPECT_EQ(found[0].problem, c.problem) << c.line;
    EXPECT_EQ(found[0].text.substr(0, std::string(c.start).size()), c.start) << c.line;
  }
}

}  // namespace

namespace {

// Lines as fan translations' batch files hold them (saved as UTF-8 here;
// code page 1250 bytes are judged alike), each with what a translator would
// agree cmd.exe does with it: a warning for Polish letters it only shows or
// skips, a problem for those in a command, a file name or a path.
TEST(BatchFile, EachCommandOfALineJudgedByWhatItIs) {
  const char* const echoWarn = "in a text that echo shows";
  const char* const problem = "in a command";
  const struct {
    const char* line;
    std::vector<std::pair<bool, const char*>> found;  // problem?, part of the text
  } cases[] = {
      {"echo Kopiowanie plików & copy /y tłumaczenie.loc field.loc", {{false, echoWarn}, {true, problem}}},
      {"if errorlevel 1 echo Błąd kopiowania!", {{false, echoWarn}}},
      {"(echo Instalacja zakończona)", {{false, echoWarn}}},
      {"title Spolszczenie – instalacja", {{false, "in a text that title shows"}}},
      {"set /p odp=Czy kontynuować? [T/N] ", {{false, "in a text that set /p shows"}}},
      {"set /p \"odp=Czy kontynuować? \"", {{false, "in a text that set /p shows"}}},
      {"set KATALOG=C:\\Gry\\Przygoda Łowcy", {{true, problem}}},
      {"if not exist \"C:\\Gry\\Ścieżka\" mkdir \"C:\\Gry\\Ścieżka\"", {{true, problem}}},
      {"copy /y teksty\\*.txt \"C:\\Gry\\Przygodał\\\" > nul", {{true, problem}}},
      {"echo Gotowe > gotowe\\ł.txt", {{true, problem}}},
      {"echo Gotowe 2> błędy.txt", {{true, problem}}},
      {"echo Błąd ^& koniec", {{false, echoWarn}}},
      {"echo \"Błąd & koniec\"", {{false, echoWarn}}},
      {"echo Błąd ^> koniec", {{false, echoWarn}}},
      {"for %%f in (teksty\\*.txt) do echo Kopiuję %%f", {{false, echoWarn}}},
      {"for %%f in (teksty\\żółw.txt) do copy %%f gotowe\\", {{true, problem}}},
      {"for /f \"tokens=1\" %%a in ('type lista.txt') do @echo Plik: %%a – gotowe", {{false, echoWarn}}},
      {"if \"%1\"==\"\" (echo Użycie: import.bat KATALOG) else (copy %1\\*.* gotowe\\)", {{false, echoWarn}}},
      {"if /i \"%odp%\" == \"tak\" (echo Zaczynam…) else goto koniec", {{false, echoWarn}}},
      {"if \"%odp%\"==\"żółw\" echo x", {{true, problem}}},
      {"rem Ostatni etap & copy ł.txt x", {{false, "in a comment"}}},
      {":: Błędy", {{false, "in a comment"}}},
      {"echo Plik zapisany || echo Nie udało się zapisać", {{false, echoWarn}}},
      {"type nul > \"Dziennik ł.txt\" && echo Utworzono dziennik", {{true, problem}}},
      {"echo.Zakończono", {{false, echoWarn}}},
      {"echo(Zakończono", {{false, echoWarn}}},
      {"@if errorlevel 1 (echo Błąd & pause) else echo Gotowe, miłej gry!", {{false, echoWarn}}},
      {"2>nul del \"stare tłumaczenie.bak\"", {{true, problem}}},
      {"echo Gotowe | find \"ó\" > nul", {{true, problem}}},
      {"echo Krok 1 ^| krok 2: łączenie", {{false, echoWarn}}},
      {"start \"Instalacja – okno\" Langmend.exe", {{true, problem}}},
      {"echo off & echo Łączenie plików", {{false, echoWarn}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto found = check_batch_file(std::string("@echo off\r\n") + c.line + "\r\n");
    ASSERT_EQ(found.size(), c.found.size());
    for (std::size_t k = 0; k < found.size(); ++k) {
      EXPECT_EQ(found[k].line, 2);
      EXPECT_EQ(found[k].problem, c.found[k].first) << found[k].text;
      EXPECT_NE(found[k].text.find(c.found[k].second), std::string::npos) << found[k].text;
    }
  }
}

// The splitter's pieces of a few lines, as cmd.exe cuts them.
TEST(BatchFile, LineSplitAsCmdSplitsIt) {
  const auto show = [](const std::string& line) {
    std::string out;
    for (const BatchPiece& p : split_batch_line(line))
      out += std::string(p.kind == BatchPiece::comment ? "#" : p.kind == BatchPiece::shown ? "=" : "!") +
             "[" + p.text + "]";
    return out;
  };
  EXPECT_EQ(show("echo a & copy b c"), "=[a ]![copy b c]");
  EXPECT_EQ(show("echo a ^& b > \"c d\" 2>&1"), "=[a ^& b ]![\"c d\"]");
  EXPECT_EQ(show("if not exist x\\y (md x\\y) else echo z"), "![if not exist x\\y]![md x\\y]=[z]");
  EXPECT_EQ(show("for %%a in (x y) do (echo %%a)"), "![x y]![for %%a in]=[%%a]");
  EXPECT_EQ(show("set /p v=Nazwa: "), "![set /p v]=[Nazwa: ]");
  EXPECT_EQ(show("rem a & b"), "#[rem a & b]");
  EXPECT_EQ(show("  :etap"), "#[:etap]");
  EXPECT_EQ(show(">log.txt dir /b"), "![log.txt]![dir /b]");
  EXPECT_EQ(show("((((echo a"), "=[a]");
}

}  // namespace
