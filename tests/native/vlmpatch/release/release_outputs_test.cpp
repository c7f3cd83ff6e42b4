// vlmpatch package never destroys a team's work: an output that is, holds or
// lies inside what the release reads is refused before anything is made or
// removed, only the tool's own earlier outputs are removed, and a link is
// neither packed nor followed when removing. The same table runs natively
// and on the Windows build under Wine (there a Unix symbolic link inside the
// prefix stands in for a junction: Wine reports it as a reparse point).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "installer/patch/win/win_text.h"
#else
#include <unistd.h>
#endif

#include "tools/vlmpatch/files.h"
#include "tools/vlmpatch/release/release_package.h"
#include "tools/vlmpatch/release/release_paths.h"
#include "tools/vlmpatch/release/system.h"

namespace {

// Reads a whole file into a string; when read_file returns an error text, the word <missing> comes
// back instead, so a comparison with the expected bytes fails with a readable value.
std::string slurp(const std::string& path) {
  FileBytes b;
  if (!read_file(path, b).empty()) return "<missing>";
  return std::string(reinterpret_cast<const char*>(b.data.get()), b.size);
}

// ASSERT_EQ leaves only this function when the write fails: the test is marked as failed, but the
// caller runs on. An empty string is what write_file_replacing returns on success.
void put(const std::string& path, const std::string& text) {
  ASSERT_EQ(write_file_replacing(path, text.data(), text.size()), "") << path;
}

// The 7-Zip console the release runs: the kit's on Windows, the system's
// natively.
std::string seven_zip() {
#ifdef _WIN32
  return std::string(VLM_SOURCE_ROOT) + "/third_party/7zip-bin/node_modules/7zip-bin/win/ia32/7za.exe";
#else
  return "7zz";
#endif
}

#ifdef _WIN32
// Wine's Unix name of a path; empty outside Wine.
std::string unix_name(const std::string& path) {
  typedef char*(CDECL * UnixName)(const WCHAR*);
  // The function is looked up at run time because only Wine's kernel32 has it; linking to it by
  // name would keep the test from starting on Windows itself. A null address gives the empty
  // string that callers take as "not under Wine".
  const UnixName get = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!get) return "";
  // Each byte becomes one wide character, which is right for ASCII paths only.
  const char* name = get(std::wstring(path.begin(), path.end()).c_str());
  return name ? name : "";
}

// Starts a Unix program (Wine runs them), then waits, up to 10 s, until
// `done` says its work shows: the process handle does not tell its end.
bool run_unix(const wchar_t* program, const std::string& args, const std::function<bool()>& done) {
  // CreateProcessW may write into its command line, so the line is built in a string of its own
  // and passed as &line[0], not as a constant.
  std::wstring line = std::wstring(program) + L" " + std::wstring(args.begin(), args.end());
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  // Closing both handles does not stop the process. It only gives up the hold on it, since the end
  // is judged by `done` alone.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // 1000 rounds of 10 ms make the 10 s. `done` is asked before each sleep, so work that already
  // shows costs no wait.
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    Sleep(10);
  }
  return false;
}
#endif

