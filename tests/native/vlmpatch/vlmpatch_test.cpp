// vlmpatch on real files in a folder of its own: the lists it makes, the
// installer's reading of them, and for every command the errors with their
// exit status and text, after which no file in the folder has changed.
#include "tools/vlmpatch/vlmpatch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "installer/patch/exe_patch.h"
#include "installer/patch/patch_trailer.h"

namespace fs = std::filesystem;

// Allocations of this many bytes or more fail, as in a 32-bit program whose
// address space holds no such block any more.
static std::size_t g_refuse_from = SIZE_MAX;
// Allocations are counted from 1 while g_counting; the one numbered
// g_refuse_number fails.
static bool g_counting = false;
static long g_allocations = 0;
// With 0 no allocation is refused, because the counter is raised to 1 before it is compared. A run
// with 0 therefore just counts.
static long g_refuse_number = 0;

// Replaces the allocator of the whole test program, gtest and the checks included. The limits may
// thus be set only around the command itself and must be lifted before anything else allocates.
void* operator new(std::size_t n) {
  if (n >= g_refuse_from) throw std::bad_alloc();
  // The counter moves only while g_counting is set, as the right side is not evaluated otherwise.
  if (g_counting && ++g_allocations == g_refuse_number) throw std::bad_alloc();
  // malloc(0) may return null without any shortage, so an empty request asks for one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Array allocations go through the same function, so they are counted and refused by the same
// rules.
void* operator new[](std::size_t n) { return operator new(n); }
// Each form of delete has to be replaced along with new: the memory comes from malloc and must go
// back through free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Bytes = std::string;

struct Result {
  int status;
  std::string out;
  std::string err;
};

class VlmPatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's name over the X's, so the template is an array of its own and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/vlmpatch-test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // The tests use bare file names, in the arguments and in the expected messages alike, so the
    // process has to stand in the folder.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    // Undoes the mode that a test may have given the file. Where no game.exe exists the call
    // fails, and that does not matter.
    chmod("game.exe", 0644);
    std::error_code ignored;
    // The form with an error code does not throw, so a folder that cannot be removed does not
    // break the teardown.
    fs::remove_all(dir_, ignored);
  }

  static void write(const std::string& name, const Bytes& bytes) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // A file that cannot be opened reads as empty, with no error of its own.
  static Bytes read(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::ostringstream bytes;
    bytes << f.rdbuf();
    return bytes.str();
  }
  // Every file of the folder with its bytes: "nothing changed" is equality.
  std::map<std::string, Bytes> snapshot() const {
    // Keyed by name, so a file that was added or removed breaks the equality just as changed bytes
    // do. Leftover temporary files are found this way too.
    std::map<std::string, Bytes> files;
    for (const auto& e : fs::directory_iterator(dir_))
      files[e.path().filename().string()] = read(e.path().string());
    return files;
  }

  static Result run(const std::vector<std::string>& args) {
    Result r{0, "", ""};
    // The command runs inside the test's own process, which is why the limits on allocations above
    // reach it.
    r.status = run_vlmpatch(args, r.out, r.err);
    return r;
  }

  std::string dir_;
};

// An executable of `size` bytes in a fixed pattern.
Bytes original(std::size_t size) {
  Bytes b(size, '\0');
  // The mask keeps each byte below 0x80, while translated() writes only 0x80 and above. A changed
  // offset therefore really differs from the original, and the number of differences is exactly
  // `count`.
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<char>((i * 7 + i / 251) & 0x7F);
  return b;
}

// `count` changed bytes spread over the file, the first at 0 and the last at
// the end, with values repeated across offsets.
Bytes translated(const Bytes& orig, std::size_t count) {
  Bytes b = orig;
  for (std::size_t k = 0; k < count; ++k) {
    // Spreads the offsets evenly from 0 to the last byte: size 4096 and count 3 give 0, 2047 and
    // 4095. A count of 1 is kept apart, as it would divide by zero. No two offsets fall together
    // while count is not above the size; with 29524 of 29524 every byte is changed.
    const std::size_t off = count == 1 ? 0 : k * (orig.size() - 1) / (count - 1);
    // The values go round 0x80, 0x81 and 0x82.
    b[off] = static_cast<char>(0x80 | (k % 3));
  }
  return b;
}

