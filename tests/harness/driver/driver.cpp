// driver.exe: drives the windows of other programs in the same Wine prefix
// for the end-to-end tests. One action per run; results on stdout (UTF-8),
// the reason of a failure on stderr. Exit code 0 = success, 1 = failure,
// 2 = bad usage.
//
// Arguments come from the Unicode command line, and every text is read
// from the windows as UTF-16, so Polish titles and texts given in UTF-8 on
// the Linux side match exactly on a Windows of any code page.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "tests/harness/hex_bytes.h"

namespace {

// ---------------------------------------------------------------- output

std::string utf8(const std::wstring& w) {
  // The early return is needed because WideCharToMultiByte fails on a length of zero. The first
  // call only measures and the second fills the string. The length is passed explicitly, so no
  // terminator is counted in n and a NUL inside the text is converted like any other character.
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), &s[0], n, nullptr, nullptr);
  return s;
}

// The reverse of utf8, with the same measure-then-fill pair of calls. cp is the code page that the
// bytes of s are in.
std::wstring wide(const std::string& s, UINT cp) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(cp, 0, s.data(), (int)s.size(), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(cp, 0, s.data(), (int)s.size(), &w[0], n);
  return w;
}

// Raw bytes, no newline translation: the harness reads stdout from a file.
void put(HANDLE h, const std::string& s) {
  // WriteFile needs a place for the written count when no OVERLAPPED is given, so done is passed
  // though its value is not used.
  DWORD done = 0;
  if (!s.empty()) WriteFile(h, s.data(), (DWORD)s.size(), &done, nullptr);
}
void out(const std::string& s) { put(GetStdHandle(STD_OUTPUT_HANDLE), s); }

// Ends the process on the spot, so callers need no error path after it and functions that end in
// die need no return. ExitProcess runs no destructors of the callers; open handles are closed by
// the system. Code 1 is a failed action, 2 is passed for bad usage.
[[noreturn]] void die(const std::wstring& why, int code = 1) {
  put(GetStdHandle(STD_ERROR_HANDLE), "driver: " + utf8(why) + "\n");
  ExitProcess(code);
}

std::string hexhandle(HWND h) {
  char buf[32];
  // The 0x prefix matters: the printed handle can be given back as a title, "hwnd:" followed by
  // this text, and find_top reads it with base 0, which takes the prefix as hexadecimal.
  snprintf(buf, sizeof buf, "0x%llx", (unsigned long long)(UINT_PTR)h);
  return buf;
}

// Keeps one line per record: control characters become \n, \r, \t.
std::wstring oneline(const std::wstring& s) {
  // A backslash already in the text is copied as it is. Escaping the tab also keeps the
  // tab-separated fields of a record apart.
  std::wstring r;
  for (wchar_t c : s) {
    if (c == L'\n') r += L"\\n";
    else if (c == L'\r') r += L"\\r";
    else if (c == L'\t') r += L"\\t";
    else r += c;
  }
  return r;
}

// ---------------------------------------------------------------- arguments

struct Args {
  std::vector<std::wstring> pos;  // positional arguments after the action
  // A negative page makes scope_of return the whole window, so -1 stands for "no page given".
  int page = -1;                  // --page N
  bool mouse = false;             // --mouse
  bool hex = false;               // --hex
  std::wstring window;            // --window TITLE (key), --title CAPTION (msgbox)
};

// Base 0 lets the prefix choose the notation: "16" and "0x10" both give 16, and "010" is octal and
// gives 8. The whole string must be a number, so "12ms" ends the run with code 2.
long to_long(const std::wstring& s, const wchar_t* what) {
  wchar_t* end = nullptr;
  long v = wcstol(s.c_str(), &end, 0);
  // The empty string needs its own test: wcstol leaves end at the terminator there, which would
  // look like a fully read 0.
  if (s.empty() || *end) die(std::wstring(L"not a number for ") + what + L": " + s, 2);
  return v;
}

// Reads a decimal number from the environment. An unset or empty variable gives the default, and
// so does a value of 32 characters or more, because then n is the size it would need and buf holds
// no usable text.
DWORD env_ms(const wchar_t* name, DWORD dflt) {
  wchar_t buf[32];
  DWORD n = GetEnvironmentVariableW(name, buf, 32);
  if (n == 0 || n >= 32) return dflt;
  return (DWORD)wcstoul(buf, nullptr, 10);
}

// Every wait of the driver, stretched by VLM_E2E_SLOWDOWN (set under
// emulation, where the programs react more slowly).
DWORD slowed(DWORD ms) {
  // Static, so the environment is read once, at the first wait, and the factor stays the same for
  // the whole run.
  static const DWORD factor = env_ms(L"VLM_E2E_SLOWDOWN", 1);
  // With a factor of 3 a wait of 5000 ms becomes 15000. A factor of 0, also the result of a value
  // that is no number, counts as 1; otherwise every time-out would shrink to nothing.
  return ms * (factor ? factor : 1);
}

// ---------------------------------------------------------------- windows

const DWORD kSendTimeout = 5000;

// A failed call gives an empty name, which equals none of the class names compared against, so a
// window that has just vanished simply does not match.
std::wstring class_of(HWND h) {
  wchar_t buf[256];
  int n = GetClassNameW(h, buf, 256);
  return std::wstring(buf, n > 0 ? n : 0);
}

// For a window of another process GetWindowTextW reads the caption kept by the system and sends no
// message, so a hung program cannot block it. It does not give the contents of another program's
// controls; text_of is for those. A caption is cut at 1023 characters.
std::wstring title_of(HWND h) {
  wchar_t buf[1024];
  int n = GetWindowTextW(h, buf, 1024);
  return std::wstring(buf, n > 0 ? n : 0);
}

// WM_GETTEXT across processes, bounded so that a hung target cannot hang us.
std::wstring text_of(HWND h) {
  DWORD_PTR len = 0;
  if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, slowed(kSendTimeout), &len)) return {};
  // Room for the terminator and one spare character. The text may change between the two messages;
  // WM_GETTEXT is told the buffer's size, so a longer text is cut and does not overrun it.
  std::vector<wchar_t> buf(len + 2);
  DWORD_PTR got = 0;
  if (!SendMessageTimeoutW(h, WM_GETTEXT, buf.size(), (LPARAM)buf.data(), SMTO_ABORTIFHUNG,
                           slowed(kSendTimeout), &got))
    return {};
  // The count comes from the other program, so it is held below the buffer size before it is used
  // as a length. A time-out in either message returned an empty string above, which callers cannot
  // tell from an empty control.
  return std::wstring(buf.data(), got < buf.size() ? got : buf.size() - 1);
}

