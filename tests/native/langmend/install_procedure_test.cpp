#include "installer/install_procedure.h"

#include "installer/payload_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using langmend::Edition;
using langmend::InstallRequest;

namespace {

// Records every operation as one line, in order.
class RecordingActions : public langmend::InstallActions {
public:
  std::vector<std::string> log;
  bool patchFails = false;
  // How the system resolves a typed path; a path not listed is already full.
  std::map<std::string, std::string> fullPaths;

  std::string full_path(const std::string& p) override {
    auto it = fullPaths.find(p);
    return it == fullPaths.end() ? p : it->second;
  }
  void create_directory(const std::string& p) override { log.push_back("mkdir " + p); }
  void copy_file_no_overwrite(const std::string& a, const std::string& b) override {
    log.push_back("copy " + a + " -> " + b);
  }
  void rename_file(const std::string& a, const std::string& b) override {
    log.push_back("rename " + a + " -> " + b);
  }
  void delete_file(const std::string& p) override { log.push_back("delete " + p); }
  void apply_patch(const std::string& list, const std::string& exe) override {
    log.push_back("patch " + list + " " + exe);
    if (patchFails) throw std::runtime_error("'12x' is not a valid integer value");
  }
  void show_message(const std::string& text) override {
    log.push_back(text == langmend::kClosingMessage ? "message closing" : "message " + text);
  }
  void start_script(const std::string& p, const std::string& dir) override {
    log.push_back("shell " + p + " in " + dir);
  }
  void end_process() override { log.push_back("exit 0"); }
};

InstallRequest Request(const std::string& exe, Edition edition, bool keep) {
  return InstallRequest{exe, edition, keep, "C:\\Pakiet"};
}

TEST(Installation, CdEditionWithoutBackupsRunsEveryStepInOrder) {
  RecordingActions a;
  std::string gamedir;
  langmend::run_installation(Request("D:\\Gry\\Velmora\\VLM.exe", Edition::CD, false), gamedir, a);
  EXPECT_EQ(gamedir, "D:\\Gry\\Velmora\\");
  const std::vector<std::string> expected = {
      "mkdir D:\\Gry\\Velmora\\fld",
      "copy D:\\Gry\\Velmora\\VLM.exe -> D:\\Gry\\Velmora\\vlmold.exe",
      "rename D:\\Gry\\Velmora\\vlmconfig.exe -> D:\\Gry\\Velmora\\vlmconfigold.exe",
      "copy C:\\Pakiet\\unloc.exe -> D:\\Gry\\Velmora\\fld\\unloc.exe",
      "copy C:\\Pakiet\\field.loc -> D:\\Gry\\Velmora\\fld\\field.loc",
      "copy C:\\Pakiet\\field.bat -> D:\\Gry\\Velmora\\fld\\field.bat",
      "copy C:\\Pakiet\\VLMConfig.exe -> D:\\Gry\\Velmora\\vlmconfig.exe",
      "patch C:\\Pakiet\\patch-exe.txt D:\\Gry\\Velmora\\VLM.exe",
      "delete D:\\Gry\\Velmora\\vlmold.exe",
      "delete D:\\Gry\\Velmora\\vlmconfigold.exe",
      "delete C:\\Pakiet\\field.loc",
      "delete C:\\Pakiet\\field.bat",
      "delete C:\\Pakiet\\VLMConfig.exe",
      "message closing",
      "shell D:\\Gry\\Velmora\\fld\\field.bat in D:\\Gry\\Velmora\\fld\\",
      "exit 0",
  };
  EXPECT_EQ(a.log, expected);
}

TEST(Installation, KeptBackupsAreNotDeleted) {
  RecordingActions a;
  std::string gamedir;
  langmend::run_installation(Request("D:\\Gry\\vlm.exe", Edition::CD, true), gamedir, a);
  for (const std::string& line : a.log) EXPECT_EQ(line.find("delete D:"), std::string::npos) << line;
  EXPECT_EQ(a.log.back(), "exit 0");
}

// The Steam edition gets no configuration utility: the game's own one is
// neither renamed nor deleted, and nothing replaces it.
TEST(Installation, SteamEditionLeavesTheGamesUtilityAlone) {
  RecordingActions a;
  std::string gamedir;
  langmend::run_installation(Request("E:\\Steam\\Velmora\\VLM_EN.exe", Edition::Steam, false),
                             gamedir, a);
  EXPECT_EQ(gamedir, "E:\\Steam\\Velmora\\");
  const std::vector<std::string> expected = {
      "mkdir E:\\Steam\\Velmora\\fld",
      "copy E:\\Steam\\Velmora\\VLM_EN.exe -> E:\\Steam\\Velmora\\vlmold.exe",
      "copy C:\\Pakiet\\unloc.exe -> E:\\Steam\\Velmora\\fld\\unloc.exe",
      "copy C:\\Pakiet\\field.loc -> E:\\Steam\\Velmora\\fld\\field.loc",
      "copy C:\\Pakiet\\field-steam.bat -> E:\\Steam\\Velmora\\fld\\field-steam.bat",
      "patch C:\\Pakiet\\patch-exe.txt E:\\Steam\\Velmora\\VLM_EN.exe",
      "delete E:\\Steam\\Velmora\\vlmold.exe",
      "delete C:\\Pakiet\\field.loc",
      "delete C:\\Pakiet\\field-steam.bat",
      "delete C:\\Pakiet\\VLMConfig.exe",
      "message closing",
      "shell E:\\Steam\\Velmora\\fld\\field-steam.bat in E:\\Steam\\Velmora\\fld\\",
      "exit 0",
  };
  EXPECT_EQ(a.log, expected);
}

// A failed patch stops everything after it: the backups stay, nothing is
// deleted, no message, no script, no exit. gamedir is empty again, so the
// stage watchers keep looking in the package's folder, where the payload
// puts their scripts.
TEST(Installation, FailedPatchStopsBeforeAnyDeletion) {
  for (Edition edition : {Edition::CD, Edition::Steam}) {
    RecordingActions a;
    a.patchFails = true;
    std::string gamedir;
    const char* exe = edition == Edition::CD ? "D:\\Gry\\VLM.exe" : "D:\\Gry\\VLM_EN.exe";
    EXPECT_THROW(langmend::run_installation(Request(exe, edition, false), gamedir, a),
                 std::runtime_error);
    EXPECT_EQ(gamedir, "");
    ASSERT_FALSE(a.log.empty());
    EXPECT_EQ(a.log.back().rfind("patch ", 0), 0u) << a.log.back();
    for (const std::string& line : a.log) EXPECT_EQ(line.rfind("delete", 0), std::string::npos);
  }
}

// A refused path touches nothing and leaves gamedir as it was.
TEST(Installation, RefusedPathTouchesNothing) {
  const InstallRequest requests[] = {
      Request("", Edition::CD, false),
      Request("", Edition::Steam, true),
      Request("C:\\VLM", Edition::Steam, false),
      Request("D:\\Gry\\VLM_EN.exe", Edition::CD, false),
      Request("D:\\Gry\\VLM.exe", Edition::Steam, false),
      // An alternate data stream of a file "x".
      Request("C:\\Gry\\x:VLM.exe", Edition::CD, false),
      // A typed path the system cannot resolve.
      Request("<unresolvable>\\VLM.exe", Edition::CD, false),
  };
  for (const InstallRequest& r : requests) {
    SCOPED_TRACE(r.exePath);
    RecordingActions a;
    a.fullPaths = {{"<unresolvable>\\VLM.exe", ""}};
    std::string gamedir = "before";
    EXPECT_THROW(langmend::run_installation(r, gamedir, a), langmend::PathError);
    EXPECT_TRUE(a.log.empty());
    EXPECT_EQ(gamedir, "before");
  }
}

// The check of the executable against its patch list comes after the path
// is accepted and before anything else; a refused executable leaves every
// file and gamedir as they were, for both editions.
class CheckingActions : public RecordingActions {
public:
  bool refuse = false;
  void check_target(const std::string& list, const std::string& exe) override {
    log.push_back("check " + list + " " + exe);
    if (refuse) throw std::runtime_error("not the version");
  }
};

TEST(Installation, ExecutableCheckedBeforeAnythingIsTouched) {
  for (Edition edition : {Edition::CD, Edition::Steam}) {
    const char* exe = edition == Edition::CD ? "D:\\Gry\\VLM.exe" : "D:\\Gry\\VLM_EN.exe";
    const std::string check = std::string("check C:\\Pakiet\\patch-exe.txt ") + exe;

    CheckingActions accepted;
    std::string gamedir;
    langmend::run_installation(Request(exe, edition, false), gamedir, accepted);
    ASSERT_FALSE(accepted.log.empty());
    EXPECT_EQ(accepted.log.front(), check);
    EXPECT_EQ(accepted.log.back(), "exit 0");

    CheckingActions refused;
    refused.refuse = true;
    gamedir = "before";
    EXPECT_THROW(langmend::run_installation(Request(exe, edition, false), gamedir, refused),
                 std::runtime_error);
    EXPECT_EQ(refused.log, std::vector<std::string>{check});
    EXPECT_EQ(gamedir, "before");

    // A path refused first is not checked at all.
    CheckingActions wrongPath;
    EXPECT_THROW(langmend::run_installation(Request("", edition, false), gamedir, wrongPath),
                 langmend::PathError);
    EXPECT_TRUE(wrongPath.log.empty());
  }
}

// The payload comes after both checks and before anything is touched: while
// it is being unpacked the procedure returns untouched (and runs whole when
// called again), and a payload that was not unpacked stops it untouched.
class PayloadActions : public CheckingActions {
public:
  enum { Ready, Unpacking, Failed } payload = Ready;
  bool payload_ready() override {
    log.push_back("payload");
    if (payload == Failed) throw langmend::PayloadError("not unpacked");
    return payload == Ready;
  }
};

TEST(Installation, PayloadAwaitedAfterTheChecksAndBeforeAnythingIsTouched) {
  const std::string exe = "D:\\Gry\\VLM.exe";
  const std::vector<std::string> untouched = {"check C:\\Pakiet\\patch-exe.txt " + exe, "payload"};

  PayloadActions a;
  a.payload = PayloadActions::Unpacking;
  std::string gamedir;
  langmend::run_installation(Request(exe, Edition::CD, false), gamedir, a);
  EXPECT_EQ(a.log, untouched);
  EXPECT_EQ(gamedir, "");

  a.payload = PayloadActions::Failed;
  a.log.clear();
  EXPECT_THROW(langmend::run_installation(Request(exe, Edition::CD, false), gamedir, a),
               langmend::PayloadError);
  EXPECT_EQ(a.log, untouched);
  EXPECT_EQ(gamedir, "");

  a.payload = PayloadActions::Ready;
  a.log.clear();
  langmend::run_installation(Request(exe, Edition::CD, false), gamedir, a);
  ASSERT_GT(a.log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(a.log.begin(), a.log.begin() + 2), untouched);
  EXPECT_EQ(a.log[2], "mkdir D:\\Gry\\fld");
  EXPECT_EQ(a.log.back(), "exit 0");
  EXPECT_EQ(gamedir, "D:\\Gry\\");

  // A refused executable is refused before the payload is looked at.
  PayloadActions refused;
  refused.refuse = true;
  gamedir.clear();
  EXPECT_THROW(langmend::run_installation(Request(exe, Edition::CD, false), gamedir, refused),
               std::runtime_error);
  EXPECT_EQ(refused.log, std::vector<std::string>{untouched[0]});
}

// The typed path is resolved before the check, and every step uses the
// resolved path: a drive-relative "E:VLM.exe" works in E:'s current folder,
// where the field script is then found too.
TEST(Installation, TypedPathIsResolvedFirst) {
  const struct {
    const char* typed;
    const char* full;
    const char* gamedir;
  } cases[] = {
      {"E:VLM.exe", "E:\\Gry\\VLM.exe", "E:\\Gry\\"},
      {"..\\Gry\\Velmora\\vlm.exe", "C:\\Gry\\Velmora\\vlm.exe", "C:\\Gry\\Velmora\\"},
      {"VLM.exe", "C:\\Pakiet\\VLM.exe", "C:\\Pakiet\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    RecordingActions a;
    a.fullPaths = {{c.typed, c.full}};
    std::string gamedir;
    langmend::run_installation(Request(c.typed, Edition::CD, true), gamedir, a);
    const std::string dir = c.gamedir;
    EXPECT_EQ(gamedir, dir);
    ASSERT_GE(a.log.size(), 3u);
    EXPECT_EQ(a.log[0], "mkdir " + dir + "fld");
    EXPECT_EQ(a.log[1], "copy " + std::string(c.full) + " -> " + dir + "vlmold.exe");
    const std::string shell = "shell " + dir + "fld\\field.bat in " + dir + "fld\\";
    EXPECT_NE(std::find(a.log.begin(), a.log.end(), "patch C:\\Pakiet\\patch-exe.txt " + std::string(c.full)),
              a.log.end());
    EXPECT_EQ(a.log[a.log.size() - 2], shell);
  }
}

}  // namespace
