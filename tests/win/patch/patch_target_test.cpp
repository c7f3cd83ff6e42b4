// The check Langmend makes before it touches anything: the executable the
// player chose against the version line of the patch list, on real files in
// a folder with Polish letters.
#include "installer/patch/win/patch_target.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/win/patch/test_files.h"

namespace {

// Runs check_patch_target on a patch list and a program file written to a temporary folder, once
// per row of a table. A row gives the list text, the program's bytes and the expected outcome: no
// exception, or a PatchError whose text begins as stated. The program contents are generated, and
// the version line is built from the stamps of two of them.
constexpr DWORD kExeSize = 150000;  // more than one piece of the reading

std::string exe_bytes(char salt) {
  std::string data(kExeSize, '\0');
  // The salt shifts every byte, so two salts give equal sizes but different contents: byte 0 is 1,
  // 2 or 3 for the salts used here.
  for (DWORD i = 0; i < kExeSize; ++i) data[i] = static_cast<char>(i * 7 + salt);
  return data;
}

std::string entries() {
  std::string text;
  // The version line comes right after these entries, so the line number in the damaged case's
  // expected text depends on kPatchEntryCount.
  for (int k = 0; k < kPatchEntryCount; ++k) text += std::to_string(k) + "|1\r\n";
  return text;
}

TEST(PatchTarget, ExecutableAgainstTheListsVersionLine) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string dir = std::string(temp) + "wersja gry żółw " + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr)) << GetLastError();
  const std::string list = dir + "\\patch-exe.txt", exe = dir + "\\VLM.exe";

  const std::string original = exe_bytes(1), translated = exe_bytes(2), other = exe_bytes(3);
  const std::string longer = original + "x";
  const std::string trailer = format_patch_trailer({stamp_of(original), stamp_of(translated)});
  struct Case {
    const char* name;
    std::string list;  // "" : no list file
    const std::string* exe;  // nullptr: no executable
    const char* error;  // nullptr: accepted; else the start of the text
  } const cases[] = {
      {"original", entries() + trailer, &original, nullptr},
      {"already translated", entries() + trailer, &translated, nullptr},
      {"another version of the same size", entries() + trailer, &other,
       "Wskazany plik programu nie jest tą wersją gry"},
      {"another size", entries() + trailer, &longer, "Wskazany plik programu nie jest tą wersją gry"},
      {"no executable", entries() + trailer, nullptr, "Nie można odczytać pliku programu"},
      {"no version line: as before", entries(), &other, nullptr},
      {"no version line, no executable: the patch reports it", entries(), nullptr, nullptr},
      {"no list: the patch reports it", "", &other, nullptr},
      {"damaged version line", entries() + "#vlmpatch original=1\r\n", &original,
       "Błędna lista poprawek, wiersz 29525: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file left by the previous row would hide the cases with no list or no executable.
    DeleteFileA(list.c_str());
    DeleteFileA(exe.c_str());
    if (!c.list.empty()) write_all(list, c.list);
    if (c.exe) write_all(exe, *c.exe);
    try {
      check_patch_target(list, exe);
      EXPECT_EQ(c.error, nullptr) << "accepted";
    } catch (const PatchError& e) {
      ASSERT_NE(c.error, nullptr) << e.what();
      // Searching backwards from position 0 can match only there, so this tests the start of the
      // text.
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
      if (c.exe == &other) {
        EXPECT_EQ(std::string(e.what()), wrong_version_message(exe));
      }
    }
  }
  // The last row leaves a damaged list, but stamp_file takes only the program.
  write_all(exe, original);
  const FileStamp s = stamp_file(exe);
  EXPECT_EQ(s.size, kExeSize);
  EXPECT_EQ(s.crc, stamp_of(original).crc);

  // RemoveDirectoryA removes only an empty folder, so the files go first.
  DeleteFileA(list.c_str());
  DeleteFileA(exe.c_str());
  RemoveDirectoryA(dir.c_str());
}

}  // namespace
