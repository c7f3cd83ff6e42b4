#include "installer/install/install_procedure.h"

#include "installer/install/payload_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using langmend::Edition;
using langmend::InstallRequest;
using langmend::OpenCheck;

namespace {

const std::string G = "D:\\Gry\\";      // the game folder
const std::string P = "C:\\Pakiet\\";   // the package folder

// The two folders in memory: file paths to contents, folder paths. A step
// named in `fail` ("copy <target>", "delete <path>", "rename <from>",
// "mkdir <path>", "patch", "start <script> in <folder>") fails with the system's text.
class FakeDisk : public langmend::InstallActions {
public:
  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  std::map<std::string, std::string> fail;
  OpenCheck open;
  std::uint64_t freeBytes = 1ull << 40;
  std::vector<std::string> steps;     // what was done, in order
  std::vector<std::string> messages;  // boxes shown
  std::vector<std::string> logLines;
  int exitCode = -1;                  // -1: the process goes on

  std::string full_path(const std::string& p) override { return p; }
  OpenCheck open_for_patch(const std::string&) override { return open; }
  bool exists(const std::string& p) override { return files.count(p) || folders.count(p); }
  bool file_size(const std::string& p, std::uint64_t& size) override {
    auto it = files.find(p);
    if (it == files.end()) return false;
    size = it->second.size();
    return true;
  }
  bool free_space(const std::string&, std::uint64_t& bytes) override {
    bytes = freeBytes;
    return true;
  }
  bool is_our_utility(const std::string& p) override {
    return files.count(p) && files[p].rfind("VLMConfig", 0) == 0;
  }
  bool same_contents(const std::string& a, const std::string& b) override {
    return files.count(a) && files.count(b) && files[a] == files[b];
  }
  std::string create_directory(const std::string& p) override {
    if (const char* e = failing("mkdir " + p)) return e;
    folders.insert(p);
    return "";
  }
  std::string remove_directory(const std::string& p) override {
    folders.erase(p);
    steps.push_back("rmdir " + p);
    return "";
  }
  std::string copy_file(const std::string& a, const std::string& b, bool overwrite) override {
    if (const char* e = failing("copy " + b)) return e;
    if (!files.count(a)) return "Nie można odnaleźć określonego pliku (2)";
    if (!overwrite && files.count(b)) return "Plik istnieje (80)";
    files[b] = files[a];
    return "";
  }
  std::string rename_file(const std::string& a, const std::string& b) override {
    if (const char* e = failing("rename " + a)) return e;
    if (!files.count(a) || files.count(b)) return "Nie można utworzyć pliku (183)";
    files[b] = files[a];
    files.erase(a);
    return "";
  }
  std::string delete_file(const std::string& p) override {
    if (const char* e = failing("delete " + p)) return e;
    if (!files.erase(p)) return "Nie można odnaleźć określonego pliku (2)";
    return "";
  }
  void apply_patch(const std::string& list, const std::string& exe) override {
    if (failing("patch")) throw std::runtime_error("'12x' is not a valid integer value");
    files[exe] += "+" + files[list];
  }
  void show_message(const std::string& text) override { messages.push_back(text); }
  std::string start_script(const std::string& p, const std::string& dir) override {
    if (const char* e = failing("start " + p + " in " + dir)) return e;
    return "";
  }
  void log(const std::string& line) override { logLines.push_back(line); }
  void end_process(int code) override { exitCode = code; }

