// The pieces in which vlmpatch hands its text to a Windows console, and a
// fake console that fails a write too large for the 64 KB heap of Windows
// before 8, as Windows documents it.
#include "tools/vlmpatch/console_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::size_t kLimit = kConsolePieceUnits;
constexpr char16_t kHigh = 0xD83D, kLow = 0xDE00;  // U+1F600 as a pair

// `n` units of Polish text with line ends.
std::u16string text(std::size_t n) {
  const std::u16string line = u"Błąd: przesunięcie poza plikiem gry, wiersz żółtej łodzi\r\n";
  std::u16string t;
  while (t.size() < n) t += line;
  t.resize(n);
  return t;
}

// `t` with two units written so that they straddle the boundary at `at`.
std::u16string straddling(std::u16string t, std::size_t at, char16_t first, char16_t second) {
  t[at - 1] = first;
  t[at] = second;
  return t;
}

// `n` surrogate pairs.
std::u16string pairs(std::size_t n) {
  std::u16string t;
  for (std::size_t i = 0; i < n; ++i) t += {kHigh, kLow};
  return t;
}

std::vector<std::u16string> pieces_of(const std::u16string& t) {
  std::vector<std::u16string> pieces;
  write_in_pieces(t.data(), t.size(), [&](const char16_t* p, std::size_t n) {
    pieces.emplace_back(p, n);
    return n;
  });
  return pieces;
}

bool is_high(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

TEST(ConsolePieces, WithinTheLimitWholeAndNoCharacterCut) {
  struct Case {
    const char* name;
    std::u16string text;
    std::size_t pieces;
  } const cases[] = {
      {"empty", u"", 0},
      {"one piece exactly", text(kLimit), 1},
      {"one unit over", text(kLimit + 1), 2},
      {"100,000 units", text(100000), 13},
      {"a surrogate pair across the limit", straddling(text(kLimit + 5), kLimit, kHigh, kLow), 2},
      {"CR LF across the limit", straddling(text(kLimit + 5), kLimit, u'\r', u'\n'), 2},
      {"pairs throughout, one unit off", u"x" + pairs(kLimit), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::u16string> pieces = pieces_of(c.text);
    EXPECT_EQ(pieces.size(), c.pieces);
    std::u16string joined;
    for (const std::u16string& p : pieces) {
      EXPECT_GT(p.size(), 0u);
      EXPECT_LE(p.size(), kLimit);
      if (!joined.empty()) {
        const char16_t before = joined.back(), after = p.front();
        EXPECT_FALSE(is_high(before) && is_low(after)) << "pair cut at " << joined.size();
        EXPECT_FALSE(before == u'\r' && after == u'\n') << "CR LF cut at " << joined.size();
      }
      joined += p;
    }
    EXPECT_TRUE(joined == c.text);
  }
}

// A piece of one unit still moves on, even between a pair's halves.
TEST(ConsolePieces, AlwaysMovesOn) {
  const char16_t pair[] = {kHigh, kLow};
  EXPECT_EQ(console_piece_length(pair, 2, 1), 1u);
}

// The console of Windows before 8 fails a write above 64 KB whole; from the
// first refusal on, the rest is left to the caller.
TEST(ConsolePieces, AConsoleThatRefuses) {
  const std::u16string t = text(100000);
  std::size_t calls = 0;
  std::u16string shown;
  auto oldConsole = [&](const char16_t* p, std::size_t n) -> std::size_t {
    ++calls;
    if (n * sizeof(char16_t) >= 65536) return 0;
    shown.append(p, n);
    return n;
  };
  EXPECT_EQ(write_in_pieces(t.data(), t.size(), oldConsole), t.size());
  EXPECT_TRUE(shown == t);

  // Takes part of the first piece, then refuses.
  calls = 0;
  auto failing = [&](const char16_t*, std::size_t n) -> std::size_t {
    return ++calls == 1 ? n / 2 : 0;
  };
  EXPECT_EQ(write_in_pieces(t.data(), t.size(), failing), kLimit / 2);
  EXPECT_EQ(calls, 2u);
}

}  // namespace
