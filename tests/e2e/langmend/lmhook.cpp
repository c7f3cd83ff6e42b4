// lmhook.dll: loaded by Windows into the programs on lmtool's desktop through
// its hooks. Inside the observed program it records each change of a child
// window's text, enabled state or visibility, each top-level window shown,
// and each timer tick that the program takes, stamped with the program's own
// tick count at that moment: the times are the program's, however late
// lmtool reads them (under emulation a poll from outside sees a change late,
// or misses a short one).
#include <windows.h>

#include <cstring>

#include "tests/e2e/langmend/lmhook.h"

namespace {

// The shared records, while lmtool listens.
class Records {
public:
  Records() : mapping_(OpenFileMappingA(FILE_MAP_WRITE, FALSE, kLmChangesName)) {
    if (mapping_)
      changes_ = static_cast<LmChanges*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, sizeof(LmChanges)));
  }
  ~Records() {
    if (changes_) UnmapViewOfFile(changes_);
    if (mapping_) CloseHandle(mapping_);
  }
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;

  const LmChanges* changes() const { return changes_; }
  // A new record stamped with the given time, or null when there is no room.
  LmChange* Claim(DWORD tick) {
    if (!changes_) return nullptr;
    const LONG i = InterlockedIncrement(&changes_->count) - 1;
    if (i >= kLmChangesMax) return nullptr;
    changes_->items[i].tick = tick;
    return &changes_->items[i];
  }
  static void Publish(LmChange* change) { InterlockedExchange(&change->ready, 1); }

private:
  HANDLE mapping_;
  LmChanges* changes_ = nullptr;
};

void RecordChange(HWND control, LmKind kind) {
  const DWORD tick = GetTickCount();
  Records records;
  LmChange* change = records.Claim(tick);
  if (!change) return;
  change->kind = kind;
  change->id = kind == kLmChange ? GetDlgCtrlID(control) : 0;
  change->enabled = IsWindowEnabled(control) ? 1 : 0;
  change->visible = IsWindowVisible(control) ? 1 : 0;
  GetWindowTextA(GetAncestor(control, GA_ROOT), change->top, sizeof change->top);
  GetWindowTextA(control, change->text, sizeof change->text);
  Records::Publish(change);
}

// Only the named window's ticks: other programs' timers (a console's caret)
// would fill the records.
void RecordTick(HWND window, UINT_PTR timer) {
  const DWORD tick = GetTickCount();
  Records records;
  const LmChanges* changes = records.changes();
  char top[sizeof changes->timersOf] = "";
  GetWindowTextA(GetAncestor(window, GA_ROOT), top, sizeof top);
  if (!changes || !changes->timersOf[0] || strncmp(changes->timersOf, top, sizeof top) != 0) return;
  LmChange* change = records.Claim(tick);
  if (!change) return;
  change->kind = kLmTick;
  change->id = static_cast<int>(timer);
  change->enabled = change->visible = 0;
  memcpy(change->top, top, sizeof top);
  change->text[0] = '\0';
  Records::Publish(change);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK LmAfterMessage(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) {
    const CWPRETSTRUCT* m = reinterpret_cast<const CWPRETSTRUCT*>(lp);
    const bool child = (GetWindowLongA(m->hwnd, GWL_STYLE) & WS_CHILD) != 0;
    if (child && (m->message == WM_SETTEXT || m->message == WM_ENABLE ||
                  (m->message == WM_WINDOWPOSCHANGED &&
                   (reinterpret_cast<const WINDOWPOS*>(m->lParam)->flags &
                    (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))))
      RecordChange(m->hwnd, kLmChange);
    else if (!child && m->message == WM_SHOWWINDOW && m->wParam)
      RecordChange(m->hwnd, kLmShown);
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

// A timer's tick as the program takes it from its queue, just before its
// handler runs.
extern "C" __declspec(dllexport) LRESULT CALLBACK LmGetMessage(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && wp == PM_REMOVE) {
    const MSG* m = reinterpret_cast<const MSG*>(lp);
    if (m->message == WM_TIMER && m->hwnd) RecordTick(m->hwnd, m->wParam);
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}