  // Everything on the disk, one "path=contents" line each, folders as "path\".
  std::vector<std::string> state() const {
    std::vector<std::string> out;
    for (const std::string& f : folders) out.push_back(f + "\\");
    for (const auto& f : files) out.push_back(f.first + "=" + f.second);
    std::sort(out.begin(), out.end());
    return out;
  }

private:
  const char* failing(const std::string& step) {
    steps.push_back(step);
    auto it = fail.find(step);
    return it == fail.end() ? nullptr : it->second.c_str();
  }
};

// A game as its setup left it, and a whole package beside the installer.
void Game(FakeDisk& d, Edition e) {
  d.files[G + (e == Edition::CD ? "VLM.exe" : "VLM_EN.exe")] = "exe";
  d.files[G + "vlmconfig.exe"] = "cfg";
  d.files[P + "patch-exe.txt"] = "P";
  d.files[P + "unloc.exe"] = "unloc";
  d.files[P + "field.loc"] = "loc2";
  d.files[P + "field.bat"] = "bat";
  d.files[P + "field-steam.bat"] = "sbat";
  d.files[P + "VLMConfig.exe"] = "VLMConfig2";
}

// What a complete first CD run left, without backups, and the package it
// came from less the files that run removed.
void AfterFirstRun(FakeDisk& d, bool backups) {
  Game(d, Edition::CD);
  d.files[G + "VLM.exe"] = "exe+P";
  d.files[G + "vlmconfig.exe"] = "VLMConfig1";
  if (backups) {
    d.files[G + "vlmold.exe"] = "exe";
    d.files[G + "vlmconfigold.exe"] = "cfg";
  }
  d.folders.insert(G + "fld");
  d.files[G + "fld\\unloc.exe"] = "unloc";
  d.files[G + "fld\\field.loc"] = "loc1";
  d.files[G + "fld\\field.bat"] = "bat";
}

struct Row {
  const char* name;
  std::function<void(FakeDisk&)> setup;
  Edition edition;
  bool backups;
  // The disk afterwards, as FakeDisk::state() lists it.
  std::vector<std::string> after;
  // "closing" for the closing message, otherwise a text the box begins with;
  // for a refusal, a text its error begins with.
  std::vector<std::string> messages;
  int exitCode;  // -1 for a refusal or a stop (an exception)
};

std::vector<std::string> Package(std::initializer_list<const char*> without = {}) {
  std::map<std::string, std::string> p = {{"patch-exe.txt", "P"},   {"unloc.exe", "unloc"},
                                          {"field.loc", "loc2"},     {"field.bat", "bat"},
                                          {"field-steam.bat", "sbat"}, {"VLMConfig.exe", "VLMConfig2"}};
  for (const char* w : without) p.erase(w);
  std::vector<std::string> out;
  for (const auto& f : p) out.push_back(P + f.first + "=" + f.second);
  return out;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  return a;
}

const std::vector<std::string> kUntouchedCd = Join(
    {G + "VLM.exe=exe", G + "vlmconfig.exe=cfg"}, Package());

const std::vector<std::string> kInstalledCd = {
    G + "VLM.exe=exe+P", G + "vlmconfig.exe=VLMConfig2", G + "fld\\",
    G + "fld\\field.bat=bat", G + "fld\\field.loc=loc2", G + "fld\\unloc.exe=unloc"};

const Row kRows[] = {
    {"first run, CD, no backups", [](FakeDisk& d) { Game(d, Edition::CD); }, Edition::CD, false,
     Join(kInstalledCd, Package({"field.loc", "field.bat", "VLMConfig.exe"})), {"closing"}, 0},
    {"first run, CD, backups", [](FakeDisk& d) { Game(d, Edition::CD); }, Edition::CD, true,
     Join(Join(kInstalledCd, {G + "vlmold.exe=exe", G + "vlmconfigold.exe=cfg"}),
          Package({"field.loc", "field.bat", "VLMConfig.exe"})),
     {"closing"}, 0},
    // The package's VLMConfig.exe has no copy in the game: it stays.
    {"first run, Steam", [](FakeDisk& d) { Game(d, Edition::Steam); }, Edition::Steam, false,
     Join({G + "VLM_EN.exe=exe+P", G + "vlmconfig.exe=cfg", G + "fld\\",
           G + "fld\\field-steam.bat=sbat", G + "fld\\field.loc=loc2", G + "fld\\unloc.exe=unloc"},
          Package({"field.loc", "field-steam.bat"})),
     {"closing"}, 0},
    // The same package folder again: what the first run removed is kept
    // where it put it, the utility first of all.
    {"second run from the same folder, no backups",
     [](FakeDisk& d) {
       AfterFirstRun(d, false);
       for (const char* f : {"field.loc", "field.bat", "VLMConfig.exe"}) d.files.erase(P + f);
     },
     Edition::CD, false,
     Join({G + "VLM.exe=exe+P+P", G + "vlmconfig.exe=VLMConfig1", G + "fld\\",
           G + "fld\\field.bat=bat", G + "fld\\field.loc=loc1", G + "fld\\unloc.exe=unloc"},
          Package({"field.loc", "field.bat", "VLMConfig.exe"})),
     {"closing"}, 0},
    // The game's own utility put back by the player is not ours: without
    // the package's, nothing is done.
    {"second run, the game's own utility back, no VLMConfig.exe",
     [](FakeDisk& d) {
       AfterFirstRun(d, false);
       d.files[G + "vlmconfig.exe"] = "cfg";
       d.files.erase(P + "VLMConfig.exe");
     },
     Edition::CD, false,
     Join({G + "VLM.exe=exe+P", G + "vlmconfig.exe=cfg", G + "fld\\", G + "fld\\field.bat=bat",
           G + "fld\\field.loc=loc1", G + "fld\\unloc.exe=unloc"},
          Package({"VLMConfig.exe"})),
     {"W folderze spolszczenia brakuje pliku:\n" + P + "VLMConfig.exe\n"}, -1},
    // An update: the package's files replace the translation's own in fld;
    // the first backups and the installed utility stay.
    {"newer package over a run with backups, backups",
     [](FakeDisk& d) { AfterFirstRun(d, true); }, Edition::CD, true,
     Join({G + "VLM.exe=exe+P+P", G + "vlmconfig.exe=VLMConfig1", G + "vlmold.exe=exe",
           G + "vlmconfigold.exe=cfg", G + "fld\\", G + "fld\\field.bat=bat",
           G + "fld\\field.loc=loc2", G + "fld\\unloc.exe=unloc"},
          Package({"field.loc", "field.bat"})),
     {"closing"}, 0},
    // Backups this run did not make are not deleted.
    {"newer package over a run with backups, no backups",
     [](FakeDisk& d) { AfterFirstRun(d, true); }, Edition::CD, false,
     Join({G + "VLM.exe=exe+P+P", G + "vlmconfig.exe=VLMConfig1", G + "vlmold.exe=exe",
           G + "vlmconfigold.exe=cfg", G + "fld\\", G + "fld\\field.bat=bat",
           G + "fld\\field.loc=loc2", G + "fld\\unloc.exe=unloc"},
          Package({"field.loc", "field.bat"})),
     {"closing"}, 0},
    {"newer package over a run without backups", [](FakeDisk& d) { AfterFirstRun(d, false); },
     Edition::CD, false,
     Join({G + "VLM.exe=exe+P+P", G + "vlmconfig.exe=VLMConfig2", G + "fld\\",
           G + "fld\\field.bat=bat", G + "fld\\field.loc=loc2", G + "fld\\unloc.exe=unloc"},
          Package({"field.loc", "field.bat", "VLMConfig.exe"})),
     {"closing"}, 0},
    {"field.loc missing from the package",
     [](FakeDisk& d) {
       Game(d, Edition::CD);
       d.files.erase(P + "field.loc");
     },
     Edition::CD, true, Join({G + "VLM.exe=exe", G + "vlmconfig.exe=cfg"}, Package({"field.loc"})),
     {"W folderze spolszczenia brakuje pliku:\n" + P + "field.loc\n"}, -1},
    {"game running",
     [](FakeDisk& d) {
       Game(d, Edition::CD);
       d.open = {OpenCheck::Kind::InUse, "Proces nie może uzyskać dostępu do pliku (32)"};
     },
     Edition::CD, true, kUntouchedCd, {"Plik gry jest używany przez inny program"}, -1},
    {"executable read-only",
     [](FakeDisk& d) {
       Game(d, Edition::CD);
       d.open = {OpenCheck::Kind::ReadOnly, "Odmowa dostępu (5)"};
     },
     Edition::CD, false, kUntouchedCd, {"Plik gry jest oznaczony jako tylko do odczytu"}, -1},
    // Backup, patched copy and the four copies, each rounded up to 64 KiB.
    {"no room on the game's drive",
     [](FakeDisk& d) {
       Game(d, Edition::CD);
       d.freeBytes = 6 * 65536 - 1;
     },
     Edition::CD, false, kUntouchedCd, {"Na dysku z grą brakuje miejsca"}, -1},
    {"copy of field.loc fails: undone",
     [](FakeDisk& d) {
       Game(d, Edition::CD);
       d.fail["copy " + G + "fld\\field.loc"] = "Za mało miejsca na dysku (112)";
     },
     Edition::CD, false, kUntouchedCd,
     {"Instalacja została przerwana. Nie udało się: skopiowanie pliku\n" + P + "field.loc\ndo\n" +
      G + "fld\\field.loc\n\nZa mało miejsca na dysku (112).\n\nZmiany zostały cofnięte. "
      "Pliki gry nie zostały zmienione."},
     -1},
    // The game's utility, already moved aside, comes back.
    {"copy of VLMConfig.exe fails: undone",
     [](FakeDisk& d) {
       Game(d, Edition::CD);
       d.fail["copy " + G + "vlmconfig.exe"] = "Odmowa dostępu (5)";
     },
     Edition::CD, true, kUntouchedCd, {"Instalacja została przerwana."}, -1},
    {"patch fails: undone", [](FakeDisk& d) {
       Game(d, Edition::CD);
       d.fail["patch"] = "";
     },
     Edition::CD, false, kUntouchedCd, {"'12x' is not a valid integer value"}, -1},
    // After the patch: told, the rest done, not a clean exit.
    {"backup cannot be deleted",
     [](FakeDisk& d) {
       Game(d, Edition::CD);
       d.fail["delete " + G + "vlmold.exe"] = "Odmowa dostępu (5)";
     },
     Edition::CD, false,
     Join(Join(kInstalledCd, {G + "vlmold.exe=exe"}),
          Package({"field.loc", "field.bat", "VLMConfig.exe"})),
     {"Gra została spolszczona, ale nie wszystko się udało:\n\nNie udało się usunąć kopii "
      "zapasowej pliku gry\n" + G + "vlmold.exe\n(Odmowa dostępu (5)).",
      "closing"},
     langmend::kExitIncomplete},
    {"field script does not start",
     [](FakeDisk& d) {
       Game(d, Edition::CD);
       d.fail["start " + G + "fld\\field.bat in " + G + "fld\\"] = "Nie można odnaleźć określonego pliku (2)";
     },
     Edition::CD, false, Join(kInstalledCd, Package({"field.loc", "field.bat", "VLMConfig.exe"})),
     {"closing", "Nie udało się uruchomić ostatniego etapu instalacji:\n" + G + "fld\\field.bat"},
     langmend::kExitIncomplete},
};

TEST(Installation, FoldersMessageAndExitCodePerRow) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    FakeDisk d;
    row.setup(d);
    const std::string exe = G + (row.edition == Edition::CD ? "VLM.exe" : "VLM_EN.exe");
    std::string gamedir;
    std::string error;
    try {
      langmend::run_installation(InstallRequest{exe, row.edition, row.backups, "C:\\Pakiet"},
                                 gamedir, d);
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(d.state(), row.after);
    EXPECT_EQ(d.exitCode, row.exitCode);
    if (row.exitCode == -1) {
      // Refused or stopped: one box, the window stays, gamedir is empty again.
      ASSERT_EQ(row.messages.size(), 1u);
      EXPECT_EQ(error.rfind(row.messages[0], 0), 0u) << error;
      EXPECT_TRUE(d.messages.empty());
      EXPECT_EQ(gamedir, "");
    } else {
      EXPECT_EQ(error, "");
      EXPECT_EQ(gamedir, G);
      ASSERT_EQ(d.messages.size(), row.messages.size());
      for (std::size_t i = 0; i < row.messages.size(); ++i) {
        if (row.messages[i] == "closing")
          EXPECT_EQ(d.messages[i], langmend::kClosingMessage);
        else
          EXPECT_EQ(d.messages[i].rfind(row.messages[i], 0), 0u) << d.messages[i];
      }
    }
    EXPECT_FALSE(d.logLines.empty());
  }
}

