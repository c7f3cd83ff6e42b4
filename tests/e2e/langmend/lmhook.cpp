// lmhook.dll: loaded by Windows into the programs on lmtool's desktop through
// its hook. Inside the observed program it reports each change of a
// control's text, enabled state or visibility to lmtool's window, stamped
// with the program's own tick count at the moment of the change: the times
// are the program's, however late the report reaches lmtool (under
// emulation a poll from outside sees a change late, or misses a short one).
#include <windows.h>

#include "tests/e2e/langmend/lmhook.h"

namespace {

void Report(HWND control) {
  HWND watcher = FindWindowA(kLmWatchClass, nullptr);
  if (!watcher) return;
  LmChange change = {};
  change.tick = GetTickCount();
  change.id = GetDlgCtrlID(control);
  change.enabled = IsWindowEnabled(control) ? 1 : 0;
  change.visible = IsWindowVisible(control) ? 1 : 0;
  GetWindowTextA(GetAncestor(control, GA_ROOT), change.top, sizeof change.top);
  GetWindowTextA(control, change.text, sizeof change.text);
  COPYDATASTRUCT data = {kLmChangeTag, sizeof change, &change};
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(watcher, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                      2000, &ignored);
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
      Report(m->hwnd);
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}