// A text's bytes in code page 1250, converted here whatever the system's
// own code page: the tests compare the Polish letters' bytes (a letter
// outside 1250 becomes "?").
std::string cp1250(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(1250, 0, w.data(), (int)w.size(), nullptr, 0, "?", nullptr);
  std::string s(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(1250, 0, w.data(), (int)w.size(), &s[0], n, "?", nullptr);
  return s;
}

// The comparison is case-sensitive. "~Setup" finds "My Setup 2"; a lone "~" matches every title,
// since the empty string is found in any text; an empty want matches only windows without a title.
bool title_matches(HWND h, const std::wstring& want) {
  std::wstring t = title_of(h);
  if (!want.empty() && want[0] == L'~') return t.find(want.substr(1)) != std::wstring::npos;
  return t == want;
}

// Carried through EnumWindows as its LPARAM. want is borrowed from the caller, which must keep it
// alive until the enumeration is over.
struct FindTop {
  const std::wstring* want;
  bool visible_only;
  std::vector<HWND> found;
};

// Returns TRUE for every window so that the enumeration goes on to the end; matches gather in
// found in the order they are met.
BOOL CALLBACK find_top_proc(HWND h, LPARAM lp) {
  FindTop* f = reinterpret_cast<FindTop*>(lp);
  if (f->visible_only && !IsWindowVisible(h)) return TRUE;
  if (title_matches(h, *f->want)) f->found.push_back(h);
  return TRUE;
}

// A visible top-level window by title ("~part" matches a substring,
// "hwnd:0x..." names a handle); the first in Z order wins.
HWND find_top(const std::wstring& want) {
  // A handle bypasses the title and the visibility test: a hidden window is found this way too, as
  // long as it still exists.
  if (want.compare(0, 5, L"hwnd:") == 0) {
    HWND h = (HWND)(UINT_PTR)wcstoull(want.c_str() + 5, nullptr, 0);
    return IsWindow(h) ? h : nullptr;
  }
  FindTop f{&want, true, {}};
  EnumWindows(find_top_proc, (LPARAM)&f);
  return f.found.empty() ? nullptr : f.found[0];
}

// Looks once before it checks the clock, so a time-out of 0 still means one search. The time-out
// is stretched here; callers pass the plain value.
HWND wait_top(const std::wstring& want, DWORD timeout_ms) {
  DWORD start = GetTickCount();
  for (;;) {
    if (HWND h = find_top(want)) return h;
    // The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x00000064 it gives 0x164, that is 356 ms.
    if (GetTickCount() - start >= slowed(timeout_ms)) return nullptr;
    Sleep(100);
  }
}

// Commands acting on a window give it a moment to appear.
HWND need_top(const std::wstring& want) {
  // VLM_DRV_WAIT is passed on unstretched because wait_top applies the slowdown itself; applying
  // it here too would multiply it twice.
  HWND h = wait_top(want, env_ms(L"VLM_DRV_WAIT", 5000));
  if (!h) die(L"no visible window titled \"" + want + L"\"");
  return h;
}

BOOL CALLBACK collect_proc(HWND h, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
  return TRUE;
}

// EnumChildWindows also goes into children of children, so for a property sheet the result holds
// the controls of all its created pages, not just the sheet's own buttons.
std::vector<HWND> descendants(HWND root) {
  std::vector<HWND> v;
  EnumChildWindows(root, collect_proc, (LPARAM)&v);
  return v;
}

// Asks the window itself, since a sheet has the same class as other dialogs. The message number
// lies in the WM_USER range, where a window may give it another meaning, so a non-zero answer must
// also be an existing window handle.
bool is_sheet(HWND h) {
  DWORD_PTR page = 0;
  return SendMessageTimeoutW(h, PSM_GETCURRENTPAGEHWND, 0, 0, SMTO_ABORTIFHUNG, slowed(kSendTimeout), &page) &&
         page != 0 && IsWindow((HWND)page);
}

// The scope of a control search: the window itself, or one page of a
// property sheet (control ids repeat across pages).
HWND scope_of(HWND top, int page) {
  if (page < 0) return top;
  // Starts at 0 and stays 0 when the message times out, so a sheet that does not answer ends in
  // the same error as a page that does not exist. Page numbers count from 0.
  DWORD_PTR h = 0;
  SendMessageTimeoutW(top, PSM_INDEXTOHWND, (WPARAM)page, 0, SMTO_ABORTIFHUNG, slowed(kSendTimeout), &h);
  if (!h || !IsWindow((HWND)h))
    die(L"no property-sheet page " + std::to_wstring(page) +
        L" (pages are created when first shown: select it with tab first)");
  return (HWND)h;
}

// Caption without & mnemonics ("&&" stays a literal &).
std::wstring strip_mnemonic(const std::wstring& s) {
  // "&Save && Exit" becomes "Save & Exit". A single & is dropped wherever it stands, also at the
  // very end.
  std::wstring r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == L'&') {
      if (i + 1 < s.size() && s[i + 1] == L'&') {
        r += L'&';
        ++i;
      }
      continue;
    }
    r += s[i];
  }
  return r;
}

// One search with no waiting, returning null when nothing matches. need_control repeats it, while
// msgbox-press calls it directly.
HWND find_control_once(HWND scope, const std::wstring& control) {
  std::vector<HWND> all = descendants(scope);
  bool by_text = control.compare(0, 5, L"text:") == 0;
  // The wanted caption is stripped as well, so "text:&Save" and "text:Save" find the same button.
  // A literal & has to be given doubled: "text:A && B", because a single one would be removed.
  std::wstring want = by_text ? strip_mnemonic(control.substr(5)) : L"";
  // An id may be decimal or 0x hexadecimal; anything else ends the run here as bad usage, before
  // any control is looked at.
  long id = by_text ? 0 : to_long(control, L"control id");
  HWND hidden = nullptr;
  for (HWND h : all) {
    bool match = by_text ? strip_mnemonic(text_of(h)) == want
                         : GetDlgCtrlID(h) == (int)id;
    if (!match) continue;
    // Prefer what the user can see: the current page over hidden ones.
    if (IsWindowVisible(h)) return h;
    // The first hidden match is only a fallback. IsWindowVisible is false also when a parent is
    // hidden, so controls on a sheet's other pages land here while the loop keeps looking for one
    // on the page shown.
    if (!hidden) hidden = h;
  }
  return hidden;
}

HWND need_control(HWND scope, const std::wstring& control) {
  // Unlike need_top, this loop does its own waiting, so the slowdown is applied here, once.
  DWORD wait = slowed(env_ms(L"VLM_DRV_WAIT", 5000)), start = GetTickCount();
  for (;;) {
    if (HWND h = find_control_once(scope, control)) return h;
    if (GetTickCount() - start >= wait) break;
    Sleep(100);
  }
  die(L"no control " + control + L" in \"" + title_of(scope) + L"\"");
}

bool is_class(HWND h, const wchar_t* cls) { return _wcsicmp(class_of(h).c_str(), cls) == 0; }
bool is_combo(HWND h) { return is_class(h, L"ComboBox") || is_class(h, L"ComboBoxEx32"); }
bool is_listbox(HWND h) { return is_class(h, L"ListBox") || is_class(h, L"ComboLBox"); }