// A refusal before anything is touched ends with the sentence that says so.
TEST(Installation, RefusalsSayTheGameIsUnchanged) {
  for (const Row& row : kRows) {
    if (row.exitCode != -1) continue;
    SCOPED_TRACE(row.name);
    FakeDisk d;
    row.setup(d);
    std::string gamedir;
    try {
      langmend::run_installation(
          InstallRequest{G + "VLM.exe", Edition::CD, row.backups, "C:\\Pakiet"}, gamedir, d);
      ADD_FAILURE() << "not refused";
    } catch (const std::exception& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(langmend::kGameUnchanged), std::string::npos) << text;
    }
  }
}

// The steps of a complete first run, in their order: the utility is moved
// aside before the new one takes its name, and given up only after the
// patch, once the new one is there.
TEST(Installation, CdEditionRunsTheStepsInOrder) {
  FakeDisk d;
  Game(d, Edition::CD);
  std::string gamedir;
  langmend::run_installation(InstallRequest{G + "VLM.exe", Edition::CD, false, "C:\\Pakiet"},
                             gamedir, d);
  const std::vector<std::string> expected = {
      "mkdir " + G + "fld",
      "copy " + G + "vlmold.exe",
      "rename " + G + "vlmconfig.exe",
      "copy " + G + "fld\\unloc.exe",
      "copy " + G + "fld\\field.loc",
      "copy " + G + "fld\\field.bat",
      "copy " + G + "vlmconfig.exe",
      "patch",
      "delete " + G + "vlmold.exe",
      "delete " + G + "vlmconfigold.exe",
      "delete " + P + "field.loc",
      "delete " + P + "field.bat",
      "delete " + P + "VLMConfig.exe",
      "start " + G + "fld\\field.bat in " + G + "fld\\",
  };
  EXPECT_EQ(d.steps, expected);
}

