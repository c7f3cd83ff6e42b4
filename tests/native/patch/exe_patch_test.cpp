// The patch list parser and the patching of the executable's bytes.
#include "installer/patch/exe_patch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

struct IntegerCase {
  const char* text;
  bool valid;
  // Compared only when valid is true; the refused rows carry 0 as a filler.
  std::int32_t value;
};

// Decimal numbers may have leading spaces, one sign and any number of leading zeros, but must fit
// 32 signed bits. Hexadecimal ones start with $, x or 0x and hold one to eight digits taken as a
// bit pattern, so $FFFFFFFF is -1 while $000000001 is refused for its ninth digit.
const IntegerCase kIntegerCases[] = {
    {"0", true, 0},
    {"42", true, 42},
    {"+42", true, 42},
    {"-1", true, -1},
    {"   7", true, 7},
    {" -5", true, -5},
    {"0000000000000000000012", true, 12},
    {"2147483647", true, 2147483647},
    {"-2147483648", true, INT32_MIN},
    {"2147483648", false, 0},
    {"-2147483649", false, 0},
    {"99999999999999999999999", false, 0},
    {"$FF", true, 255},
    {"xff", true, 255},
    {"Xff", true, 255},
    {"0x1A", true, 26},
    {"0X1a", true, 26},
    {"  $10", true, 16},
    {"$FFFFFFFF", true, -1},
    {"$80000000", true, INT32_MIN},
    {"$00000001", true, 1},
    {"$000000001", false, 0},  // 9 digits
    {"$100000000", false, 0},
    {"$", false, 0},
    {"0x", false, 0},
    {"x", false, 0},
    {"$G", false, 0},
    {"0x-1", false, 0},
    {"-$1", false, 0},  // hexadecimal takes no sign
    {"+0x1", false, 0},
    {"", false, 0},
    {"   ", false, 0},
    {"7 ", false, 0},   // trailing blank
    {"\t7", false, 0},  // only spaces lead
    {"- 5", false, 0},
    {"--1", false, 0},
    {"+", false, 0},
    {"-", false, 0},
    {"1a", false, 0},
    {"1.0", false, 0},
    {"1e3", false, 0},
    {"00x10", false, 0},
    {"7\r", false, 0},
};

TEST(ExePatchInteger, SyntaxTable) {
  for (const IntegerCase& c : kIntegerCases) {
    std::string text = c.text;
    // No row expects 12345, so a parser that reports success without storing a value fails the
    // comparison.
    std::int32_t out = 12345;
    // The text is passed as a begin and an end pointer, so the parser has to stop at the end given
    // and not at a terminating zero.
    bool ok = parse_patch_integer(text.data(), text.data() + text.size(), out);
    EXPECT_EQ(ok, c.valid) << "'" << c.text << "'";
    if (ok && c.valid) {
      EXPECT_EQ(out, c.value) << "'" << c.text << "'";
    }
  }
}

// A list of the full count over an image of kImageSize bytes filled with
// kFill: entry k (0-based) writes k & 0xFF at offset k.
constexpr std::size_t kImageSize = 32768;
// Differs from what an entry for offset 29524 would write there (29524 & 0xFF = 0x54), so an entry
// applied beyond the count shows up.
constexpr unsigned char kFill = 0xAA;

std::vector<std::string> base_lines() {
  std::vector<std::string> lines;
  for (int k = 0; k < kPatchEntryCount; ++k)
    lines.push_back(std::to_string(k) + "|" + std::to_string(k & 0xFF));
  return lines;
}

// Every line gets its CR LF, the last one too; the tail is appended as it is, so a case can put
// unterminated or malformed text after the entries.
std::string join(const std::vector<std::string>& lines, const std::string& tail = "") {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text + tail;
}

std::string with_line(int line, const std::string& entry) {
  std::vector<std::string> lines = base_lines();
  lines[line - 1] = entry;
  return join(lines);
}

struct ListCase {
  const char* name;
  // A function and not a string, so the text of a case is built only when its turn comes.
  std::function<std::string()> list;
  int errorLine;                                   // 0: the list applies
  const char* message;                             // exact text expected, or nullptr
  // Only these bytes are compared, and only for lists that apply; a failing case is held to an
  // unchanged image instead.
  std::vector<std::pair<std::size_t, int>> bytes;  // offset, expected byte
};