// Says whether BM_GETCHECK means anything for the control. Push buttons and group boxes have the
// class Button too, so the class alone does not decide.
bool is_checkable(HWND h) {
  if (!is_class(h, L"Button")) return false;
  // The masked bits hold one type number and not a set of flags, hence the mask followed by
  // comparisons for equality.
  LONG_PTR t = GetWindowLongPtrW(h, GWL_STYLE) & BS_TYPEMASK;
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE ||
         t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

// The strict way to send: a target that does not answer in time ends the run, so callers can use
// the result without checking for failure. Messages whose handler may open a box go through
// send_lenient or are posted instead.
LRESULT send(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD_PTR r = 0;
  if (!SendMessageTimeoutW(h, msg, wp, lp, SMTO_ABORTIFHUNG, slowed(kSendTimeout), &r))
    die(L"window " + wide(hexhandle(h), CP_UTF8) + L" does not answer");
  return (LRESULT)r;
}

// For messages whose handling may open a modal box (a notification handler
// showing a message): the call then returns late, and the message has still
// been delivered. False when it did not return in time.
bool send_lenient(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  DWORD_PTR r = 0;
  if (!SendMessageTimeoutW(h, msg, wp, lp, SMTO_ABORTIFHUNG, slowed(2000), &r)) {
    put(GetStdHandle(STD_ERROR_HANDLE), "driver: the message is still being handled\n");
    // *result is left untouched on this path, so the caller's initial value stands as the answer.
    // settext relies on it: it starts with TRUE and takes a late reply as accepted.
    return false;
  }
  if (result) *result = (LRESULT)r;
  return true;
}

// Reads the texts of a combo box or a list box and stores the selected index in *sel, -1 when
// nothing is selected. The two classes differ only in the message numbers used.
std::vector<std::wstring> items_of(HWND h, int* sel) {
  bool combo = is_combo(h);
  // An error answer is -1, which leaves the loop without a single pass and the list empty.
  int count = (int)send(h, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  std::vector<std::wstring> items;
  for (int i = 0; i < count; ++i) {
    int len = (int)send(h, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, i, 0);
    // An error for one item becomes an empty text, so the items after it keep their indexes;
    // select depends on those.
    if (len < 0) len = 0;
    std::vector<wchar_t> buf(len + 2);
    int got = (int)send(h, combo ? CB_GETLBTEXT : LB_GETTEXT, i, (LPARAM)buf.data());
    items.push_back(std::wstring(buf.data(), got > 0 ? got : 0));
  }
  *sel = (int)send(h, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
  return items;
}

// ---------------------------------------------------------------- input

void bring_to_front(HWND top) {
  // A minimized window is restored first: it has no usable area on the screen for a click, and its
  // controls could not be seen.
  if (IsIconic(top)) ShowWindow(top, SW_RESTORE);
  SetForegroundWindow(top);
  DWORD start = GetTickCount();
  // Windows may refuse to change the foreground window, so the request is repeated every 50 ms.
  // After 2 seconds, stretched, the function returns without an error and the caller goes on.
  while (GetForegroundWindow() != top && GetTickCount() - start < slowed(2000)) {
    Sleep(50);
    SetForegroundWindow(top);
  }
}

void mouse_click(HWND ctl) {
  RECT r;
  GetWindowRect(ctl, &r);
  // The centre of the control in screen pixels; the click lands on whatever window is on top at
  // that point, which is why click brings the window to the front first.
  int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT in[2] = {};
  for (INPUT& i : in) {
    i.type = INPUT_MOUSE;
    // Both events carry absolute coordinates, or the click may land elsewhere.
    i.mi.dx = (LONG)(((LONGLONG)x * 65536 + w / 2) / w);
    // Absolute mouse positions run over a scale of 65536 steps per screen, and adding half the
    // divisor rounds to the nearest step. For y = 100 on a height of 600 this gives 10923, which
    // maps back to pixel 100; rounding down to 10922 would map to 99. The product is taken in 64
    // bits because it leaves the 32-bit range from pixel 32768 on.
    i.mi.dy = (LONG)(((LONGLONG)y * 65536 + h / 2) / h);
  }
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
  // Press and release go out separately, 50 ms apart, so a program that polls the button has time
  // to see it held down.
  SendInput(1, &in[0], sizeof(INPUT));
  Sleep(50);
  SendInput(1, &in[1], sizeof(INPUT));
}

// One key as SendInput needs it. The scan code alone does not name a key: 0x48 is 8 on the keypad,
// and the same code with extended set is the Up arrow.
struct KeyName {
  const wchar_t* name;
  WORD vk;
  WORD scan;
  bool extended;
};

// Searched from the top, ignoring case. Several names may share a key, as esc and escape do. No
// name may contain "+", since parse_chord splits at it, nor start with "sc:", which is read as a
// raw code before the table is consulted.
const KeyName kKeys[] = {
    {L"esc", VK_ESCAPE, 0x01, false},       {L"escape", VK_ESCAPE, 0x01, false},
    {L"1", '1', 0x02, false},               {L"2", '2', 0x03, false},
    {L"3", '3', 0x04, false},               {L"4", '4', 0x05, false},
    {L"5", '5', 0x06, false},               {L"6", '6', 0x07, false},
    {L"7", '7', 0x08, false},               {L"8", '8', 0x09, false},
    {L"9", '9', 0x0A, false},               {L"0", '0', 0x0B, false},
    {L"minus", VK_OEM_MINUS, 0x0C, false},  {L"equals", VK_OEM_PLUS, 0x0D, false},
    {L"backspace", VK_BACK, 0x0E, false},   {L"tab", VK_TAB, 0x0F, false},
    {L"q", 'Q', 0x10, false},               {L"w", 'W', 0x11, false},
    {L"e", 'E', 0x12, false},               {L"r", 'R', 0x13, false},
    {L"t", 'T', 0x14, false},               {L"y", 'Y', 0x15, false},
    {L"u", 'U', 0x16, false},               {L"i", 'I', 0x17, false},
    {L"o", 'O', 0x18, false},               {L"p", 'P', 0x19, false},
    {L"lbracket", VK_OEM_4, 0x1A, false},   {L"rbracket", VK_OEM_6, 0x1B, false},
    {L"enter", VK_RETURN, 0x1C, false},     {L"return", VK_RETURN, 0x1C, false},
    {L"ctrl", VK_CONTROL, 0x1D, false},     {L"lctrl", VK_CONTROL, 0x1D, false},
    {L"a", 'A', 0x1E, false},               {L"s", 'S', 0x1F, false},
    {L"d", 'D', 0x20, false},               {L"f", 'F', 0x21, false},
    {L"g", 'G', 0x22, false},               {L"h", 'H', 0x23, false},
    {L"j", 'J', 0x24, false},               {L"k", 'K', 0x25, false},
    {L"l", 'L', 0x26, false},               {L"semicolon", VK_OEM_1, 0x27, false},
    {L"apostrophe", VK_OEM_7, 0x28, false}, {L"grave", VK_OEM_3, 0x29, false},
    {L"shift", VK_SHIFT, 0x2A, false},      {L"lshift", VK_SHIFT, 0x2A, false},
    {L"backslash", VK_OEM_5, 0x2B, false},  {L"z", 'Z', 0x2C, false},
    {L"x", 'X', 0x2D, false},               {L"c", 'C', 0x2E, false},
    {L"v", 'V', 0x2F, false},               {L"b", 'B', 0x30, false},
    {L"n", 'N', 0x31, false},               {L"m", 'M', 0x32, false},
    {L"comma", VK_OEM_COMMA, 0x33, false},  {L"period", VK_OEM_PERIOD, 0x34, false},
    {L"slash", VK_OEM_2, 0x35, false},      {L"rshift", VK_RSHIFT, 0x36, false},
    {L"kp_multiply", VK_MULTIPLY, 0x37, false},
    {L"alt", VK_MENU, 0x38, false},         {L"lalt", VK_MENU, 0x38, false},
    {L"space", VK_SPACE, 0x39, false},      {L"capslock", VK_CAPITAL, 0x3A, false},
    {L"f1", VK_F1, 0x3B, false},            {L"f2", VK_F2, 0x3C, false},
    {L"f3", VK_F3, 0x3D, false},            {L"f4", VK_F4, 0x3E, false},
    {L"f5", VK_F5, 0x3F, false},            {L"f6", VK_F6, 0x40, false},
    {L"f7", VK_F7, 0x41, false},            {L"f8", VK_F8, 0x42, false},
    {L"f9", VK_F9, 0x43, false},            {L"f10", VK_F10, 0x44, false},
    {L"numlock", VK_NUMLOCK, 0x45, false},  {L"scrolllock", VK_SCROLL, 0x46, false},
    {L"kp7", VK_NUMPAD7, 0x47, false},      {L"kp8", VK_NUMPAD8, 0x48, false},
    {L"kp9", VK_NUMPAD9, 0x49, false},      {L"kp_minus", VK_SUBTRACT, 0x4A, false},
    {L"kp4", VK_NUMPAD4, 0x4B, false},      {L"kp5", VK_NUMPAD5, 0x4C, false},
    {L"kp6", VK_NUMPAD6, 0x4D, false},      {L"kp_plus", VK_ADD, 0x4E, false},
    {L"kp1", VK_NUMPAD1, 0x4F, false},      {L"kp2", VK_NUMPAD2, 0x50, false},
    {L"kp3", VK_NUMPAD3, 0x51, false},      {L"kp0", VK_NUMPAD0, 0x52, false},
    {L"kp_period", VK_DECIMAL, 0x53, false},
    {L"f11", VK_F11, 0x57, false},          {L"f12", VK_F12, 0x58, false},
    {L"kp_enter", VK_RETURN, 0x1C, true},   {L"rctrl", VK_RCONTROL, 0x1D, true},
    {L"kp_divide", VK_DIVIDE, 0x35, true},  {L"ralt", VK_RMENU, 0x38, true},
    {L"home", VK_HOME, 0x47, true},         {L"up", VK_UP, 0x48, true},
    {L"pgup", VK_PRIOR, 0x49, true},        {L"left", VK_LEFT, 0x4B, true},
    {L"right", VK_RIGHT, 0x4D, true},       {L"end", VK_END, 0x4F, true},
    {L"down", VK_DOWN, 0x50, true},         {L"pgdn", VK_NEXT, 0x51, true},
    {L"insert", VK_INSERT, 0x52, true},     {L"delete", VK_DELETE, 0x53, true},
};

// The pointer leads into the constant table, so it stays valid for the whole run; null means the
// name is unknown.
const KeyName* key_by_name(const std::wstring& name) {
  for (const KeyName& k : kKeys)
    if (_wcsicmp(k.name, name.c_str()) == 0) return &k;
  return nullptr;
}

// Scan codes with the virtual key filled in too: DirectInput reads the scan
// code, the window messages carry the virtual key.
void send_key(const KeyName& k, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = k.vk;
  in.ki.wScan = k.scan;
  in.ki.dwFlags = KEYEVENTF_SCANCODE | (k.extended ? KEYEVENTF_EXTENDEDKEY : 0) |
                  (up ? KEYEVENTF_KEYUP : 0);
  // SendInput returns the number of events it inserted, so anything but 1 means that the key did
  // not go out.
  if (SendInput(1, &in, sizeof in) != 1) die(L"SendInput failed");
}

// "p", "enter", "ctrl+s", "sc:0x19" (a raw scan code).
std::vector<KeyName> parse_chord(const std::wstring& chord_text) {
  std::vector<KeyName> keys;
  size_t pos = 0;
  for (;;) {
    // Each pass takes the text up to the next "+". When there is none, the rest of the string is
    // the last part and the loop ends after it.
    size_t plus = chord_text.find(L'+', pos);
    std::wstring part = chord_text.substr(pos, plus == std::wstring::npos ? std::wstring::npos : plus - pos);
    // Two signs in a row leave an empty part: "ctrl++" gives "ctrl" and then "". It is turned into
    // "+" so that the error names something readable; the plus key itself is reached through its
    // table name, "equals" or "kp_plus".
    if (part.empty() && plus != std::wstring::npos) part = L"+";  // never a key name
    if (part.compare(0, 3, L"sc:") == 0) {
      // The low seven bits are the scan code and any bit of 0xE000 marks an extended key:
      // "sc:0x48" is 8 on the keypad, "sc:0xE048" the Up arrow. The virtual key is looked up from
      // the code by Windows.
      long sc = to_long(part.substr(3), L"scan code");
      KeyName k{L"", (WORD)MapVirtualKeyW((UINT)(sc & 0x7f), MAPVK_VSC_TO_VK), (WORD)(sc & 0x7f),
                (sc & 0xE000) != 0};
      keys.push_back(k);
    } else if (const KeyName* k = key_by_name(part)) {
      keys.push_back(*k);
    } else {
      die(L"unknown key: " + part, 2);
    }
    if (plus == std::wstring::npos) break;
    pos = plus + 1;
  }
  return keys;
}

// ---------------------------------------------------------------- actions

void print_control(HWND h) {
  std::wstring cls = class_of(h);
  // Three fixed positions, visible, enabled and check state, with "-" for no: "ve-" is a visible,
  // enabled control that is not checked. The closing 0 makes the array a C string for the line
  // built below.
  char flags[4] = {IsWindowVisible(h) ? 'v' : '-', IsWindowEnabled(h) ? 'e' : '-', '-', 0};
  if (is_checkable(h)) {
    LRESULT c = send(h, BM_GETCHECK, 0, 0);
    flags[2] = c == BST_CHECKED ? 'c' : c == BST_INDETERMINATE ? 'i' : '-';
  }
  // Tab-separated fields: id, class, flags, text, and the same text as hex of its code page 1250
  // bytes. The harness side can compare either the UTF-8 text or the exact bytes.
  std::string line = std::to_string(GetDlgCtrlID(h)) + "\t" + utf8(cls) + "\t" + flags + "\t" +
                     utf8(oneline(text_of(h))) + "\t" + HexBytes(cp1250(text_of(h)));
  if (is_combo(h) || is_class(h, L"ListBox")) {
    int sel = -1;
    std::vector<std::wstring> items = items_of(h, &sel);
    std::wstring joined;
    // Line breaks and tabs in items are escaped like the text, which keeps the record on one line;
    // a "|" inside an item is not escaped.
    for (size_t i = 0; i < items.size(); ++i) joined += (i ? L"|" : L"") + oneline(items[i]);
    line += "\titems=" + utf8(joined) + " sel=" + std::to_string(sel);
  }
  out(line + "\n");
}

int act_list(HWND top, int page) {
  // Without --page this is the window itself, so controls of hidden sheet pages are listed as
  // well, with "-" as their first flag.
  HWND scope = scope_of(top, page);
  for (HWND h : descendants(scope)) print_control(h);
  return 0;
}

// The tab titles of a tab control, one line each: the text (read as UTF-16),
// a tab, its bytes in code page 1250 as hex. The items live in the other
// process, so the item and its text buffer are placed there and read back:
// this is the path that breaks when the wineserver misplaces another
// process's memory (under emulation).
int act_tabs(HWND top) {
  // Only direct children of the window are searched, and the first tab control found is taken.
  HWND tabs = FindWindowExW(top, nullptr, WC_TABCONTROLW, nullptr);
  if (!tabs) die(L"no tab control in \"" + title_of(top) + L"\"");
  DWORD pid = 0;
  GetWindowThreadProcessId(tabs, &pid);
  // The operation right is for placing and freeing the memory, the read and write rights for
  // copying the item and its text.
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) die(L"cannot open the process of the tab control");
  const SIZE_T kText = 256;
  // One block holds the TCITEMW and, right behind it, the text buffer. The structure contains a
  // pointer, so its layout here must be that of the target: the driver and the program have to be
  // built for the same pointer size.
  char* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, sizeof(TCITEMW) + kText * sizeof(wchar_t),
                                                   MEM_COMMIT, PAGE_READWRITE));
  if (!remote) die(L"cannot place the item in the tab control's process");
  LRESULT count = send(tabs, TCM_GETITEMCOUNT, 0, 0);
  std::string lines;
  for (LRESULT i = 0; i < count; ++i) {
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    // This pointer is followed by the other process, so it must be the address of the buffer over
    // there and not that of text.
    item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof item);
    item.cchTextMax = kText;
    wchar_t text[kText] = L"";
    SIZE_T done = 0;
    // The order carries the work: place the item, clear its text buffer, let the control fill it,
    // copy the text back. The first step that fails skips the others. Writing the item and the
    // zeroed buffer anew for each tab keeps anything of the previous one from showing up.
    if (!WriteProcessMemory(process, remote, &item, sizeof item, &done) ||
        !WriteProcessMemory(process, remote + sizeof item, text, sizeof text, &done) ||
        !send(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(remote)) ||
        !ReadProcessMemory(process, remote + sizeof item, text, sizeof text, &done)) {
      // The block belongs to the other process, so the driver's exit would not release it; it has
      // to be freed before die.
      VirtualFreeEx(process, remote, 0, MEM_RELEASE);
      die(L"cannot read tab " + std::to_wstring(i));
    }
    // Guarantees a terminator for the conversions below, which take the array as a C string.
    text[kText - 1] = L'\0';
    lines += utf8(text) + "\t" + HexBytes(cp1250(text)) + "\n";
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  // Printed only after every tab was read, so a failure halfway leaves nothing on stdout that
  // could pass for a short list.
  out(lines);
  return 0;
}