// A refused path touches nothing and leaves gamedir as it was.
TEST(Installation, RefusedPathTouchesNothing) {
  const InstallRequest requests[] = {
      {"", Edition::CD, false, "C:\\Pakiet"},
      {"", Edition::Steam, true, "C:\\Pakiet"},
      {"C:\\VLM", Edition::Steam, false, "C:\\Pakiet"},
      {"D:\\Gry\\VLM_EN.exe", Edition::CD, false, "C:\\Pakiet"},
      {"D:\\Gry\\VLM.exe", Edition::Steam, false, "C:\\Pakiet"},
      // An alternate data stream of a file "x".
      {"C:\\Gry\\x:VLM.exe", Edition::CD, false, "C:\\Pakiet"},
  };
  for (const InstallRequest& r : requests) {
    SCOPED_TRACE(r.exePath);
    FakeDisk d;
    Game(d, Edition::CD);
    const std::vector<std::string> before = d.state();
    std::string gamedir = "before";
    EXPECT_THROW(langmend::run_installation(r, gamedir, d), langmend::PathError);
    EXPECT_EQ(d.state(), before);
    EXPECT_TRUE(d.steps.empty());
    EXPECT_EQ(gamedir, "before");
  }
}

// The order of the checks before anything is touched: path, executable
// version, payload, pre-flight. Each refusal stops the later ones.
class CheckingDisk : public FakeDisk {
public:
  std::vector<std::string> checks;
  bool refuseTarget = false;
  enum { Ready, Unpacking, Failed } payload = Ready;
  std::string full_path(const std::string& p) override {
    checks.push_back("resolve");
    return p == "<unresolvable>\\VLM.exe" ? "" : p;
  }
  void check_target(const std::string& list, const std::string& exe) override {
    checks.push_back("check " + list + " " + exe);
    if (refuseTarget) throw std::runtime_error("not the version");
  }
  bool payload_ready() override {
    checks.push_back("payload");
    if (payload == Failed) throw langmend::PayloadError("not unpacked");
    return payload == Ready;
  }
  OpenCheck open_for_patch(const std::string& exe) override {
    checks.push_back("open " + exe);
    return open;
  }
};

