// A file that was just written is opened for a moment by antivirus scanners
// and indexers; a step that meets such a hold succeeds when tried again a
// moment later. The rule of which failures count as such a hold and how long
// they are waited out, shared by the patch's replace and the installation's
// steps. Windows' error codes as plain numbers: no windows.h here.
#pragma once

namespace transient {

const unsigned long kAccessDenied = 5;       // ERROR_ACCESS_DENIED
const unsigned long kSharingViolation = 32;  // ERROR_SHARING_VIOLATION
const unsigned long kLockViolation = 33;     // ERROR_LOCK_VIOLATION
const unsigned long kDirNotEmpty = 145;      // ERROR_DIR_NOT_EMPTY

// What else a step may meet while a scanner holds a file: a file this run
// wrote itself is refused as "access denied" while it is being scanned (its
// deletion is pending, or the scanner opened it first); a folder this run
// made is "not empty" while a scanner holds a child that was just deleted.
enum class Also { Nothing, AccessDenied, DirNotEmpty };

inline bool is_hold(unsigned long code, Also also) {
  if (code == kSharingViolation || code == kLockViolation) return true;
  if (also == Also::DirNotEmpty) return code == kAccessDenied || code == kDirNotEmpty;
  return also == Also::AccessDenied && code == kAccessDenied;
}

// The pauses before each new try: 7 tries over 3.1 s in all, enough for a
// scan of a new file, short enough for a real failure to be told soon.
const unsigned kPausesMs[] = {100, 200, 400, 800, 800, 800};
const unsigned kTries = 1 + sizeof kPausesMs / sizeof kPausesMs[0];

// Tries `attempt` (returning 0 or an error code) until it succeeds, fails
// with something else than a hold, or the pauses are used up; `pause(ms)`
// waits (the tests' does not). Returns the last try's code.
template <class Attempt, class Pause>
unsigned long retry(Attempt attempt, Also also, Pause pause) {
  unsigned long code = attempt();
  for (unsigned ms : kPausesMs) {
    if (code == 0 || !is_hold(code, also)) break;
    pause(ms);
    code = attempt();
  }
  return code;
}

}  // namespace transient