// A symbolic link to a folder. Under Wine neither mklink nor
// CreateSymbolicLinkW makes one, so ln runs as the Unix program it is.
bool make_link(const std::string& target, const std::string& link) {
#ifdef _WIN32
  // The link does not exist yet, so its folder is translated to the Unix name and the last part is
  // added after it: C:\t\skrot is cut into C:\t and skrot.
  const std::string::size_type cut = link.find_last_of('\\');
  const std::string from = unix_name(target), folder = unix_name(link.substr(0, cut));
  if (from.empty() || folder.empty()) return false;
  // The link's name is appended as it is (ASCII).
  const std::wstring wide(link.begin(), link.end());
  // The wait ends as soon as the name exists. The check after it also wants a reparse point, so a
  // plain folder or file of that name does not pass for a link.
  return run_unix(L"Z:\\bin\\ln", "-s \"" + from + "\" \"" + folder + "/" + link.substr(cut + 1) + "\"",
                  [&] { return GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES; }) &&
         (GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
#else
  // The target is stored as the text given, and a relative one would be read from the link's own
  // folder. The cases therefore pass paths built on root_.
  return ::symlink(target.c_str(), link.c_str()) == 0;
#endif
}

// The current folder, and a change of it: the default output is relative.
std::string current_folder() {
#ifdef _WIN32
  wchar_t here[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, here);
  // When the buffer is too small the call returns the size it needs, so a value of MAX_PATH or
  // more means `here` holds no path. That and 0, a failure, both give an empty string.
  return n > 0 && n < MAX_PATH ? narrow(here) : "";
#else
  char here[4096];
  return ::getcwd(here, sizeof here) ? here : "";
#endif
}

// The current folder belongs to the whole process, so a case that changes it affects every later
// relative path until the table's loop changes it back.
bool change_folder(const std::string& path) {
#ifdef _WIN32
  return SetCurrentDirectoryW(widen(path).c_str()) != 0;
#else
  return ::chdir(path.c_str()) == 0;
#endif
}

// Runs one command with its standard error collected.
int run(const std::vector<std::string>& args, std::string& errors) {
  // Despite its name `file` is a folder. The log lies in a temporary folder of its own and not
  // under the case's root, where it could be mistaken for something the release made.
  std::string file;
  make_temp_folder(file);
  const std::string log = join_path(file, "stderr.txt");
#ifdef _WIN32
  // The process's standard error handle is swapped for the log while the command runs. The order
  // afterwards matters: the old handle goes back before the log is closed, so standard error never
  // names a closed handle, and the log is closed before slurp opens it.
  HANDLE h = CreateFileW(widen(log).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  HANDLE old = GetStdHandle(STD_ERROR_HANDLE);
  SetStdHandle(STD_ERROR_HANDLE, h);
  const int status = run_release_command(args);
  SetStdHandle(STD_ERROR_HANDLE, old);
  CloseHandle(h);
  errors = slurp(log);
#else
  // The two gtest calls are a pair: capturing must end with GetCapturedStderr before another
  // capture may begin, so nothing between them may leave the function early.
  testing::internal::CaptureStderr();
  const int status = run_release_command(args);
  errors = testing::internal::GetCapturedStderr();
#endif
  remove_tree(file);
  return status;
}

// Wine 8 cannot remove a Unix symbolic link to a folder through the Win32
// calls at all (DeleteFile: access denied; a handle opened on the reparse
// point and deleted on close: nothing), so there a folder that held one
// stays with only the link in it; its target is untouched all the same.
bool gone_but_for_links(const std::string& path) {
  if (!path_exists(path)) return true;
#ifdef _WIN32
  // Windows' own ntdll has no wine_get_version, so there a path that still exists simply counts as
  // not removed. The allowance for links below holds under Wine only.
  if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) return false;
  std::vector<FolderEntry> entries;
  list_folder(path, entries);
  for (const FolderEntry& e : entries)
    if (!e.link) return false;
  // An empty folder that was left behind fails too, as no link in it explains why it stayed.
  return !entries.empty();
#else
  return false;
#endif
}

class ReleaseOutputs : public ::testing::Test {
 public:
  // A fatal failure in SetUp makes gtest skip the test's body, so no case runs without its base
  // folder.
  void SetUp() override { ASSERT_EQ(make_temp_folder(base_), ""); }
  void TearDown() override {
    remove_tree(base_);
#ifdef _WIN32
    // What Wine cannot remove (the links), removed as Unix removes it.
    const std::string unix = unix_name(base_);
    // Runs only when remove_tree left something and Wine gave a Unix name. rm -rf removes the
    // links themselves and does not go through them.
    if (path_exists(base_) && !unix.empty())
      run_unix(L"Z:\\bin\\rm", "-rf \"" + unix + "\"", [&] { return !path_exists(base_); });
#endif
  }

  // Each case in a folder of its own, with a kit, a patch list and a folder
  // of private files that nothing may touch.
  void start(int n) {
    // Number 3 gives base_/przypadek3, so nothing one case leaves behind can be an output "in the
    // way" of the next. root_ must be set before the first at(), which builds on it, and kit_ and
    // private_ are pointed at the new case as well.
    root_ = join_path(base_, "przypadek" + std::to_string(n));
    make_folder(root_);
    kit_ = at("zestaw");
    make_folder(kit_);
    for (const char* f : {"Langmend.exe", "VLMConfig.exe", "unloc.exe", "licencja-7-Zip.txt"})
      put(join_path(kit_, f), std::string("kit ") + f);
    put(at("patch-exe.txt"), "0|1\r\n");
    private_ = at("prywatne");
    make_folder(private_);
    put(join_path(private_, "hasla.txt"), "sekret\r\n");
  }

  // Turns a path written with slashes into one joined by the platform's own rule, under the
  // current case's root_. "moje/fld" is joined in two steps, first moje, then fld. A part ".." is
  // handed to join_path like any other name.
  std::string at(const std::string& relative) const {
    std::string p = root_;
    std::string part;
    // The slash added at the end closes the last part; without it "moje/fld" would give only
    // root_/moje.
    for (char c : relative + "/") {
      if (c != '/') {
        part += c;
        continue;
      }
      p = join_path(p, part);
      part.clear();
    }
    return p;
  }
  // A team folder as translators keep it; returns the files it holds.
  std::vector<std::pair<std::string, std::string>> make_team(const std::string& folder) {
    // The names are relative to the team folder here and become full paths in the last loop, so
    // the caller can read each pair back with slurp and compare the bytes.
    std::vector<std::pair<std::string, std::string>> files = {
        {"field.loc", "MAP=Przelecz\r\n"},
        {"field.bat", "@echo off\r\n"},
        {"field-steam.bat", "@echo off\r\n"},
        {"kontakt.txt", "forum zespolu\r\n"},
        {"fld/import.bat", "@echo off\r\n"},
        {"fld/battle.bat", "@echo off\r\n"},
        {"fld/teksty/dialogi.txt", "1\r\n2\r\n"},
    };
    // The folders are made one level at a time from the outside in: for "moje" that is moje, then
    // moje/fld, then moje/fld/teksty. This one chain holds every folder the files above need. A
    // level that a case has already made is passed to make_folder again and the result is not
    // looked at.
    std::string p = root_;
    for (const std::string& part : {folder + "/fld/teksty"}) {
      std::string piece;
      for (char c : part + "/") {
        if (c != '/') {
          piece += c;
          continue;
        }
        p = join_path(p, piece);
        piece.clear();
        make_folder(p);
      }
    }
    for (auto& f : files) {
      f.first = at(folder + "/" + f.first);
      put(f.first, f.second);
    }
    return files;
  }

  std::string base_, root_, kit_, private_;
};

// One row of the table, filled in by position: name, setup, said, kept, gone. The setup is a
// function because root_ is set only by start(), just before the case runs. Paths worked out while
// the table is built would lie under an empty root.
struct Case {
  const char* name;
  // Makes the folders; returns the command's arguments after "package".
  std::function<std::vector<std::string>(ReleaseOutputs&, std::vector<std::pair<std::string, std::string>>&)>
      setup;
  // Parts of the message, with {ROOT} for the test's folder; the first says
  // whether the run was refused before anything was made.
  std::vector<std::string> said;
  // Paths (under {ROOT}) that must exist afterwards, and that must not.
  std::vector<std::string> kept, gone;
};

// Fits an expected text to the platform: {ROOT} becomes the case's folder and every other slash
// the separator, so on Windows "{ROOT}/wydanie" with root C:\t\przypadek1 gives
// C:\t\przypadek1\wydanie. The root is copied whole and not searched again.
std::string expand(const std::string& text, const std::string& root, const std::string& sep) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 6, "{ROOT}") == 0) {
      out += root;
      // Five here and one from the loop step over the six characters of {ROOT}.
      i += 5;
    } else if (text[i] == '/') {
      out += sep;
    } else {
      out += text[i];
    }
  }
  return out;
}