// A message box: a #32770 window holding only statics and buttons, one of
// the statics being the message text.
HWND msgbox_text(HWND dlg) {
  // Null means "not a message box", and find_msgbox_proc uses the result as exactly that test. One
  // child that is nested deeper, or is neither a button nor a static, rules the window out, which
  // keeps ordinary dialogs from matching.
  if (class_of(dlg) != L"#32770") return nullptr;
  HWND text = nullptr;
  int buttons = 0;
  for (HWND h : descendants(dlg)) {
    if (GetParent(h) != dlg) return nullptr;
    if (is_class(h, L"Button")) {
      ++buttons;
      continue;
    }
    if (!is_class(h, L"Static")) return nullptr;
    int id = GetDlgCtrlID(h);
    // An icon is a static too but carries no message, so it is skipped before the ids are
    // compared.
    if ((GetWindowLongPtrW(h, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) continue;
    // Other statics do not disqualify the window, but only these two ids count as the message.
    // Should several match, the last one is returned.
    if (id == 0xFFFF || id == 100) text = h;
  }
  return buttons > 0 ? text : nullptr;
}

// What find_msgbox_proc is looking for and where it leaves the result; found stays null when no
// window fits.
struct FindBox {
  const std::wstring* title;  // empty: any caption
  HWND found;
};

BOOL CALLBACK find_msgbox_proc(HWND h, LPARAM lp) {
  FindBox* f = reinterpret_cast<FindBox*>(lp);
  // The visibility test comes first because it is cheap, while msgbox_text walks over all children
  // of the window. The caption is compared last and follows the same "~part" rule as window
  // titles.
  if (IsWindowVisible(h) && msgbox_text(h) && (f->title->empty() || title_matches(h, *f->title))) {
    f->found = h;
    // FALSE stops the enumeration, so the first match in the order of EnumWindows is kept.
    return FALSE;
  }
  return TRUE;
}

// The message box (of this caption, when --title is given).
HWND wait_msgbox(DWORD timeout_ms, const std::wstring& title) {
  DWORD start = GetTickCount();
  for (;;) {
    FindBox f{&title, nullptr};
    EnumWindows(find_msgbox_proc, (LPARAM)&f);
    if (f.found) return f.found;
    if (GetTickCount() - start >= slowed(timeout_ms)) return nullptr;
    Sleep(100);
  }
}

// Polls because the click that should change the state was posted and is handled at some later
// moment. want is one of the BST_ values.
void wait_check(HWND ctl, LRESULT want) {
  DWORD start = GetTickCount();
  while (send(ctl, BM_GETCHECK, 0, 0) != want) {
    if (GetTickCount() - start > slowed(3000)) die(L"the check state did not change");
    Sleep(50);
  }
}

// The notification a user's choice would send to the control's parent.
void notify_parent(HWND ctl, WORD code) {
  // WM_COMMAND carries the control id in the low word, the notification code in the high word and
  // the control's handle in lParam. Selecting by message does not make the control send this
  // itself, so without it the program would not learn of the new choice.
  send_lenient(GetParent(ctl), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(ctl), code), (LPARAM)ctl, nullptr);
}

std::wstring regtype_name(DWORD t) {
  switch (t) {
    case REG_SZ: return L"REG_SZ";
    case REG_EXPAND_SZ: return L"REG_EXPAND_SZ";
    case REG_DWORD: return L"REG_DWORD";
    case REG_BINARY: return L"REG_BINARY";
    case REG_MULTI_SZ: return L"REG_MULTI_SZ";
    case REG_QWORD: return L"REG_QWORD";
    case REG_NONE: return L"REG_NONE";
  }
  // A type without a name here is shown by its number, for example REG_5.
  return L"REG_" + std::to_wstring(t);
}

// Splits "HKLM\Software\X" into the root handle and "Software\X". With no backslash the whole text
// is the root and *sub is empty. Root names are accepted short or long, in any case. The returned
// handles are predefined ones that need no closing.
HKEY split_key(const std::wstring& path, std::wstring* sub) {
  size_t slash = path.find(L'\\');
  std::wstring root = path.substr(0, slash);
  *sub = slash == std::wstring::npos ? L"" : path.substr(slash + 1);
  struct { const wchar_t* a; const wchar_t* b; HKEY k; } roots[] = {
      {L"HKLM", L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
      {L"HKCU", L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {L"HKCR", L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
      {L"HKU", L"HKEY_USERS", HKEY_USERS},
  };
  for (auto& r : roots)
    if (_wcsicmp(root.c_str(), r.a) == 0 || _wcsicmp(root.c_str(), r.b) == 0) return r.k;
  die(L"unknown registry root: " + root, 2);
}

int act_regget(const std::wstring& key, const std::wstring& value) {
  std::wstring sub;
  HKEY root = split_key(key, &sub);
  HKEY k;
  if (RegOpenKeyExW(root, sub.c_str(), 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) die(L"no key " + key);
  DWORD type = 0, size = 0;
  // An empty value name stands for the key's default value, which the registry functions take as a
  // null name.
  const wchar_t* name = value.empty() ? nullptr : value.c_str();
  // This first call asks only for type and size, which sets the buffer for the second one. It is
  // also where a missing value is noticed.
  if (RegQueryValueExW(k, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    die(L"no value \"" + value + L"\" in " + key);
  // The four extra bytes are zero and keep data() usable even when the value is empty.
  std::vector<BYTE> data(size + 4);
  RegQueryValueExW(k, name, nullptr, &type, data.data(), &size);
  RegCloseKey(k);
  std::string text;
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    // Stored strings may or may not include their terminator, so the full size is taken and
    // trailing NULs are removed afterwards; both kinds print alike.
    std::wstring s((const wchar_t*)data.data(), size / sizeof(wchar_t));
    while (!s.empty() && s.back() == 0) s.pop_back();
    text = utf8(oneline(s));
  } else if (type == REG_MULTI_SZ) {
    std::wstring s((const wchar_t*)data.data(), size / sizeof(wchar_t));
    while (!s.empty() && s.back() == 0) s.pop_back();
    // Only the separators are left now that the trailing NULs are gone: the strings a and b come
    // out as "a|b".
    for (wchar_t& c : s)
      if (c == 0) c = L'|';
    text = utf8(oneline(s));
  } else if (type == REG_DWORD && size == 4) {
    char buf[16];
    snprintf(buf, sizeof buf, "0x%lx", (unsigned long)*(DWORD*)data.data());
    text = buf;
  } else {
    // Everything else, including a REG_DWORD whose size is not 4, is shown as its raw bytes in the
    // order they are stored. A REG_QWORD therefore starts with its lowest byte.
    text = HexBytes(std::string((const char*)data.data(), size));
  }
  out(utf8(regtype_name(type)) + "\t" + text + "\n");
  return 0;
}

int act_regset(const std::wstring& key, const std::wstring& value, const std::wstring& type,
               const std::wstring& data) {
  std::wstring sub;
  HKEY root = split_key(key, &sub);
  HKEY k;
  // Creates the key when it is missing and opens it otherwise, so a test need not prepare the
  // path.
  if (RegCreateKeyExW(root, sub.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) != ERROR_SUCCESS)
    die(L"cannot create key " + key);
  const wchar_t* name = value.empty() ? nullptr : value.c_str();
  LONG rc;
  if (type == L"REG_SZ" || type == L"REG_EXPAND_SZ") {
    // The size is in bytes and includes the terminator, as string values are expected to be
    // stored: "ab" is written as 6 bytes.
    rc = RegSetValueExW(k, name, 0, type == L"REG_SZ" ? REG_SZ : REG_EXPAND_SZ, (const BYTE*)data.c_str(),
                        (DWORD)((data.size() + 1) * sizeof(wchar_t)));
  } else if (type == L"REG_DWORD") {
    // Base 0 again, so "16" and "0x10" store the same number.
    DWORD v = (DWORD)wcstoul(data.c_str(), nullptr, 0);
    rc = RegSetValueExW(k, name, 0, REG_DWORD, (const BYTE*)&v, 4);
  } else if (type == L"REG_BINARY") {
    std::vector<BYTE> bytes;
    // Two digits make one byte, "0a1F" giving 0A 1F; an odd count would leave the last byte
    // ambiguous and is refused before anything is written.
    if (data.size() % 2) die(L"odd number of hex digits", 2);
    for (size_t i = 0; i < data.size(); i += 2)
      bytes.push_back((BYTE)wcstoul(data.substr(i, 2).c_str(), nullptr, 16));
    rc = RegSetValueExW(k, name, 0, REG_BINARY, bytes.data(), (DWORD)bytes.size());
  } else {
    die(L"unsupported type " + type, 2);
  }
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS) die(L"cannot set value");
  return 0;
}

// A null value pointer means the key itself, deleted with all its subkeys. A pointer to an empty
// string means only the key's default value, so the two cases must not be merged.
int act_regdel(const std::wstring& key, const std::wstring* value) {
  std::wstring sub;
  HKEY root = split_key(key, &sub);
  if (!value) {
    if (SHDeleteKeyW(root, sub.c_str()) != ERROR_SUCCESS) die(L"cannot delete " + key);
    return 0;
  }
  HKEY k;
  if (RegOpenKeyExW(root, sub.c_str(), 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) die(L"no key " + key);
  LONG rc = RegDeleteValueW(k, value->empty() ? nullptr : value->c_str());
  // The key is closed before the result is judged, so both outcomes pass through the same cleanup.
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS) die(L"no value " + *value);
  return 0;
}

// Prints one line per top-level window, hidden ones included: handle, class, "v" or "-", process
// id, title. The handle can be used in later runs as "hwnd:0x...", which also reaches windows that
// share a title or are hidden.
BOOL CALLBACK print_top_proc(HWND h, LPARAM) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  out(hexhandle(h) + "\t" + utf8(class_of(h)) + "\t" + (IsWindowVisible(h) ? "v" : "-") + "\t" +
      std::to_string(pid) + "\t" + utf8(oneline(title_of(h))) + "\n");
  return TRUE;
}

// Printed when no action is given, for a wrong number of arguments and for an unknown action. The
// counts promised here are enforced by the need_args calls in run, so the two change together.
const char kUsage[] =
    "usage: driver.exe ACTION ARGS...\n"
    "  wait-window TITLE [TIMEOUT_MS]      wait-gone TITLE [TIMEOUT_MS]\n"
    "  exists TITLE                        windows\n"
    "  list TITLE [--page N]               close TITLE\n"
    "  click TITLE CONTROL [--page N] [--mouse]\n"
    "  settext TITLE CONTROL TEXT [--page N]\n"
    "  gettext TITLE CONTROL [--page N] [--hex]\n"
    "  select TITLE CONTROL INDEX|text:ITEM [--page N]\n"
    "  check TITLE CONTROL 0|1 [--page N]\n"
    "  tab TITLE INDEX                     tabs TITLE\n"
    "  focus TITLE CONTROL [--page N]\n"
    "  msgbox [TIMEOUT_MS] [--title T]     msgbox-press BUTTON [TIMEOUT_MS] [--title T]\n"
    "  key [--window TITLE] KEY...         keydown KEY / keyup KEY\n"
    "  screen\n"
    "  regget KEY [VALUE]                  regset KEY VALUE TYPE DATA\n"
    "  regdel KEY [VALUE]\n"
    "TITLE: exact title, ~SUBSTRING or hwnd:0xHEX. CONTROL: decimal id or text:Caption.\n";

// Both limits are inclusive and count only what is left after the options were taken out; the
// action itself is not counted.
void need_args(const Args& a, size_t lo, size_t hi) {
  if (a.pos.size() < lo || a.pos.size() > hi) die(L"wrong number of arguments\n" + wide(kUsage, CP_UTF8), 2);
}

// Each branch checks its argument count, acts, and returns the exit code; failures leave through
// die from any depth. Actions on a window go through need_top, scope_of and need_control in that
// order, so each of them gives the window and the control time to appear.
int run(const std::wstring& action, Args& a) {
  const DWORD kDefaultWait = 10000;
  if (action == L"wait-window") {
    need_args(a, 1, 2);
    // The value is taken as given and wait_top stretches it, so under a slowdown the real wait is
    // longer than the number in the error message.
    DWORD t = a.pos.size() > 1 ? (DWORD)to_long(a.pos[1], L"timeout") : kDefaultWait;
    HWND h = wait_top(a.pos[0], t);
    if (!h) die(L"no visible window titled \"" + a.pos[0] + L"\" after " + std::to_wstring(t) + L" ms");
    out(hexhandle(h) + "\n");
    return 0;
  }
  if (action == L"wait-gone") {
    need_args(a, 1, 2);
    DWORD t = a.pos.size() > 1 ? (DWORD)to_long(a.pos[1], L"timeout") : kDefaultWait;
    DWORD start = GetTickCount();
    // find_top sees only visible windows when given a title, so a window that was hidden or
    // renamed counts as gone. With "hwnd:" the wait lasts until the window is destroyed.
    while (find_top(a.pos[0])) {
      if (GetTickCount() - start >= slowed(t))
        die(L"window \"" + a.pos[0] + L"\" still there after " + std::to_wstring(t) + L" ms");
      Sleep(100);
    }
    return 0;
  }
  if (action == L"exists") {
    need_args(a, 1, 1);
    HWND h = find_top(a.pos[0]);
    // The plain answer "no": exit code 1 at once, with no waiting and nothing on stderr.
    if (!h) return 1;
    out(hexhandle(h) + "\n");
    return 0;
  }
  if (action == L"windows") {
    need_args(a, 0, 0);
    EnumWindows(print_top_proc, 0);
    return 0;
  }
  if (action == L"screen") {
    need_args(a, 0, 0);
    HDC dc = GetDC(nullptr);
    int bpp = GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(nullptr, dc);
    // Width, height and colour depth in one word, for example 1024x768x16.
    out(std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" + std::to_string(GetSystemMetrics(SM_CYSCREEN)) +
        "x" + std::to_string(bpp) + "\n");
    return 0;
  }
  if (action == L"list") {
    need_args(a, 1, 1);
    return act_list(need_top(a.pos[0]), a.page);
  }
  if (action == L"tabs") {
    need_args(a, 1, 1);
    return act_tabs(need_top(a.pos[0]));
  }
  if (action == L"close") {
    need_args(a, 1, 1);
    // Posted, so the driver returns at once even if the program first asks a question. Whether the
    // window really closed is for wait-gone to tell.
    PostMessageW(need_top(a.pos[0]), WM_CLOSE, 0, 0);
    return 0;
  }
  if (action == L"click") {
    need_args(a, 2, 2);
    HWND top = need_top(a.pos[0]);
    HWND ctl = need_control(scope_of(top, a.page), a.pos[1]);
    // The click below is posted and brings no answer, so a disabled control has to be noticed here
    // or the action would report success for nothing.
    if (!IsWindowEnabled(ctl)) die(L"control " + a.pos[1] + L" is disabled");
    if (a.mouse) {
      bring_to_front(top);
      mouse_click(ctl);
    } else {
      // Posted: a modal sheet's OK may not close when the click is sent.
      PostMessageW(ctl, BM_CLICK, 0, 0);
    }
    return 0;
  }
  if (action == L"settext") {
    need_args(a, 3, 3);
    HWND ctl = need_control(scope_of(need_top(a.pos[0]), a.page), a.pos[1]);
    LRESULT ok = TRUE;
    send_lenient(ctl, WM_SETTEXT, 0, (LPARAM)a.pos[2].c_str(), &ok);
    if (!ok) die(L"the control refused the text");
    return 0;
  }
  if (action == L"gettext") {
    need_args(a, 2, 2);
    HWND ctl = need_control(scope_of(need_top(a.pos[0]), a.page), a.pos[1]);
    // The text is printed without escaping, so a multi-line control gives several lines of output;
    // the hex form stays on one line.
    out(a.hex ? HexBytes(cp1250(text_of(ctl))) + "\n" : utf8(text_of(ctl)) + "\n");
    return 0;
  }
  if (action == L"select") {
    need_args(a, 3, 3);
    HWND ctl = need_control(scope_of(need_top(a.pos[0]), a.page), a.pos[1]);
    bool combo = is_combo(ctl);
    if (!combo && !is_listbox(ctl)) die(L"control " + a.pos[1] + L" is neither a combo box nor a list box");
    int sel = -1;
    std::vector<std::wstring> items = items_of(ctl, &sel);
    long index;
    // The item must match exactly, and of equal items the first is taken. The index form is
    // checked against the number of items before any message is sent.
    if (a.pos[2].compare(0, 5, L"text:") == 0) {
      index = -1;
      for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == a.pos[2].substr(5)) {
          index = (long)i;
          break;
        }
      if (index < 0) die(L"no item \"" + a.pos[2].substr(5) + L"\"");
    } else {
      index = to_long(a.pos[2], L"index");
      if (index < 0 || index >= (long)items.size())
        die(L"index " + a.pos[2] + L" out of range (" + std::to_wstring(items.size()) + L" items)");
    }
    if (combo) {
      // On success the message returns the index it set, so any other answer means the selection
      // was not made.
      if (send(ctl, CB_SETCURSEL, index, 0) != index) die(L"CB_SETCURSEL refused");
      notify_parent(ctl, CBN_SELCHANGE);
    } else {
      LONG_PTR style = GetWindowLongPtrW(ctl, GWL_STYLE);
      // LB_SETCURSEL works only on single-selection lists. Here all items are cleared first, with
      // -1 as the index, then the wanted one is selected and the caret moved to it, so it ends up
      // as the only selection.
      if (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
        send(ctl, LB_SETSEL, FALSE, -1);
        send(ctl, LB_SETSEL, TRUE, index);
        send(ctl, LB_SETCARETINDEX, index, FALSE);
      } else if (send(ctl, LB_SETCURSEL, index, 0) != index) {
        die(L"LB_SETCURSEL refused");
      }
      // A list box without this style does not tell its parent about selections, so none is
      // imitated for it.
      if (style & LBS_NOTIFY) notify_parent(ctl, LBN_SELCHANGE);
    }
    return 0;
  }
  if (action == L"check") {
    need_args(a, 3, 3);
    HWND ctl = need_control(scope_of(need_top(a.pos[0]), a.page), a.pos[1]);
    if (!is_checkable(ctl)) die(L"control " + a.pos[1] + L" is not a check box or radio button");
    long want = to_long(a.pos[2], L"state");
    LRESULT now = send(ctl, BM_GETCHECK, 0, 0);
    // Returns without a click when the state is already right, because a click on a check box
    // would turn it over.
    if ((now == BST_CHECKED) == (want != 0)) return 0;
    LONG_PTR t = GetWindowLongPtrW(ctl, GWL_STYLE) & BS_TYPEMASK;
    if (!want && (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON))
      die(L"a radio button is cleared by checking another one");
    if (!IsWindowEnabled(ctl)) die(L"control " + a.pos[1] + L" is disabled");
    PostMessageW(ctl, BM_CLICK, 0, 0);
    // A 3-state box goes checked -> indeterminate -> clear.
    if (!want && (t == BS_3STATE || t == BS_AUTO3STATE)) {
      // The second click goes out only after the first has shown its effect, so each posted click
      // is matched to one change of state.
      wait_check(ctl, BST_INDETERMINATE);
      PostMessageW(ctl, BM_CLICK, 0, 0);
    }
    wait_check(ctl, want ? BST_CHECKED : BST_UNCHECKED);
    return 0;
  }
  if (action == L"tab") {
    need_args(a, 2, 2);
    HWND top = need_top(a.pos[0]);
    if (!is_sheet(top)) die(L"\"" + a.pos[0] + L"\" is not a property sheet");
    long index = to_long(a.pos[1], L"page index");
    // The current page may refuse to be left, and show why in a message box.
    if (!send_lenient(top, PSM_SETCURSEL, (WPARAM)index, 0, nullptr))
      die(L"page " + a.pos[1] + L" was not selected: the sheet is busy (a message box?)");
    // Checks the outcome instead of trusting the request: the sheet is asked which page it shows
    // now, and that page's index must be the one wanted.
    HWND page = (HWND)send(top, PSM_GETCURRENTPAGEHWND, 0, 0);
    if (!page || send(top, PSM_HWNDTOINDEX, (WPARAM)page, 0) != index)
      die(L"page " + a.pos[1] + L" was not selected (refused by the current page, or no such page)");
    out(hexhandle(page) + "\n");
    return 0;
  }
  if (action == L"focus") {
    need_args(a, 2, 2);
    HWND top = need_top(a.pos[0]);
    HWND ctl = need_control(scope_of(top, a.page), a.pos[1]);
    bring_to_front(top);
    HWND parent = GetParent(ctl);
    DWORD thread = GetWindowThreadProcessId(ctl, nullptr);
    // A dialog is asked to move the focus itself; TRUE says that wParam is a control handle. The
    // dialog manager then also keeps its default button in step, which a bare SetFocus would not
    // do.
    if (class_of(parent) == L"#32770") {
      send_lenient(parent, WM_NEXTDLGCTL, (WPARAM)ctl, TRUE, nullptr);
    } else {
      // SetFocus works only on windows attached to the caller's own input queue, so the two
      // threads share one for just this call and are separated right after it.
      AttachThreadInput(GetCurrentThreadId(), thread, TRUE);
      SetFocus(ctl);
      AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
    }
    GUITHREADINFO gi = {};
    // The size must be filled in before the call, or GetGUIThreadInfo refuses the structure.
    gi.cbSize = sizeof gi;
    DWORD start = GetTickCount();
    // Asks the thread that owns the control, as GetFocus would only see the driver's own queue.
    // Polling is needed because the change may take effect a little later.
    while (!(GetGUIThreadInfo(thread, &gi) && gi.hwndFocus == ctl)) {
      if (GetTickCount() - start > slowed(2000)) die(L"the control did not take the focus");
      Sleep(50);
    }
    return 0;
  }
  if (action == L"msgbox") {
    need_args(a, 0, 1);
    DWORD t = a.pos.size() ? (DWORD)to_long(a.pos[0], L"timeout") : kDefaultWait;
    HWND box = wait_msgbox(t, a.window);
    if (!box) die(L"no message box after " + std::to_wstring(t) + L" ms");
    HWND text = msgbox_text(box);
    // Two lines: caption and message separated by a tab, then the message's code page 1250 bytes
    // as hex.
    out(utf8(oneline(title_of(box))) + "\t" + utf8(oneline(text_of(text))) + "\n" +
        HexBytes(cp1250(text_of(text))) + "\n");
    return 0;
  }
  if (action == L"msgbox-press") {
    need_args(a, 1, 2);
    DWORD t = a.pos.size() > 1 ? (DWORD)to_long(a.pos[1], L"timeout") : kDefaultWait;
    HWND box = wait_msgbox(t, a.window);
    if (!box) die(L"no message box after " + std::to_wstring(t) + L" ms");
    HWND btn = find_control_once(box, a.pos[0]);
    if (!btn || !is_class(btn, L"Button")) die(L"the message box has no button " + a.pos[0]);
    // Posted, because the press may lead the program straight into another modal box, and a sent
    // click would wait for that one too. The loop below then confirms that this box is destroyed
    // or hidden.
    PostMessageW(btn, BM_CLICK, 0, 0);
    DWORD start = GetTickCount();
    while (IsWindow(box) && IsWindowVisible(box)) {
      if (GetTickCount() - start > slowed(5000)) die(L"the message box did not close");
      Sleep(50);
    }
    return 0;
  }
  if (action == L"key" || action == L"keydown" || action == L"keyup") {
    if (a.pos.empty()) die(L"no key given", 2);
    // Without --window the keys go to whatever window has the focus at the moment.
    if (!a.window.empty()) bring_to_front(need_top(a.window));
    for (const std::wstring& chord_text : a.pos) {
      std::vector<KeyName> chord = parse_chord(chord_text);
      // key does both halves, keydown only this one and keyup only the next. Keys pressed by
      // keydown stay down after the driver exits, until another run releases them.
      if (action != L"keyup")
        for (const KeyName& k : chord) {
          send_key(k, false);
          Sleep(30);
        }
      // Released in reverse, so that "ctrl+s" runs as ctrl down, s down, s up, ctrl up, and the
      // modifier is held for the whole of the key it belongs to.
      if (action != L"keydown")
        for (auto it = chord.rbegin(); it != chord.rend(); ++it) {
          send_key(*it, true);
          Sleep(30);
        }
    }
    // Let a polling reader (a DirectInput buffer read on a timer) see them.
    Sleep(100);
    return 0;
  }
  if (action == L"regget") {
    need_args(a, 1, 2);
    // A missing VALUE and an empty one mean the same here, the key's default value.
    return act_regget(a.pos[0], a.pos.size() > 1 ? a.pos[1] : L"");
  }
  if (action == L"regset") {
    need_args(a, 4, 4);
    return act_regset(a.pos[0], a.pos[1], a.pos[2], a.pos[3]);
  }
  if (action == L"regdel") {
    need_args(a, 1, 2);
    // Here the difference counts: no VALUE gives null and deletes the whole key, while an explicit
    // empty VALUE deletes only the default value.
    return act_regdel(a.pos[0], a.pos.size() > 1 ? &a.pos[1] : nullptr);
  }
  die(L"unknown action " + action + L"\n" + wide(kUsage, CP_UTF8), 2);
}

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  // With no action at all the usage goes to stderr and the exit code is 2, as for other bad usage.
  if (!argv || argc < 2) {
    put(GetStdHandle(STD_ERROR_HANDLE), kUsage);
    return 2;
  }
  Args a;
  // Starts behind the program name and the action. Options may stand anywhere among the arguments;
  // whatever is not recognized keeps its order in pos.
  for (int i = 2; i < argc; ++i) {
    std::wstring s = argv[i];
    // An option that needs a value is taken only if one follows. As the last word it falls through
    // to the positional arguments, where the action's own argument check sees it.
    if (s == L"--page" && i + 1 < argc) {
      a.page = (int)to_long(argv[++i], L"--page");
    } else if ((s == L"--window" || s == L"--title") && i + 1 < argc) {
      // --window and --title share one field, as no action uses both: the key actions read it as a
      // window to bring forward, the message box actions as a caption.
      a.window = argv[++i];
    } else if (s == L"--mouse") {
      a.mouse = true;
    } else if (s == L"--hex") {
      a.hex = true;
    } else {
      a.pos.push_back(s);
    }
  }
  return run(argv[1], a);
}
