#include "installer/install/payload_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using langmend::ExtractorState;
using langmend::PayloadDecision;
using langmend::StageScript;
using Phase = ExtractorState::Phase;
using Action = PayloadDecision::Action;

namespace {

ExtractorState Ended(unsigned long code, bool diskFull = false) {
  ExtractorState e;
  e.phase = Phase::Ended;
  e.exitCode = code;
  e.diskFull = diskFull;
  return e;
}

std::vector<StageScript> Stages(bool importPresent, bool importStarted, bool battlePresent,
                                bool battleStarted) {
  return {{"import.bat", importPresent, importStarted},
          {"battle.bat", battlePresent, battleStarted}};
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Only an extraction ended with 0 lets the installation go on; a running one
// is waited for, whatever the scripts; every other outcome is refused, with
// the reason and what to do.
TEST(PayloadGate, OnlyExitCodeZeroCountsAsUnpacked) {
  ExtractorState running;
  running.phase = Phase::Running;
  ExtractorState notStarted;
  ExtractorState couldNotStart;
  couldNotStart.phase = Phase::CouldNotStart;
  couldNotStart.startError = "Nie można odnaleźć określonego pliku (2)";
  const struct {
    const char* what;
    ExtractorState extractor;
    Action action;
    std::vector<const char*> inMessage;
  } cases[] = {
      {"running", running, Action::Wait, {}},
      {"ended with 0", Ended(0), Action::GoOn, {}},
      {"ended with 0, the drive full afterwards", Ended(0, true), Action::GoOn, {}},
      {"warning", Ended(1), Action::Refuse, {"kod 1", "nie wszystkie pliki", "Zamknij inne"}},
      {"fatal error", Ended(2), Action::Refuse,
       {"kod 2", "uszkodzone lub niepełne", "1,2 GB", "pobierz paczkę spolszczenia ponownie"}},
      {"fatal error on a full drive", Ended(2, true), Action::Refuse,
       {"Przyczyna: na dysku zabrakło miejsca", "kod 2", "Zwolnij miejsce"}},
      {"command line", Ended(7), Action::Refuse, {"kod 7", "polecen"}},
      {"memory", Ended(8), Action::Refuse, {"za mało pamięci (kod 8)"}},
      {"stopped", Ended(255), Action::Refuse, {"przerwane (kod 255)"}},
      {"killed", Ended(0xC0000005ul), Action::Refuse, {"kod 0xC0000005"}},
      {"could not start", couldNotStart, Action::Refuse,
       {"unloc.exe", "Nie można odnaleźć określonego pliku (2)", "antywirus"}},
      {"never started", notStarted, Action::Refuse, {"nie zostało uruchomione"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PayloadDecision d = langmend::decide_payload(c.extractor, Stages(true, false, true, false));
    EXPECT_EQ(d.action, c.action);
    if (c.action == Action::Refuse) {
      EXPECT_TRUE(Contains(d.message, "Nie udało się rozpakować archiwum spolszczenia tr.7z."))
          << d.message;
      EXPECT_TRUE(Contains(d.message, "Pliki gry nie zostały zmienione.")) << d.message;
      for (const char* part : c.inMessage) EXPECT_TRUE(Contains(d.message, part)) << d.message;
    } else {
      EXPECT_EQ(d.message, "");
    }
  }
}

// After a good extraction each stage runs exactly once: the ones no watcher
// started are started now, in the watchers' order; a started stage is never
// started again (even when its file is gone), and a stage neither started nor
// present makes the package incomplete.
TEST(PayloadGate, EachStageStartedOnceOrThePackageIsIncomplete) {
  const struct {
    std::vector<StageScript> stages;
    Action action;
    std::vector<std::string> startNow;
    const char* missing;
  } cases[] = {
      {Stages(true, false, true, false), Action::GoOn, {"import.bat", "battle.bat"}, nullptr},
      {Stages(true, true, true, false), Action::GoOn, {"battle.bat"}, nullptr},
      {Stages(true, false, true, true), Action::GoOn, {"import.bat"}, nullptr},
      {Stages(true, true, true, true), Action::GoOn, {}, nullptr},
      {Stages(false, true, false, true), Action::GoOn, {}, nullptr},
      {Stages(false, false, true, false), Action::Refuse, {}, "fld\\import.bat"},
      {Stages(true, false, false, false), Action::Refuse, {}, "fld\\battle.bat"},
      {Stages(true, true, false, false), Action::Refuse, {}, "fld\\battle.bat"},
  };
  for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(i);
    const auto& c = cases[i];
    const PayloadDecision d = langmend::decide_payload(Ended(0), c.stages);
    EXPECT_EQ(d.action, c.action);
    EXPECT_EQ(d.startNow, c.startNow);
    if (c.missing) {
      EXPECT_TRUE(Contains(d.message, "niekompletna")) << d.message;
      EXPECT_TRUE(Contains(d.message, std::string("brakuje pliku ") + c.missing)) << d.message;
      EXPECT_TRUE(Contains(d.message, "Pliki gry nie zostały zmienione.")) << d.message;
    }
  }
}

}  // namespace

// A script this run's extraction produced starts at once; one an earlier run
// left waits until the extraction has ended with 0, and after any other end
// is never started.
TEST(PayloadGate, EarlierRunsScriptWaitsForTheExtraction) {
  ExtractorState running;
  running.phase = Phase::Running;
  ExtractorState couldNotStart;
  couldNotStart.phase = Phase::CouldNotStart;
  const struct {
    const char* what;
    ExtractorState extractor;
    bool newScript, earlierRunsScript;
  } cases[] = {
      {"not started yet", ExtractorState(), true, false},
      {"running", running, true, false},
      {"ended with 0", Ended(0), true, true},
      {"fatal error", Ended(2), true, false},
      {"warning", Ended(1), true, false},
      {"could not start", couldNotStart, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(langmend::watcher_may_start(false, c.extractor), c.newScript);
    EXPECT_EQ(langmend::watcher_may_start(true, c.extractor), c.earlierRunsScript);
  }
}