TEST_F(ReleaseOutputs, NothingOfTheTeamsIsEverLost) {
  using Files = std::vector<std::pair<std::string, std::string>>;
  const std::string sz = seven_zip();
  // Puts "package" in front of a case's arguments and the 7-Zip option behind them, so a row lists
  // only what differs. The program's path is captured by value.
  const auto with = [sz](std::vector<std::string> a) {
    a.insert(a.begin(), "package");
    a.push_back("--7z");
    a.push_back(sz);
    return a;
  };
  // Each setup stores what make_team returned in `f`, and the loop at the end compares exactly
  // those files byte for byte. A setup that did not fill it would leave the team's files
  // unchecked.
  std::vector<Case> cases = {
      {"a team folder called velmora-pl, packed from the folder above",
       [&](ReleaseOutputs& t, Files& f) {
         f = t.make_team("velmora-pl");
         // With root_ as the output the package folder would be root_/velmora-pl, the team's own.
         // That przygotowanie must not exist afterwards shows the refusal came before the staging
         // folder was made.
         return with({t.at("velmora-pl"), t.at("patch-exe.txt"), "-o", t.root_, "--kit", t.kit_});
       },
       {"Folder paczki {ROOT}/velmora-pl to ta sama ścieżka, co folder zespołu {ROOT}/velmora-pl"},
       {"velmora-pl/fld/teksty/dialogi.txt"},
       {"przygotowanie"}},
      {"the same in another case and through ..",
       [&](ReleaseOutputs& t, Files& f) {
         f = t.make_team("Velmora-PL");
         // zestaw/.. leads back to root_, so the output is the team's parent in other words. The
         // package's velmora-pl differs from Velmora-PL in case alone, and the refusal is expected
         // natively too, where a file system may keep the two apart.
         return with({t.at("Velmora-PL"), t.at("patch-exe.txt"), "-o", t.at("zestaw/.."), "--kit", t.kit_});
       },
       {"to ta sama ścieżka, co folder zespołu {ROOT}/Velmora-PL"},
       {"Velmora-PL/kontakt.txt"},
       {}},
      {"the team in wydanie/velmora-pl with the default output's name",
       [&](ReleaseOutputs& t, Files& f) {
         make_folder(t.at("wydanie"));
         f = t.make_team("wydanie/velmora-pl");
         return with({t.at("wydanie/velmora-pl"), t.at("patch-exe.txt"), "-o", t.at("wydanie"), "--kit",
                      t.kit_});
       },
       {"Folder paczki {ROOT}/wydanie/velmora-pl to ta sama ścieżka, co folder zespołu"},
       {"wydanie/velmora-pl/fld/import.bat"},
       {}},
      {"the team in wydanie/velmora-pl, the default output, packed from the folder above",
       [&](ReleaseOutputs& t, Files& f) {
         make_folder(t.at("wydanie"));
         f = t.make_team("wydanie/velmora-pl");
         // With no -o the output is taken from the current folder, so the case moves to root_
         // first. The loop moves back after the run. The message gives the package folder in full
         // but the team's folder as it was typed.
         EXPECT_TRUE(change_folder(t.root_));
         std::vector<std::string> a = with({std::string("wydanie") + kPathSeparator + "velmora-pl",
                                            "patch-exe.txt", "--kit", t.kit_});
         return a;
       },
       {"Folder paczki {ROOT}/wydanie/velmora-pl to ta sama ścieżka, co folder zespołu wydanie/velmora-pl"},
       {"wydanie/velmora-pl/fld/teksty/dialogi.txt"},
       {"wydanie/przygotowanie"}},
      {"the output through a link to the team's parent folder",
       [&](ReleaseOutputs& t, Files& f) {
         f = t.make_team("velmora-pl");
         // skrot leads to root_, so skrot/velmora-pl and velmora-pl are one folder under two
         // texts. Comparing the texts alone would call them apart.
         EXPECT_TRUE(make_link(t.root_, t.at("skrot")));
         return with({t.at("velmora-pl"), t.at("patch-exe.txt"), "-o", t.at("skrot"), "--kit", t.kit_});
       },
       {"Folder paczki {ROOT}/skrot/velmora-pl to ta sama ścieżka, co folder zespołu {ROOT}/velmora-pl"},
       {"velmora-pl/field.loc"},
       {}},
      {"a team folder called przygotowanie, the staging folder's name",
       [&](ReleaseOutputs& t, Files& f) {
         // Here the package folder would be free, and it is the staging folder that falls on the
         // team's files. Each of the outputs has to be compared with the inputs, not just the
         // package.
         f = t.make_team("przygotowanie");
         return with({t.at("przygotowanie"), t.at("patch-exe.txt"), "-o", t.root_, "--kit", t.kit_});
       },
       {"Folder przygotowania paczki {ROOT}/przygotowanie to ta sama ścieżka, co folder zespołu"},
       {"przygotowanie/fld/battle.bat"},
       {}},
      {"the output inside the team's fld",
       [&](ReleaseOutputs& t, Files& f) {
         f = t.make_team("moje");
         // The output folder does not exist yet, so the relation must be found for a path that is
         // still to be made, and the refusal must leave it unmade.
         return with({t.at("moje"), t.at("patch-exe.txt"), "-o", t.at("moje/fld/wydanie"), "--kit", t.kit_});
       },
       {"Folder paczki {ROOT}/moje/fld/wydanie/velmora-pl leżałby wewnątrz: folder fld zespołu "
        "{ROOT}/moje/fld"},
       {"moje/fld/import.bat"},
       {"moje/fld/wydanie"}},
      {"the package folder would hold the team's folder",
       [&](ReleaseOutputs& t, Files& f) {
         make_folder(t.at("wydanie"));
         make_folder(t.at("wydanie/velmora-pl"));
         // The reverse of the case before: the package folder lies around the input, so removing
         // or refilling it would take the team's folder along.
         f = t.make_team("wydanie/velmora-pl/moje");
         return with({t.at("wydanie/velmora-pl/moje"), t.at("patch-exe.txt"), "-o", t.at("wydanie"),
                      "--kit", t.kit_});
       },
       {"Folder paczki {ROOT}/wydanie/velmora-pl zawierałby: folder zespołu {ROOT}/wydanie/velmora-pl/moje"},
       {"wydanie/velmora-pl/moje/field.loc"},
       {}},
      {"the game's executable where the zip goes",
       [&](ReleaseOutputs& t, Files& f) {
         f = t.make_team("moje");
         // An input file and an output file share one path here. Writing the archive would replace
         // the program that the run was told to read.
         put(t.at("velmora-pl.zip"), "MZ gra");
         return with({t.at("moje"), t.at("patch-exe.txt"), "--game-exe", t.at("velmora-pl.zip"), "-o",
                      t.root_, "--kit", t.kit_});
       },
       {"Archiwum paczki {ROOT}/velmora-pl.zip to ta sama ścieżka, co plik programu gry (--game-exe) "
        "{ROOT}/velmora-pl.zip"},
       {"velmora-pl.zip"},
       {}},
      {"the patch list inside the package folder",
       [&](ReleaseOutputs& t, Files& f) {
         f = t.make_team("moje");
         make_folder(t.at("velmora-pl"));
         put(t.at("velmora-pl/patch-exe.txt"), "0|1\r\n");
         return with({t.at("moje"), t.at("velmora-pl/patch-exe.txt"), "-o", t.root_, "--kit", t.kit_});
       },
       {"Folder paczki {ROOT}/velmora-pl zawierałby: lista poprawek {ROOT}/velmora-pl/patch-exe.txt"},
       {"velmora-pl/patch-exe.txt"},
       {}},
      {"the kit is the package folder",
       [&](ReleaseOutputs& t, Files& f) {
         f = t.make_team("moje");
         // No folder velmora-pl was made, so the refusal has to come from the paths alone, before
         // a missing kit file is reported.
         return with({t.at("moje"), t.at("patch-exe.txt"), "-o", t.root_, "--kit", t.at("velmora-pl")});
       },
       {"Folder paczki {ROOT}/velmora-pl to ta sama ścieżka, co folder zestawu {ROOT}/velmora-pl"},
       {},
       {}},
      {"a link in fld to a folder outside the team's",
       [&](ReleaseOutputs& t, Files& f) {
         f = t.make_team("moje");
         // The link stands in fld, which the release packs. Following it would carry hasla.txt
         // into a package for players, so the run must stop at the link and name it.
         EXPECT_TRUE(make_link(t.private_, t.at("moje/fld/poza")));
         return with({t.at("moje"), t.at("patch-exe.txt"), "-o", t.at("wydanie"), "--kit", t.kit_});
       },
       {"{ROOT}/moje/fld/poza: to dowiązanie"},
       {"prywatne/hasla.txt"},
       {"wydanie"}},
      {"a folder velmora-pl in the way that is not a package",
       [&](ReleaseOutputs& t, Files& f) {
         f = t.make_team("moje");
         make_folder(t.at("wydanie"));
         make_folder(t.at("wydanie/velmora-pl"));
         put(t.at("wydanie/velmora-pl/kontakt.txt"), "stare notatki\r\n");
         // One file named as in a package is not enough while a file of somebody's own lies beside
         // it.
         put(t.at("wydanie/velmora-pl/Langmend.exe"), "MZ");
         return with({t.at("moje"), t.at("patch-exe.txt"), "-o", t.at("wydanie"), "--kit", t.kit_});
       },
       {"{ROOT}/wydanie/velmora-pl: folder już istnieje, ale nie jest paczką zrobioną przez vlmpatch"},
       {"wydanie/velmora-pl/kontakt.txt"},
       {}},
      {"a zip velmora-pl.zip in the way that is not a package's",
       [&](ReleaseOutputs& t, Files& f) {
         f = t.make_team("moje");
         make_folder(t.at("wydanie"));
         // The text begins with PK as a zip does but is no archive. Neither the name nor the first
         // letters may be taken as proof that the tool made it.
         put(t.at("wydanie/velmora-pl.zip"), "PK zdjecia");
         return with({t.at("moje"), t.at("patch-exe.txt"), "-o", t.at("wydanie"), "--kit", t.kit_});
       },
       {"{ROOT}/wydanie/velmora-pl.zip: plik już istnieje, ale nie jest archiwum paczki"},
       {"wydanie/velmora-pl.zip"},
       {}},
      {"a folder przygotowanie in the way without the tool's marker",
       [&](ReleaseOutputs& t, Files& f) {
         f = t.make_team("moje");
         make_folder(t.at("wydanie"));
         make_folder(t.at("wydanie/przygotowanie"));
         // The staging folder's name alone gives no right to remove it. The later case that puts
         // kStageMarker into such a folder shows the difference.
         put(t.at("wydanie/przygotowanie/plan.txt"), "plan\r\n");
         return with({t.at("moje"), t.at("patch-exe.txt"), "-o", t.at("wydanie"), "--kit", t.kit_});
       },
       {"{ROOT}/wydanie/przygotowanie: folder już istnieje, ale nie ma w nim znacznika"},
       {"wydanie/przygotowanie/plan.txt"},
       {}},
      // The runs below go past the refusals: the kit's programs are stand-ins,
      // so the check fails and nothing is released.
      {"the output inside the team's folder beside fld is fine",
       [&](ReleaseOutputs& t, Files& f) {
         f = t.make_team("moje");
         // Only fld is closed to outputs, not the whole team folder. The run made moje/wydanie
         // itself, so it has to take it away again when it fails.
         return with({t.at("moje"), t.at("patch-exe.txt"), "-o", t.at("moje/wydanie"), "--kit", t.kit_});
       },
       {"nic nie zostało wydane."},
       {"moje/fld/import.bat"},
       {"moje/wydanie"}},
      {"an earlier package of the tool's and a staging folder left with a link in it",
       [&](ReleaseOutputs& t, Files& f) {
         f = t.make_team("moje");
         make_folder(t.at("wydanie"));
         make_folder(t.at("wydanie/velmora-pl"));
         // The earlier package is known by its file names: each file holds just its own name as
         // text and is accepted all the same.
         for (const char* n : {"Langmend.exe", "tr.7z", "CZYTAJ.txt"})
           put(t.at(std::string("wydanie/velmora-pl/") + n), n);
         make_folder(t.at("wydanie/przygotowanie"));
         // The marker is an empty file, so its presence counts and not its contents.
         put(t.at(std::string("wydanie/przygotowanie/") + kStageMarker), "");
         // Clearing the staging folder must remove this link without going through it, or
         // hasla.txt would be lost. wydanie stood before the run and stays, unlike the output
         // folder that the case before this one had made by the run itself.
         EXPECT_TRUE(make_link(t.private_, t.at("wydanie/przygotowanie/poza")));
         return with({t.at("moje"), t.at("patch-exe.txt"), "-o", t.at("wydanie"), "--kit", t.kit_});
       },
       {"wcześniejsza paczka w {ROOT}/wydanie została usunięta"},
       {"prywatne/hasla.txt", "wydanie"},
       {"wydanie/velmora-pl", "wydanie/przygotowanie"}},
  };
#ifdef _WIN32
  // Windows names a folder also by its short (8.3) name, and compares names
  // without case for every letter, Polish ones too.
  cases.push_back(
      {"the output folder given by its short name",
       [&](ReleaseOutputs& t, Files& f) {
         make_folder(t.at("folder wydania"));
         f = t.make_team("folder wydania/velmora-pl");
         const std::string full = t.at("folder wydania");
         wchar_t shortName[MAX_PATH];
         // A return of MAX_PATH or more is the size needed, not a name. On a volume without short
         // names the full path comes back, and the check two lines down fails rather than let the
         // case pass while testing nothing.
         const DWORD n = GetShortPathNameW(widen(full).c_str(), shortName, MAX_PATH);
         EXPECT_TRUE(n > 0 && n < MAX_PATH);
         EXPECT_NE(narrow(shortName), full) << "no short name to test with";
         return with({t.at("folder wydania/velmora-pl"), t.at("patch-exe.txt"), "-o", narrow(shortName),
                      "--kit", t.kit_});
       },
       {"to ta sama ścieżka, co folder zespołu {ROOT}/folder wydania/velmora-pl"},
       {"folder wydania/velmora-pl/fld/import.bat"},
       {}});
  cases.push_back(
      {"the output folder in other case, Polish capitals included",
       [&](ReleaseOutputs& t, Files& f) {
         make_folder(t.at("Wydanie Łódź"));
         f = t.make_team("Wydanie Łódź/velmora-pl");
         // Folding only A to Z would leave ó and Ó, ź and Ź apart and let the package fall on the
         // team's folder.
         return with({t.at("Wydanie Łódź/velmora-pl"), t.at("patch-exe.txt"), "-o", t.at("WYDANIE ŁÓDŹ"),
                      "--kit", t.kit_});
       },
       {"to ta sama ścieżka, co folder zespołu {ROOT}/Wydanie Łódź/velmora-pl"},
       {"Wydanie Łódź/velmora-pl/kontakt.txt"},
       {}});
#endif
  const std::string sep(1, kPathSeparator);
  // Taken before any setup runs, as one of them changes the current folder.
  const std::string here = current_folder();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // start() must come before setup(), which reads root_, kit_ and private_. The first case gets
    // number 1.
    start(++n);
    Files team;
    const std::vector<std::string> args = c.setup(*this, team);
    std::string errors;
    // Status 1 is right for the last cases too: they get past the refusals but release nothing.
    EXPECT_EQ(run(args, errors), 1);
    // Done at once after the run, since Windows does not remove a folder that is a process's
    // current one, and TearDown has to remove them all.
    change_folder(here);
    for (const std::string& s : c.said)
      EXPECT_NE(errors.find(expand(s, root_, sep)), std::string::npos) << expand(s, root_, sep) << "\n" << errors;
    // A file that vanished reads as <missing>, so this finds removed files as well as changed
    // ones.
    for (const auto& f : team) EXPECT_EQ(slurp(f.first), f.second) << f.first;
    EXPECT_EQ(slurp(join_path(private_, "hasla.txt")), "sekret\r\n");
    for (const std::string& k : c.kept) EXPECT_TRUE(path_exists(at(k))) << k;
    for (const std::string& g : c.gone) EXPECT_TRUE(gone_but_for_links(at(g))) << g;
  }
}

