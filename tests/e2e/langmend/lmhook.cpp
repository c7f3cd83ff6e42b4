// lmhook.dll: loaded by Windows into the programs on lmtool's desktop through
// its hook. Inside the observed program it records each change of a child
// window's text, enabled state or visibility, stamped with the program's own
// tick count at the moment of the change: the times are the program's,
// however late lmtool reads them (under emulation a poll from outside sees a
// change late, or misses a short one).
#include <windows.h>

#include "tests/e2e/langmend/lmhook.h"

namespace {

void Record(HWND control) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, kLmChangesName);
  if (!mapping) return;
  auto* changes = static_cast<LmChanges*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(LmChanges)));
  if (changes) {
    const LONG i = InterlockedIncrement(&changes->count) - 1;
    if (i < kLmChangesMax) {
      LmChange& change = changes->items[i];
      change.tick = GetTickCount();
      change.id = GetDlgCtrlID(control);
      change.enabled = IsWindowEnabled(control) ? 1 : 0;
      change.visible = IsWindowVisible(control) ? 1 : 0;
      GetWindowTextA(GetAncestor(control, GA_ROOT), change.top, sizeof change.top);
      GetWindowTextA(control, change.text, sizeof change.text);
      InterlockedExchange(&change.ready, 1);
    }
    UnmapViewOfFile(changes);
  }
  CloseHandle(mapping);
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
      Record(m->hwnd);
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}