std::vector<std::string> lines_of(const Bytes& list) {
  std::vector<std::string> lines;
  std::size_t at = 0, end;
  // Only CR LF ends a line. Text after the last one is left out of the result, so a list cut off
  // in mid-line comes out a line short.
  while ((end = list.find("\r\n", at)) != std::string::npos) {
    lines.push_back(list.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// make, then the list as the installer reads it, for fewer and exactly
// 29524 differences: the translated file byte for byte.
TEST_F(VlmPatch, MadeListTurnsOriginalIntoTranslated) {
  // The rows run from one difference, through a few, to a full list, and end with a file in which
  // each byte differs.
  struct Case {
    std::size_t size, differences;
  } const cases[] = {{4096, 1}, {4096, 3}, {65536, 1000}, {65536, kPatchEntryCount}, {29524, 29524}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.differences) + " differences in " + std::to_string(c.size));
    const Bytes orig = original(c.size), trans = translated(orig, c.differences);
    write("orig.exe", orig);
    write("trans.exe", trans);
    const Result made = run({"make", "orig.exe", "trans.exe", "-o", "list.txt"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    // A list with fewer differences is filled up to the full number of entries, and make says so
    // in its output; a full list must not show that text.
    const bool filled = c.differences < static_cast<std::size_t>(kPatchEntryCount);
    EXPECT_EQ(made.out.find("ostatnie") != std::string::npos, filled) << made.out;

    const Bytes list = read("list.txt");
    const std::vector<std::string> lines = lines_of(list);
    // All the entries and one trailer line, however few the differences are.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kPatchEntryCount) + 1);
    EXPECT_EQ(list.substr(list.size() - 2), "\r\n");
    // Offset 0 is always the first one changed and gets 0x80, so this line reads "0|128".
    EXPECT_EQ(lines[0], "0|" + std::to_string(static_cast<unsigned char>(trans[0])));
    const std::size_t last = c.differences == 1 ? 0 : c.size - 1;
    // The filling repeats the last real entry. For 3 differences in 4096 bytes the final entry is
    // "4095|130", the same as the third.
    EXPECT_EQ(lines[kPatchEntryCount - 1],
              std::to_string(last) + "|" + std::to_string(static_cast<unsigned char>(trans[last])));
    char trailer[100];
    // The trailer gives size and CRC-32 of both files, the CRC as eight hex digits with leading
    // zeros.
    std::snprintf(trailer, sizeof trailer, "#vlmpatch original=%zu:%08X translated=%zu:%08X",
                  c.size, crc32_update(0, orig.data(), orig.size()), c.size,
                  crc32_update(0, trans.data(), trans.size()));
    EXPECT_EQ(lines[kPatchEntryCount], trailer);

    std::vector<unsigned char> image(orig.begin(), orig.end());
    // The list is applied here by the installer's own code, not through the tool's commands, so an
    // error that make and apply had in common would still show.
    patch_image(list.data(), list.size(), image);
    EXPECT_TRUE(Bytes(image.begin(), image.end()) == trans);

    const Result checked = run({"check", "list.txt", "orig.exe"});
    EXPECT_EQ(checked.status, 0) << checked.err;
    // A repeated entry writes a value that is already there and counts as no change: 3 differences
    // give 3 changed bytes and 29521 entries without one.
    EXPECT_NE(checked.out.find("(oryginał): zmienione bajty: " + std::to_string(c.differences) +
                               ", wpisy bez zmiany bajtu: " +
                               std::to_string(kPatchEntryCount - c.differences) + "\n"),
              std::string::npos)
        << checked.out;
    const Result again = run({"check", "list.txt", "trans.exe"});
    EXPECT_EQ(again.status, 0) << again.err;
    // On the translated file every entry finds its value in place, so all 29524 are without a
    // change.
    EXPECT_NE(again.out.find("(już przetłumaczony): zmienione bajty: 0, wpisy bez zmiany bajtu: " +
                             std::to_string(kPatchEntryCount)),
              std::string::npos)
        << again.out;

    const Result verified = run({"verify", "list.txt", "orig.exe", "trans.exe"});
    EXPECT_EQ(verified.status, 0) << verified.err;

    write("game.exe", orig);
    const Result applied = run({"apply", "list.txt", "game.exe"});
    EXPECT_EQ(applied.status, 0) << applied.err;
    EXPECT_TRUE(read("game.exe") == trans);
    // A second run over the translated game writes the same bytes.
    EXPECT_EQ(run({"apply", "list.txt", "game.exe"}).status, 0);
    EXPECT_TRUE(read("game.exe") == trans);
  }
}

TEST_F(VlmPatch, CheckSummaryWithoutExecutable) {
  const Bytes orig = original(4096);
  write("orig.exe", orig);
  write("trans.exe", translated(orig, 10));
  ASSERT_EQ(run({"make", "orig.exe", "trans.exe"}).status, 0);  // patch-exe.txt by default
  const Result r = run({"check", "patch-exe.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // One line end in the output means the summary is a single line.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  EXPECT_EQ(r.out.rfind("patch-exe.txt: lista poprawna, wpisy: 29524; dla: oryginał 4096 B, CRC-32 ",
                        0),
            0u)
      << r.out;

  // A list without the trailer is still a valid list, and says so.
  const Bytes list = read("patch-exe.txt");
  // The cut falls just before the trailer, so all the entries stay with their line ends.
  write("plain.txt", list.substr(0, list.find("#vlmpatch")));
  const Result plain = run({"check", "plain.txt", "trans.exe"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find("bez wiersza #vlmpatch"), std::string::npos) << plain.out;
}

// Every failing command line: exit status 1, the texts expected on standard
// error (file and line first), nothing on standard output, and every file of
// the folder as it was.
struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> errors;  // each must appear in stderr
};

// The folder each case starts from: orig.exe, trans.exe (10 changes),
// other.exe (same size, another version), game.exe (a copy of orig.exe),
// list.txt made from orig and trans, plus lists damaged in one place.
void write_fixture() {
  const Bytes orig = original(4096);
  Bytes other = orig;
  // Offset 100 is not among the ten that translated() changes, which lie 455 apart. Patching
  // other.exe therefore leaves this byte wrong, and verify is expected to name exactly offset 100.
  other[100] = 'X';
  const Bytes trans = translated(orig, 10);
  auto w = [](const std::string& name, const Bytes& b) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(b.data(), static_cast<std::streamsize>(b.size()));
  };
  w("orig.exe", orig);
  w("trans.exe", trans);
  w("other.exe", other);
  w("game.exe", orig);
  // One byte longer than the original, for the commands that compare sizes.
  w("long.exe", orig + "x");
  // One difference more than a list can hold.
  w("many.exe", translated(original(65536), kPatchEntryCount + 1));
  w("big.exe", original(65536));
  std::string out, err;
  ASSERT_EQ(run_vlmpatch({"make", "orig.exe", "trans.exe", "-o", "list.txt"}, out, err), 0) << err;
  std::ifstream f("list.txt", std::ios::binary);
  const Bytes list((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines = lines_of(list);
  auto damaged = [&](const std::string& name, std::vector<std::pair<int, std::string>> edits) {
    std::vector<std::string> l = lines;
    for (const auto& e : edits) l[e.first - 1] = e.second;
    std::string text;
    for (const std::string& s : l) text += s + "\r\n";
    w(name, text);
  };
  damaged("badvalue.txt", {{100, "1234|12x"}});
  // A file of 4096 bytes has offsets 0 to 4095, so 4096 is the first one outside; the other two
  // are below zero and far beyond the end.
  damaged("outside.txt", {{200, "4096|5"}, {300, "-7|5"}, {400, "99999|5"}});
  // Two kinds of fault in one list: the test wants both reported, each with its own line.
  damaged("outside-then-bad.txt", {{200, "4096|5"}, {500, "12 |5"}});
  damaged("badtrailer.txt", {{kPatchEntryCount + 1, "#vlmpatch original=4096"}});
  // Every line of this list is well formed. The entry replaced is one of the repeats that fill the
  // list, so no real change is lost; only offset 5 gets 200, the 0xC8 in verify's message. Nothing
  // but the finished file can show the fault.
  damaged("wrongresult.txt", {{kPatchEntryCount, "5|200"}});
  std::string shortList;
  for (int k = 0; k < kPatchEntryCount - 1; ++k) shortList += lines[k] + "\r\n";
  w("short.txt", shortList);
}

// Grouped by command. The expected texts are looked for as parts of standard error, so a row gives
// just the start of a message where the rest depends on a checksum or on the system.
const std::vector<ErrorCase>& error_cases() {
  static const std::vector<ErrorCase> cases = {
      {"no command", {}, {"vlmpatch make ORYGINAŁ.exe"}},
      {"unknown command", {"mend"}, {"vlmpatch: nieznane polecenie \"mend\"."}},
      // make
      {"make: one file", {"make", "orig.exe"}, {"vlmpatch make: potrzebne są dwa pliki"}},
      {"make: unknown option", {"make", "orig.exe", "trans.exe", "-x"}, {"nieznana opcja -x"}},
      {"make: -o without a name", {"make", "orig.exe", "trans.exe", "-o"}, {"po -o brak nazwy"}},
      {"make: missing original",
       {"make", "none.exe", "trans.exe", "-o", "new.txt"},
       {"none.exe: nie można odczytać pliku: nie ma takiego pliku."}},
      {"make: missing translated",
       {"make", "orig.exe", "none.exe", "-o", "new.txt"},
       {"none.exe: nie można odczytać pliku: nie ma takiego pliku."}},
      {"make: sizes differ",
       {"make", "orig.exe", "long.exe", "-o", "new.txt"},
       {"long.exe: ma 4097 B, a orig.exe ma 4096 B;"}},
      {"make: identical files",
       {"make", "orig.exe", "game.exe", "-o", "new.txt"},
       {"game.exe: jest taki sam jak orig.exe"}},
      {"make: too many differences",
       {"make", "big.exe", "many.exe", "-o", "new.txt"},
       {"many.exe: różni się od big.exe w 29525 bajtach, a instalator nakłada dokładnie 29524 "
        "wpisy (o 1 za dużo)."}},
      {"make: list over an input",
       {"make", "orig.exe", "trans.exe", "-o", "orig.exe"},
       {"orig.exe: to jeden z porównywanych plików"}},
      {"make: list over a folder", {"make", "orig.exe", "trans.exe", "-o", "."}, {".: "}},
      // check
      {"check: missing list", {"check", "none.txt"}, {"none.txt: nie można odczytać pliku"}},
      {"check: malformed value",
       {"check", "badvalue.txt"},
       {"badvalue.txt:100: '12x' is not a valid integer value\n"}},
      {"check: offsets outside, each with its line",
       {"check", "outside.txt", "game.exe"},
       {"outside.txt:200: Błędna lista poprawek, wiersz 200: przesunięcie 4096 leży poza plikiem "
        "programu o rozmiarze 4096 B.\n",
        "outside.txt:300: Błędna lista poprawek, wiersz 300: przesunięcie -7 leży",
        "outside.txt:400: Błędna lista poprawek, wiersz 400: przesunięcie 99999 leży"}},
      {"check: offsets held against the trailer's size without an executable",
       {"check", "outside.txt"},
       {"outside.txt:200: Błędna lista poprawek, wiersz 200: przesunięcie 4096 leży"}},
      {"check: an offset outside before a malformed line",
       {"check", "outside-then-bad.txt", "game.exe"},
       {"outside-then-bad.txt:200: Błędna lista poprawek, wiersz 200: przesunięcie 4096",
        "outside-then-bad.txt:500: '12 ' is not a valid integer value\n"}},
      {"check: too few lines",
       {"check", "short.txt"},
       {"short.txt:29524: Błędna lista poprawek, wiersz 29524: brak zakończenia wiersza CR LF"}},
      {"check: damaged trailer",
       {"check", "badtrailer.txt"},
       {"badtrailer.txt:29525: Błędna lista poprawek, wiersz 29525: nieczytelny opis wersji"}},
      {"check: another version",
       {"check", "list.txt", "other.exe"},
       {"other.exe: to nie ta wersja gry, dla której zrobiono listę (plik: 4096 B, CRC-32 "}},
      {"check: list does not make the translated file",
       {"check", "wrongresult.txt", "orig.exe"},
       {"wrongresult.txt: po nałożeniu na orig.exe daje plik 4096 B"}},
      {"check: missing executable",
       {"check", "list.txt", "none.exe"},
       {"none.exe: nie można odczytać pliku"}},
      // apply
      {"apply: another version",
       {"apply", "list.txt", "other.exe"},
       {"other.exe: to nie ta wersja gry", "plik nie został zmieniony."}},
      {"apply: malformed value",
       {"apply", "badvalue.txt", "game.exe"},
       {"badvalue.txt:100: '12x' is not a valid integer value"}},
      {"apply: offset outside",
       {"apply", "outside.txt", "game.exe"},
       {"outside.txt:200: Błędna lista poprawek, wiersz 200: przesunięcie 4096"}},
      {"apply: damaged trailer", {"apply", "badtrailer.txt", "game.exe"}, {"badtrailer.txt:29525: "}},
      {"apply: missing executable", {"apply", "list.txt", "none.exe"}, {"none.exe: nie można"}},
      {"apply: missing list", {"apply", "none.txt", "game.exe"}, {"none.txt: nie można"}},
      {"apply: one file", {"apply", "list.txt"}, {"vlmpatch apply: potrzebne są dwa pliki"}},
      // verify
      {"verify: list does not make the translated file",
       {"verify", "wrongresult.txt", "orig.exe", "trans.exe"},
       {"trans.exe: różni się od orig.exe z nałożoną listą od przesunięcia 5 (lista daje 0xC8, "
        "plik ma 0x"}},
      {"verify: files swapped",
       {"verify", "list.txt", "trans.exe", "orig.exe"},
       {"trans.exe: to nie plik, z którego zrobiono listę", "orig.exe: to nie plik, który lista ma dać",
        "orig.exe: różni się od trans.exe z nałożoną listą od przesunięcia 0"}},
      {"verify: another original",
       {"verify", "list.txt", "other.exe", "trans.exe"},
       {"other.exe: to nie plik, z którego zrobiono listę",
        "trans.exe: różni się od other.exe z nałożoną listą od przesunięcia 100"}},
      {"verify: malformed value",
       {"verify", "badvalue.txt", "orig.exe", "trans.exe"},
       {"badvalue.txt:100: '12x' is not a valid integer value"}},
      {"verify: sizes differ",
       {"verify", "list.txt", "orig.exe", "long.exe"},
       {"long.exe: to nie plik, który lista ma dać", "long.exe: ma 4097 B, a orig.exe po nałożeniu"}},
      {"verify: missing translated",
       {"verify", "list.txt", "orig.exe", "none.exe"},
       {"none.exe: nie można odczytać pliku"}},
  };
  return cases;
}

TEST_F(VlmPatch, ErrorTable) {
  // Written once for all rows. That works because no row may change a file, which the snapshot
  // checks each time; one that did would also disturb the rows after it.
  write_fixture();
  for (const ErrorCase& c : error_cases()) {
    SCOPED_TRACE(c.name);
    const auto before = snapshot();
    const Result r = run(c.args);
    EXPECT_EQ(r.status, 1);
    // A failing command must not print part of a report before its error.
    EXPECT_EQ(r.out, "");
    for (const std::string& e : c.errors) EXPECT_NE(r.err.find(e), std::string::npos) << r.err;
    EXPECT_TRUE(snapshot() == before) << "a file changed";
  }
}

// As the installer, apply refuses a read-only executable, also where the
// rename alone would be allowed.
TEST_F(VlmPatch, ApplyRefusesReadOnlyExecutable) {
  write_fixture();
  // A rename needs rights to the folder and not to the file, so it would succeed here. The refusal
  // has to come from a check of the file's mode.
  ASSERT_EQ(chmod("game.exe", 0444), 0);
  const auto before = snapshot();
  const Result r = run({"apply", "list.txt", "game.exe"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("game.exe: nie można zastąpić pliku: plik jest tylko do odczytu"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(snapshot() == before);
}

// apply through a link replaces the file it points at and keeps its mode.
TEST_F(VlmPatch, ApplyThroughLinkKeepsLinkAndMode) {
  write_fixture();
  // A newly created file would hardly get the mode 0750 by itself, so finding it afterwards shows
  // that it was carried over.
  ASSERT_EQ(chmod("game.exe", 0750), 0);
  ASSERT_EQ(symlink("game.exe", "link.exe"), 0);
  const Result r = run({"apply", "list.txt", "link.exe"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Renaming the new file over link.exe itself would have left a plain file here and game.exe
  // unpatched.
  EXPECT_TRUE(fs::is_symlink("link.exe"));
  EXPECT_TRUE(read("game.exe") == read("trans.exe"));
  struct stat st;
  ASSERT_EQ(stat("game.exe", &st), 0);
  // The mask leaves out the bits for the file's type and keeps the permissions with the special
  // bits.
  EXPECT_EQ(st.st_mode & 07777, 0750u);
}

// A file that does not fit in memory: its name and the shortage, exit
// status 1, nothing written.
TEST_F(VlmPatch, MemoryShortage) {
  // The file's size is also the limit set below. The list stays well under it: about 29524 lines
  // of at most 13 bytes and a trailer make less than 400 KB, so the list can be read and the
  // executable is what fails.
  const std::size_t size = 1 << 20;
  const Bytes orig = original(size);
  write("orig.exe", orig);
  write("trans.exe", translated(orig, 100));
  write("game.exe", orig);
  ASSERT_EQ(run({"make", "orig.exe", "trans.exe", "-o", "list.txt"}).status, 0);
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"make", "orig.exe", "trans.exe", "-o", "new.txt"}, "orig.exe: za mało pamięci.\n"},
      {{"check", "list.txt", "game.exe"}, "game.exe: za mało pamięci.\n"},
      {{"apply", "list.txt", "game.exe"}, "game.exe: za mało pamięci.\n"},
      {{"verify", "list.txt", "orig.exe", "trans.exe"}, "orig.exe: za mało pamięci.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // Taken before the limit is set, since the snapshot itself reads whole files into memory.
    const auto before = snapshot();
    g_refuse_from = size;
    const Result r = run(c.args);
    // Lifted right after the command, or the checks and the second snapshot would run out of
    // memory themselves.
    g_refuse_from = SIZE_MAX;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(snapshot() == before) << "a file changed";
  }
}

// A shortage of memory at any one allocation of apply: "za mało pamięci"
// is reported only while the executable is still as it was, and a patched
// executable is always reported as such.
TEST_F(VlmPatch, ApplyReportsWhatHappenedWhicheverAllocationFails) {
  const Bytes orig = original(1 << 16);
  const Bytes trans = translated(orig, 100);
  write("orig.exe", orig);
  write("trans.exe", trans);
  ASSERT_EQ(run({"make", "orig.exe", "trans.exe", "-o", "list.txt"}).status, 0);
  const std::vector<std::string> args = {"apply", "list.txt", "game.exe"};
  // Runs apply on a fresh game.exe and lets the allocation with the given number fail. Afterwards
  // g_allocations still holds how many there were, which the caller reads to find the last ones.
  auto apply_failing = [&](long number) {
    write("game.exe", orig);
    Result r{0, "", ""};
    // Room for the texts is set aside before counting begins, so output of up to 256 bytes needs
    // no counted allocation in these strings.
    r.out.reserve(256);
    r.err.reserve(256);
    g_allocations = 0;
    g_refuse_number = number;
    // Switched on last, after the counter is back at 0, and off again before the result is used,
    // so that only allocations of the command are numbered.
    g_counting = true;
    try {
      r.status = run_vlmpatch(args, r.out, r.err);
    } catch (const std::bad_alloc&) {
      // -1 is a value apart from the command's own statuses. The check for it below is that the
      // executable is still the original.
      r.status = -1;  // before the command began: the program's own end
    }
    g_counting = false;
    return r;
  };
  // The run without a failure gives the text of a success and the number of allocations to try.
  const Result whole = apply_failing(0);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const long count = g_allocations;
  // The last allocations: the replace of the executable and what follows
  // it (earlier ones all come before any file is touched).
  int refused = 0;
  // Ten runs, one for each of the last ten allocations.
  for (long k = count - 9; k <= count; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(count));
    const Result r = apply_failing(k);
    const Bytes now = read("game.exe");
    // An allocation failed, yet the command reports success. That is right only if the executable
    // is already patched, and the output must then equal that of the undisturbed run.
    if (r.status == 0) {
      EXPECT_EQ(r.out, whole.out);
      EXPECT_TRUE(now == trans) << "reported as patched";
    } else if (r.status < 0) {
      EXPECT_TRUE(now == orig);
    } else {
      ++refused;
      // Which file the message names depends on the allocation that failed; both are accepted.
      EXPECT_TRUE(r.err == "game.exe: za mało pamięci.\n" || r.err == "list.txt: za mało pamięci.\n")
          << r.err;
      EXPECT_TRUE(now == orig) << "reported as unchanged";
    }
  }
  // Guards the test itself: had none of the ten allocations led to a refusal, the branch that
  // checks for an unchanged file would never have run.
  EXPECT_GT(refused, 0);
}

TEST_F(VlmPatch, HelpForEveryCommand) {
  for (const char* command : {"make", "check", "apply", "verify"}) {
    const Result r = run({command, "--help"});
    EXPECT_EQ(r.status, 0);
    // rfind from position 0 finds the text only at the very start, so help has to open with the
    // command's own name.
    EXPECT_EQ(r.out.rfind(std::string("vlmpatch ") + command, 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
  const Result r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("vlmpatch verify patch-exe.txt"), std::string::npos);
}

}  // namespace