TEST(ReleasePaths, RelationOfTwoPaths) {
  // The relation is read from a's side: `inside` means a lies in b, `holds` means b lies in a.
  // Case, the kind of slash and a slash at the end make no difference. /x/velmora and
  // /x/velmora-pl share their first letters but not a whole folder name, so they are apart.
  const struct {
    const char* a;
    const char* b;
    PathRelation r;
  } cases[] = {
      {"/x/velmora-pl", "/x/velmora-pl", PathRelation::same},
      {"C:\\Gry\\Velmora-PL", "c:\\gry\\velmora-pl", PathRelation::same},
      {"/x/a/fld/wydanie", "/x/a/fld", PathRelation::inside},
      {"/x/wydanie", "/x/wydanie/velmora-pl/moje", PathRelation::holds},
      {"/x/velmora-pl.zip", "/x/velmora-pl", PathRelation::apart},
      {"/x/velmora", "/x/velmora-pl", PathRelation::apart},
      {"C:\\a\\", "C:/a", PathRelation::same},
  };
  for (const auto& c : cases) EXPECT_EQ(path_relation(c.a, c.b), c.r) << c.a << " " << c.b;
}

TEST(ReleasePaths, EarlierPackagesKnownByTheirLayout) {
  const std::vector<FolderEntry> package = {{"Langmend.exe"}, {"tr.7z"}, {"CZYTAJ.txt"}, {"field.loc"}};
  EXPECT_TRUE(is_package_layout(package));
  std::vector<FolderEntry> team = package;
  // Each change below is made to a fresh copy of the accepted list, so the one entry added or
  // altered is what turns the answer.
  team.push_back({"fld", true});
  EXPECT_FALSE(is_package_layout(team));
  team = package;
  team.push_back({"kontakt.txt"});
  EXPECT_FALSE(is_package_layout(team));
  // Names that a package may also hold do not make one without Langmend.exe and tr.7z.
  EXPECT_FALSE(is_package_layout({{"field.loc"}, {"field.bat"}, {"CZYTAJ.txt"}}));
  std::vector<FolderEntry> linked = package;
  // The names are still those of a package; that tr.7z is a link is reason enough to refuse.
  linked[1].link = true;
  EXPECT_FALSE(is_package_layout(linked));

  // Between them the two listings use both line ends and both separators. The second fails because
  // zdjecia/wakacje.jpg lies outside velmora-pl, although the required files are there.
  EXPECT_TRUE(is_package_zip(listed_paths("Path = velmora-pl\r\nFolder = +\r\n\r\nPath = velmora-pl\\tr.7z\r\n"
                                          "Size = 3\r\n\r\nPath = velmora-pl\\Langmend.exe\r\n"),
                             "velmora-pl"));
  EXPECT_FALSE(is_package_zip(listed_paths("Path = velmora-pl/tr.7z\nPath = velmora-pl/Langmend.exe\n"
                                           "Path = zdjecia/wakacje.jpg\n"),
                              "velmora-pl"));
  // A listing with no paths, as from a file that is no archive, must not count as a package of the
  // tool's.
  EXPECT_FALSE(is_package_zip({}, "velmora-pl"));
}

}  // namespace