const std::vector<ListCase>& list_cases() {
  static const std::vector<ListCase> cases = {
      {"exact count applies whole",
       [] { return join(base_lines()); },
       0,
       nullptr,
       {{0, 0},
        {255, 255},
        {256, 0},
        {29523, 29523 & 0xFF},
        {29524, kFill},
        {kImageSize - 1, kFill}}},
      {"a malformed 29525th line is ignored",
       [] { return join(base_lines(), "garbage|$$$\r\n\r\n"); },
       0,
       nullptr,
       {{29523, 29523 & 0xFF}}},
      {"text after the last CR LF without its own end is ignored",
       [] { return join(base_lines(), "40000|1"); },
       0,
       nullptr,
       {{29523, 29523 & 0xFF}}},
      {"a zero byte after the last entry is ignored",
       [] { return join(base_lines(), std::string("\0junk", 5)); },
       0,
       nullptr,
       {{29523, 29523 & 0xFF}}},
      {"one entry fewer",
       [] {
         // With the last line gone, the error names the line that was expected and not found,
         // which is the entry count itself.
         std::vector<std::string> l = base_lines();
         l.pop_back();
         return join(l);
       },
       kPatchEntryCount,
       nullptr,
       {}},
      {"last entry without its CR LF",
       [] {
         // Cuts the final CR LF. An entry counts only once its line end is there, so the last line
         // fails although its text is complete.
         std::string t = join(base_lines());
         return t.substr(0, t.size() - 2);
       },
       kPatchEntryCount,
       nullptr,
       {}},
      {"last entry ended by LF alone",
       [] {
         std::string t = join(base_lines());
         return t.substr(0, t.size() - 2) + "\n";
       },
       kPatchEntryCount,
       nullptr,
       {}},
      {"LF-only line ends",
       [] {
         std::string t;
         for (const std::string& l : base_lines()) t += l + "\n";
         return t;
       },
       1,
       nullptr,
       {}},
      {"empty list", [] { return std::string(); }, 1, nullptr, {}},
      {"zero byte inside the entries",
       [] {
         std::string t = join(base_lines());
         t[t.find("\r\n100|") + 4] = '\0';
         return t;
       },
       101,
       nullptr,
       {}},
      {"zero byte as the first byte",
       [] { return std::string(1, '\0') + join(base_lines()); },
       1,
       nullptr,
       {}},
      {"leading blanks in both fields",
       [] { return with_line(5, "   4|  $7F"); },
       0,
       nullptr,
       {{4, 0x7F}}},
      {"trailing blank in the value",
       [] { return with_line(5, "4|5 "); },
       5,
       "'5 ' is not a valid integer value",
       {}},
      {"trailing blank in the offset",
       [] { return with_line(5, "4 |5"); },
       5,
       "'4 ' is not a valid integer value",
       {}},
      {"value 256 stores 0", [] { return with_line(10, "9|256"); }, 0, nullptr, {{9, 0}}},
      {"value -1 stores 255", [] { return with_line(10, "9|-1"); }, 0, nullptr, {{9, 255}}},
      {"hexadecimal pattern keeps its low byte",
       [] { return with_line(10, "$9|0x12345678"); },
       0,
       nullptr,
       {{9, 0x78}}},
      {"later entry for one offset wins",
       [] {
         std::vector<std::string> l = base_lines();
         l[100] = "7|$11";
         l[200] = "7|$22";
         return join(l);
       },
       0,
       nullptr,
       {{7, 0x22}}},
      {"empty line among the entries", [] { return with_line(300, ""); }, 300, nullptr, {}},
      {"line without separator", [] { return with_line(300, "299 17"); }, 300, nullptr, {}},
      {"second separator makes the value invalid",
       [] { return with_line(3, "2|1|2"); },
       3,
       "'1|2' is not a valid integer value",
       {}},
      {"value field is named before the offset field",
       [] { return with_line(3, "abc|def"); },
       3,
       "'def' is not a valid integer value",
       {}},
      {"bad offset field",
       [] { return with_line(3, "abc|1"); },
       3,
       "'abc' is not a valid integer value",
       {}},
      {"empty value field",
       [] { return with_line(3, "2|"); },
       3,
       "'' is not a valid integer value",
       {}},
      {"lone CR stays in the line",
       [] { return with_line(3, "2|1\r"); },
       3,
       "'1\r' is not a valid integer value",
       {}},
      {"lone LF stays in the line",
       [] { return with_line(3, "2|1\n5|6"); },
       3,
       "'1\n5|6' is not a valid integer value",
       {}},
      {"offset equal to the size",
       [] { return with_line(20000, std::to_string(kImageSize) + "|1"); },
       20000,
       nullptr,
       {}},
      {"negative offset", [] { return with_line(20000, "-1|1"); }, 20000, nullptr, {}},
      {"offset with the top bit set",
       [] { return with_line(20000, "$FFFFFFFF|1"); },
       20000,
       nullptr,
       {}},
      {"bad value named before the offset is checked",
       [] { return with_line(20000, "99999999|zz"); },
       20000,
       "'zz' is not a valid integer value",
       {}},
      {"the first fault in list order is reported",
       [] {
         std::vector<std::string> l = base_lines();
         l[9] = "-5|1";
         l[19] = "x|y";
         return join(l);
       },
       10,
       nullptr,
       {}},
  };
  return cases;
}

