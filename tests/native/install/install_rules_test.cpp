/*
 * Checks the path and caption rules of the installer against fixed tables. A path to the game's
 * executable yields the folder prefix in front of the file name, or a PathError whose text is
 * checked as well. Other tables cover the folder the stage scripts run from and the making of full
 * script paths. The functions are called with plain strings, so no file or folder named here has
 * to exist.
 */
#include "installer/install/install_rules.h"

#include <gtest/gtest.h>

using langmend::Edition;

namespace {

// An empty prefix and a null one differ: "" is the accepted result for a bare "VLM.exe", while
// nullptr expects a PathError.
struct PrefixCase {
  const char* path;
  Edition edition;
  const char* prefix;  // nullptr: the path is refused
};

// The accepted rows show that the name is matched without regard to case and that the rest comes
// back exactly as typed. "VLM.exe" has 7 characters, so "c:\gry\vlm.EXE" loses its last 7 and
// leaves "c:\gry\". "LM.exe" has 6, fewer than the cut needs.
const PrefixCase kPrefixCases[] = {
    {"C:\\Gry\\Velmora Saga\\VLM.exe", Edition::CD, "C:\\Gry\\Velmora Saga\\"},
    {"c:\\gry\\vlm.EXE", Edition::CD, "c:\\gry\\"},
    {"C:/gry/VLM.exe", Edition::CD, "C:/gry/"},
    {"D:\\Steam\\steamapps\\common\\Velmora\\VLM_EN.exe", Edition::Steam,
     "D:\\Steam\\steamapps\\common\\Velmora\\"},
    {"D:\\Steam\\vlm_en.exe", Edition::Steam, "D:\\Steam\\"},
    {"E:VLM.exe", Edition::CD, "E:"},
    {"VLM.exe", Edition::CD, ""},
    // Refused: too short for the cut, including a cancelled first Browse.
    {"", Edition::CD, nullptr},
    {"", Edition::Steam, nullptr},
    {"LM.exe", Edition::CD, nullptr},
    {"VLM.exe", Edition::Steam, nullptr},
    // Refused: long enough, but not the edition's executable.
    {"C:\\Gry\\VLM_EN.exe", Edition::CD, nullptr},
    {"C:\\Gry\\VLM.exe", Edition::Steam, nullptr},
    {"C:\\Gry\\XVLM.exe", Edition::CD, nullptr},
    {"C:\\Gry\\VLM.exe ", Edition::CD, nullptr},
    {"C:\\Gry\\VLM.exe\\", Edition::CD, nullptr},
    {"C:\\Gry\\setup.exe", Edition::CD, nullptr},
    {"C:\\Gry\\VLM.ex_", Edition::CD, nullptr},
    {"\\\\serwer\\gry\\VLM.exe", Edition::CD, "\\\\serwer\\gry\\"},
    // Refused: a colon anywhere but after a drive letter names an alternate
    // data stream (or nothing the system can open).
    {"C:\\Gry\\x:VLM.exe", Edition::CD, nullptr},
    {"C:\\Gry:x\\VLM.exe", Edition::CD, nullptr},
    {"C:\\Gry\\VLM_EN.exe:VLM_EN.exe", Edition::Steam, nullptr},
    {"\\\\serwer\\gry\\x:VLM.exe", Edition::CD, nullptr},
    {"\\\\?\\C:\\Gry\\VLM.exe", Edition::CD, nullptr},
    {"C::\\Gry\\VLM.exe", Edition::CD, nullptr},
    {"1:\\Gry\\VLM.exe", Edition::CD, nullptr},
};

TEST(GameFolderPrefix, CutsTheEditionsNameOrRefusesThePath) {
  for (const PrefixCase& c : kPrefixCases) {
    // All rows share the same assertions, so the trace is what tells which row failed.
    SCOPED_TRACE(std::string("path \"") + c.path + "\"" +
                 (c.edition == Edition::Steam ? " (Steam)" : " (CD)"));
    if (c.prefix) {
      EXPECT_EQ(langmend::game_folder_prefix(c.path, c.edition), c.prefix);
    } else {
      EXPECT_THROW(langmend::game_folder_prefix(c.path, c.edition), langmend::PathError);
    }
  }
}

TEST(GameFolderPrefix, ErrorNamesTheExpectedFileAndThePath) {
  try {
    langmend::game_folder_prefix("C:\\Gry\\VLM.exe", Edition::Steam);
    // FAIL returns from the test at once, so the empty path below is tried only if this call
    // threw.
    FAIL() << "no error";
  } catch (const langmend::PathError& e) {
    const std::string text = e.what();
    // The path passed in holds only "VLM.exe", so this name can come only from the edition's rule.
    EXPECT_NE(text.find("VLM_EN.exe"), std::string::npos) << text;
    EXPECT_NE(text.find("C:\\Gry\\VLM.exe"), std::string::npos) << text;
  }
  try {
    langmend::game_folder_prefix("", Edition::CD);
    FAIL() << "no error";
  } catch (const langmend::PathError& e) {
    // With an empty path, the name in the text must be the expected file.
    EXPECT_NE(std::string(e.what()).find("VLM.exe"), std::string::npos) << e.what();
  }
}

// The two folders of the stage scripts: the package's "fld" until the game
// folder is known, then the game's; always a full path when the source
// folder is one.
TEST(StageFolder, PackageFolderUntilTheGameFolderIsKnown) {
  // One separator stands before "fld" whether or not the folder already ends in one:
  // "C:\Spolszczenie" gains a backslash, "C:\" does not. A known game folder wins over the source.
  struct {
    const char* gamedir;
    const char* source;
    const char* folder;
  } cases[] = {
      {"", "C:\\Spolszczenie", "C:\\Spolszczenie\\fld\\"},
      {"", "C:\\", "C:\\fld\\"},
      {"", "\\\\serwer\\pakiet", "\\\\serwer\\pakiet\\fld\\"},
      {"D:\\Gry\\Velmora\\", "C:\\Spolszczenie", "D:\\Gry\\Velmora\\fld\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.gamedir) + " | " + c.source);
    EXPECT_EQ(langmend::stage_folder(c.gamedir, c.source), c.folder);
  }
}

TEST(CountdownCaption, ShowsTheSecondsLeftInParentheses) {
  EXPECT_EQ(langmend::countdown_caption(20), "Zgadzam się (20)");
  EXPECT_EQ(langmend::countdown_caption(1), "Zgadzam się (1)");
}

// A path starting with a drive or a backslash comes back unchanged, even "\Gry\fld\field.bat",
// which names no drive and does not take Z: from the working directory.
TEST(ScriptFullPath, PutsRelativeScriptsUnderTheWorkingDirectory) {
  struct {
    const char* cwd;
    const char* path;
    const char* full;
  } cases[] = {
      {"C:\\Pakiet", "fld\\import.bat", "C:\\Pakiet\\fld\\import.bat"},
      {"C:\\Pakiet", "fld\\", "C:\\Pakiet\\fld\\"},
      {"C:\\", "fld\\battle.bat", "C:\\fld\\battle.bat"},
      {"Z:\\tmp\\pkg", "D:\\Gry\\fld\\field.bat", "D:\\Gry\\fld\\field.bat"},
      {"Z:\\tmp\\pkg", "\\\\serwer\\gry\\fld\\field.bat", "\\\\serwer\\gry\\fld\\field.bat"},
      {"Z:\\tmp\\pkg", "\\Gry\\fld\\field.bat", "\\Gry\\fld\\field.bat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(langmend::script_full_path(c.cwd, c.path), c.full);
  }
}

}  // namespace