TEST(Installation, ChecksComeInOrderBeforeAnythingIsTouched) {
  const std::string exe = G + "VLM.exe";
  const std::string check = "check C:\\Pakiet\\patch-exe.txt " + exe;
  const struct {
    const char* name;
    std::function<void(CheckingDisk&)> setup;
    std::vector<std::string> checks;
    bool throws;
  } cases[] = {
      {"unresolvable path", [](CheckingDisk&) {}, {"resolve"}, true},
      {"another version", [](CheckingDisk& d) { d.refuseTarget = true; }, {"resolve", check}, true},
      {"still unpacking", [](CheckingDisk& d) { d.payload = CheckingDisk::Unpacking; },
       {"resolve", check, "payload"}, false},
      {"not unpacked", [](CheckingDisk& d) { d.payload = CheckingDisk::Failed; },
       {"resolve", check, "payload"}, true},
      {"game running",
       [](CheckingDisk& d) { d.open = {OpenCheck::Kind::InUse, "(32)"}; },
       {"resolve", check, "payload", "open " + exe}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CheckingDisk d;
    Game(d, Edition::CD);
    c.setup(d);
    const std::vector<std::string> before = d.state();
    std::string gamedir;
    const std::string path = std::string(c.name) == "unresolvable path" ? "<unresolvable>\\VLM.exe" : exe;
    bool threw = false;
    try {
      langmend::run_installation(InstallRequest{path, Edition::CD, false, "C:\\Pakiet"}, gamedir, d);
    } catch (const std::exception&) {
      threw = true;
    }
    EXPECT_EQ(threw, c.throws);
    EXPECT_EQ(d.checks, c.checks);
    EXPECT_EQ(d.state(), before);
    EXPECT_EQ(gamedir, "");
  }
  // Ready: the installation follows the checks, and runs whole.
  CheckingDisk d;
  Game(d, Edition::CD);
  std::string gamedir;
  langmend::run_installation(InstallRequest{exe, Edition::CD, false, "C:\\Pakiet"}, gamedir, d);
  EXPECT_EQ(d.checks, (std::vector<std::string>{"resolve", check, "payload", "open " + exe}));
  EXPECT_EQ(d.exitCode, 0);
}

// The typed path is resolved before the check, and every step uses the
// resolved path: a drive-relative "E:VLM.exe" works in E:'s current folder,
// where the field script is then found too.
TEST(Installation, TypedPathIsResolvedFirst) {
  class Resolving : public FakeDisk {
  public:
    std::string full_path(const std::string& p) override { return p == "E:VLM.exe" ? G + "VLM.exe" : p; }
  } d;
  Game(d, Edition::CD);
  std::string gamedir;
  langmend::run_installation(InstallRequest{"E:VLM.exe", Edition::CD, true, "C:\\Pakiet"}, gamedir, d);
  EXPECT_EQ(gamedir, G);
  EXPECT_EQ(d.files[G + "VLM.exe"], "exe+P");
  EXPECT_EQ(d.files[G + "vlmold.exe"], "exe");
  EXPECT_EQ(d.steps.back(), "start " + G + "fld\\field.bat in " + G + "fld\\");
}

}  // namespace
