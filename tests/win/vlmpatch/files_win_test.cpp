// vlmpatch's Windows file side: `apply` checks the executable it has read,
// then hands the replacement to the installer's own step, which must check
// the bytes it patches again.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "installer/patch/patch_trailer.h"
#include "tests/win/patch/test_files.h"
#include "tools/vlmpatch/files.h"

namespace {

// Read and checked as A; B, of the same size, takes its place before the
// replacement: refused, B byte-identical, no temporary file left.
TEST(VlmPatchFilesWin, ReplacementRefusesAnotherVersionReadSinceTheCheck) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string dir = std::string(temp) + "vlmpatch wersja " + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr)) << GetLastError();
  const std::string list = dir + "\\patch-exe.txt", exe = dir + "\\VLM.exe";

  std::string a(100000, '\0');
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>(i * 13 + 5);
  std::string text, patched = a;
  for (int k = 0; k < kPatchEntryCount; ++k) {
    text += std::to_string(3 * k) + "|7\r\n";
    patched[3 * k] = 7;
  }
  write_all(list, text + format_patch_trailer({stamp_of(a), stamp_of(patched)}));
  std::string b = a;
  b[99999] ^= 1;
  write_all(exe, b);
  const std::set<std::string> before = files_in(dir);

  try {
    replace_executable(list, exe, reinterpret_cast<const unsigned char*>(patched.data()),
                       patched.size());
    ADD_FAILURE() << "replaced another version";
  } catch (const WrongVersionError& e) {
    EXPECT_TRUE(e.found() == stamp_of(b));
  }
  EXPECT_TRUE(read_all(exe) == b);
  EXPECT_EQ(files_in(dir), before);

  write_all(exe, a);
  EXPECT_EQ(replace_executable(list, exe, reinterpret_cast<const unsigned char*>(patched.data()),
                               patched.size()),
            "");
  EXPECT_TRUE(read_all(exe) == patched);

  DeleteFileA(list.c_str());
  DeleteFileA(exe.c_str());
  RemoveDirectoryA(dir.c_str());
}

}  // namespace