TEST(ExePatchList, CaseTable) {
  for (const ListCase& c : list_cases()) {
    SCOPED_TRACE(c.name);
    const std::string list = c.list();
    std::vector<unsigned char> image(kImageSize, kFill);
    // Copy for the check after a failed run, since patch_image works on the vector in place.
    const std::vector<unsigned char> before = image;
    if (c.errorLine == 0) {
      EXPECT_NO_THROW(patch_image(list.data(), list.size(), image));
      ASSERT_EQ(image.size(), kImageSize);
      for (const auto& b : c.bytes) EXPECT_EQ(image[b.first], b.second) << "offset " << b.first;
      continue;
    }
    try {
      patch_image(list.data(), list.size(), image);
      ADD_FAILURE() << "no error";
    } catch (const PatchError& e) {
      EXPECT_EQ(e.line(), c.errorLine) << e.what();
      // Cases with a message fix the whole text, which carries no line number; there the line is
      // known from e.line() alone.
      if (c.message) {
        EXPECT_STREQ(e.what(), c.message);
      } else {
        // Our own texts name the line.
        EXPECT_NE(std::string(e.what()).find(" " + std::to_string(c.errorLine) + ":"),
                  std::string::npos)
            << e.what();
      }
    }
    EXPECT_TRUE(image == before) << "the image changed on a failed run";
  }
}

TEST(ExePatchList, BytesNotNamedKeepTheirValues) {
  std::vector<std::string> lines;
  // All entries name offset 256, each with its own number as the value, so only the last one can
  // be seen in the result.
  for (int k = 0; k < kPatchEntryCount; ++k) lines.push_back("$100|" + std::to_string(k));
  const std::string list = join(lines);
  std::vector<unsigned char> image(1000);
  // A varied pattern instead of one fill value, so bytes that were moved or overwritten with a
  // neighbour's value are noticed too.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<unsigned char>(i * 13);
  std::vector<unsigned char> expected = image;
  // The last value is 29523, of which the low byte 0x53 is stored.
  expected[0x100] = static_cast<unsigned char>(kPatchEntryCount - 1);
  patch_image(list.data(), list.size(), image);
  EXPECT_TRUE(image == expected);
}

// Each line is found from where the previous one ended; a long text after the
// entries must not make the work grow with the entry count.
TEST(ExePatchList, LongTailAfterEntriesStaysLinear) {
  std::string list = join(base_lines());
  // 64 MiB without any CR LF. A search to the end of the text repeated for each of the 29524
  // entries would read about 1.8 TiB, far beyond the time limit below.
  list.append(64u << 20, 'z');
  std::vector<unsigned char> image(kImageSize);
  const auto start = std::chrono::steady_clock::now();
  patch_image(list.data(), list.size(), image);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A wide limit, meant to separate one pass over the text from one pass per entry and not to
  // measure speed.
  EXPECT_LT(seconds, 5.0);
  EXPECT_EQ(image[29523], 29523 & 0xFF);
}

// With no bytes even offset 0 is out of range, so the first entry already fails.
TEST(ExePatchList, EmptyImageRejectsEveryOffset) {
  const std::string list = join(base_lines());
  std::vector<unsigned char> image;
  try {
    patch_image(list.data(), list.size(), image);
    ADD_FAILURE() << "no error";
  } catch (const PatchError& e) {
    EXPECT_EQ(e.line(), 1);
  }
}

}  // namespace
