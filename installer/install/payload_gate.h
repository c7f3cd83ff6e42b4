// What "Zainstaluj" decides from the payload's extraction: wait while the
// extractor runs, refuse when the payload was not unpacked (with the reason
// in the player's words), or go on after starting the preparation stages
// that no watcher has started yet. No Windows calls here: the form supplies
// what it learned from the extractor's process and the package's folder.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace langmend {

// How the extractor stands.
struct ExtractorState {
  enum class Phase { NotStarted, CouldNotStart, Running, Ended };
  Phase phase = Phase::NotStarted;
  std::string startError;     // CouldNotStart: the system's text for the failure
  unsigned long exitCode = 0;  // Ended
  bool diskFull = false;      // Ended with an error, and the package's drive is (nearly) full
};

// A drive with less free space than this after a failed extraction was
// filled by it.
const unsigned long long kFullDiskBytes = 16ull * 1024 * 1024;
bool disk_looks_full(unsigned long long freeBytes);

// 7-Zip's exit code in words: "błąd krytyczny (kod 2): ...".
std::string extractor_exit_words(unsigned long exitCode);

// A preparation stage script of the package's "fld\" folder.
struct StageScript {
  std::string name;   // "import.bat"
  bool present;       // it can be opened in the package's "fld\"
  bool started;       // its watcher (or an earlier decision) started it
};

// The payload was not unpacked or is incomplete: what() is the error box's
// text. Nothing has been touched when it is thrown.
class PayloadError : public std::runtime_error {
public:
  explicit PayloadError(const std::string& message) : std::runtime_error(message) {}
};

struct PayloadDecision {
  enum class Action { Wait, Refuse, GoOn };
  Action action;
  std::string message;                // Refuse: the error box's text
  std::vector<std::string> startNow;  // GoOn: the stages to start, in order
};

// Whether a watcher may start a stage script of the package's "fld\" now.
// A script that lay there before this run's extraction was left by an
// earlier run: started at once it would run on the old files and hold files
// that the extraction must overwrite. It waits until the extraction has
// ended with 0, and then runs once, on the new files.
bool watcher_may_start(bool leftByEarlierRun, const ExtractorState& extractor);

// Only an extraction ended with 0 counts as unpacked; then every stage not
// yet started must be present, and is started now.
PayloadDecision decide_payload(const ExtractorState& extractor,
                               const std::vector<StageScript>& stages);

}  // namespace langmend
