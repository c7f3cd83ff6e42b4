// testwin.exe: a small window for the harness's own end-to-end test. It has
// one control of each kind the driver handles, and labels that show what it
// received, so the test can check that the driver's actions arrive as a
// user's would.
//
//   testwin.exe          the window "Okno próbne — zażółć"
//   testwin.exe sheet    a modal property sheet "Arkusz próbny" of two pages
//
// Exit code of the window: 100 if the message box was answered "Tak", plus
// 10 × the combo box selection, plus 1 if the check box is checked.
// Exit code of the sheet: 1 + the text of page 2's edit as a number after OK,
// 0 after Cancel.
//
// Everything reaches Windows as UTF-16 (the …W functions), so its Polish
// texts read right on a Windows of any code page.
#define DIRECTINPUT_VERSION 0x0500
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include <dinput.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "testwin.h"

namespace {

const wchar_t kTitle[] = L"Okno próbne — zażółć";

HWND g_main;
HWND g_di_label;  // the window whose ID_DINPUT_P label counts DirectInput's P
int g_keys_p, g_keys_p_scan, g_di_p, g_changes, g_answer_yes;
LPDIRECTINPUTW g_di;
LPDIRECTINPUTDEVICEW g_kbd;

// FMT takes %ls for a text: the same in both of MinGW's printf families.
void set_label_of(HWND w, int id, const wchar_t* fmt, ...) {
  wchar_t buf[256];
  va_list ap;
  va_start(ap, fmt);
  _vsnwprintf(buf, 255, fmt, ap);
  va_end(ap);
  buf[255] = L'\0';
  SetDlgItemTextW(w, id, buf);
}
#define set_label(...) set_label_of(g_main, __VA_ARGS__)

HWND add(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id) {
  HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, g_main,
                           (HMENU)(INT_PTR)id, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(c, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), TRUE);
  return c;
}

// A foreground, non-exclusive, buffered keyboard: the way a game's
// configuration page reads a key to bind. `top` is the top-level window,
// `timer` the window polling it.
void dinput_start(HWND top, HWND timer) {
  if (FAILED(DirectInputCreateW(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, &g_di, nullptr))) return;
  if (FAILED(g_di->CreateDevice(GUID_SysKeyboard, &g_kbd, nullptr))) return;
  g_kbd->SetDataFormat(&c_dfDIKeyboard);
  g_kbd->SetCooperativeLevel(top, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE);
  DIPROPDWORD prop = {};
  prop.diph.dwSize = sizeof prop;
  prop.diph.dwHeaderSize = sizeof prop.diph;
  prop.diph.dwHow = DIPH_DEVICE;
  prop.dwData = 32;
  g_kbd->SetProperty(DIPROP_BUFFERSIZE, &prop.diph);
  g_kbd->Acquire();
  SetTimer(timer, 1, 30, nullptr);
}

void dinput_stop() {
  if (g_kbd) {
    g_kbd->Unacquire();
    g_kbd->Release();
    g_kbd = nullptr;
  }
  if (g_di) g_di->Release();
  g_di = nullptr;
}

void dinput_poll() {
  if (!g_kbd) return;
  DIDEVICEOBJECTDATA data[32];
  DWORD n = 32;
  HRESULT hr = g_kbd->GetDeviceData(sizeof data[0], data, &n, 0);
  if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) {
    g_kbd->Acquire();
    return;
  }
  if (FAILED(hr)) return;
  for (DWORD i = 0; i < n; ++i)
    if (data[i].dwOfs == DIK_P && (data[i].dwData & 0x80)) ++g_di_p;
  if (n) set_label_of(g_di_label, ID_DINPUT_P, L"DirectInput P: %d", g_di_p);
}

BOOL CALLBACK count_sound_device(LPGUID, LPCWSTR, LPCWSTR, LPVOID count) {
  ++*static_cast<int*>(count);
  return TRUE;
}

int exit_code() {
  int sel = (int)SendDlgItemMessageW(g_main, ID_COMBO, CB_GETCURSEL, 0, 0);
  int checked = IsDlgButtonChecked(g_main, ID_CHECK) == BST_CHECKED;
  return (g_answer_yes ? 100 : 0) + 10 * (sel < 0 ? 0 : sel) + checked;
}

LRESULT CALLBACK wnd_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      int id = LOWORD(wp), code = HIWORD(wp);
      wchar_t buf[128];
      if (id == ID_COMBO && code == CBN_SELCHANGE) {
        GetDlgItemTextW(h, ID_COMBO, buf, 128);
        set_label(ID_COMBO_SEEN, L"Wybór: %ls", buf);
      } else if (id == ID_LIST && code == LBN_SELCHANGE) {
        int sel = (int)SendDlgItemMessageW(h, ID_LIST, LB_GETCURSEL, 0, 0);
        SendDlgItemMessageW(h, ID_LIST, LB_GETTEXT, sel, (LPARAM)buf);
        set_label(ID_LIST_SEEN, L"Lista: %ls", buf);
      } else if (id == ID_EDIT && code == EN_CHANGE) {
        set_label(ID_CHANGES, L"Zmiany: %d", ++g_changes);
      } else if (id == ID_EDIT && code == EN_SETFOCUS) {
        set_label(ID_FOCUS_SEEN, L"Fokus: edycja");
      } else if (id == ID_MSGBOX && code == BN_CLICKED) {
        int r = MessageBoxW(h, L"Zażółć gęślą jaźń.\nCzy kontynuować?", L"Komunikat próbny",
                            MB_YESNO | MB_ICONQUESTION);
        g_answer_yes = r == IDYES;
        set_label(ID_ANSWER, L"Odpowiedź: %ls", r == IDYES ? L"Tak" : r == IDNO ? L"Nie" : L"?");
      }
      return 0;
    }
    case WM_TIMER:
      dinput_poll();
      return 0;
    case WM_ACTIVATE:
      if (g_kbd && LOWORD(wp) != WA_INACTIVE) g_kbd->Acquire();
      break;
    case WM_CLOSE:
      DestroyWindow(h);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(exit_code());
      return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

int run_window(HINSTANCE inst) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = wnd_proc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"VlmTestWin";
  RegisterClassW(&wc);
  g_main = CreateWindowExW(0, L"VlmTestWin", kTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                           60, 60, 460, 340, nullptr, nullptr, inst, nullptr);
  add(L"STATIC", L"Imię i nazwisko:", 0, 12, 14, 110, 20, ID_EDIT_LABEL);
  add(L"EDIT", L"Łukasz", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 130, 12, 200, 22, ID_EDIT);
  add(L"BUTTON", L"&Dźwięk włączony", BS_AUTOCHECKBOX | WS_TABSTOP, 12, 44, 200, 20, ID_CHECK);
  HWND combo = add(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 12, 74, 150, 120, ID_COMBO);
  for (const wchar_t* s : {L"Niska", L"Średnia", L"Wysoka"}) SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)s);
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  HWND list = add(L"LISTBOX", L"", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 180, 74, 150, 60, ID_LIST);
  for (const wchar_t* s : {L"Pierwszy", L"Drugi", L"Żółty"}) SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)s);
  add(L"BUTTON", L"Pokaż &komunikat", BS_PUSHBUTTON | WS_TABSTOP, 12, 144, 150, 26, ID_MSGBOX);
  add(L"STATIC", L"Klawisz P: 0", 0, 12, 184, 200, 20, ID_KEYS_P);
  add(L"STATIC", L"DirectInput P: 0", 0, 220, 184, 200, 20, ID_DINPUT_P);
  add(L"STATIC", L"Wybór: -", 0, 12, 206, 200, 20, ID_COMBO_SEEN);
  add(L"STATIC", L"Lista: -", 0, 220, 206, 200, 20, ID_LIST_SEEN);
  add(L"STATIC", L"Zmiany: 0", 0, 12, 228, 200, 20, ID_CHANGES);
  add(L"STATIC", L"Fokus: -", 0, 220, 228, 200, 20, ID_FOCUS_SEEN);
  add(L"STATIC", L"Odpowiedź: -", 0, 12, 250, 200, 20, ID_ANSWER);
  // The environment gives DirectSound a (silent) device to list.
  int sound_devices = 0;
  DirectSoundEnumerateW(count_sound_device, &sound_devices);
  add(L"STATIC", L"", 0, 12, 272, 200, 20, ID_SOUND);
  set_label(ID_SOUND, L"DirectSound: %d", sound_devices);
  add(L"BUTTON", L"Ukryty", BS_PUSHBUTTON, 220, 250, 80, 22, ID_HIDDEN);
  ShowWindow(GetDlgItem(g_main, ID_HIDDEN), SW_HIDE);
  EnableWindow(add(L"BUTTON", L"Wyłączony", BS_PUSHBUTTON, 310, 250, 100, 22, ID_DISABLED), FALSE);
  ShowWindow(g_main, SW_SHOW);
  UpdateWindow(g_main);
  g_di_label = g_main;
  dinput_start(g_main, g_main);

  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    // Every key press of the thread counts, whichever control has the focus.
    if (m.message == WM_KEYDOWN && m.wParam == 'P') {
      g_keys_p_scan = (int)((m.lParam >> 16) & 0xff);
      set_label(ID_KEYS_P, L"Klawisz P: %d (skan 0x%02x)", ++g_keys_p, g_keys_p_scan);
    }
    if (!IsDialogMessageW(g_main, &m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  dinput_stop();
  return (int)m.wParam;
}

int g_sheet_result;

// Page 1 reads the keyboard through DirectInput, cooperating with the sheet.
INT_PTR CALLBACK page_proc(HWND h, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrW(h, DWLP_USER, ((PROPSHEETPAGEW*)lp)->lParam);
    if (((PROPSHEETPAGEW*)lp)->lParam == 0) {
      g_di_label = h;
      dinput_start(GetParent(h), h);
    }
    return TRUE;
  }
  if (msg == WM_TIMER) {
    dinput_poll();
    return TRUE;
  }
  if (msg == WM_NOTIFY && ((NMHDR*)lp)->code == PSN_APPLY && GetWindowLongPtrW(h, DWLP_USER) == 1) {
    wchar_t buf[32];
    GetDlgItemTextW(h, ID_PAGE_EDIT, buf, 32);
    g_sheet_result = 1 + _wtoi(buf);
    SetWindowLongPtrW(h, DWLP_MSGRESULT, PSNRET_NOERROR);
    return TRUE;
  }
  return FALSE;
}

int run_sheet(HINSTANCE inst) {
  PROPSHEETPAGEW pages[2] = {};
  for (int i = 0; i < 2; ++i) {
    pages[i].dwSize = sizeof pages[i];
    pages[i].hInstance = inst;
    pages[i].pszTemplate = MAKEINTRESOURCEW(i == 0 ? IDD_PAGE1 : IDD_PAGE2);
    pages[i].pfnDlgProc = page_proc;
    pages[i].lParam = i;
  }
  PROPSHEETHEADERW sh = {};
  sh.dwSize = sizeof sh;
  sh.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  sh.hInstance = inst;
  sh.pszCaption = L"Arkusz próbny";
  sh.nPages = 2;
  sh.ppsp = pages;
  INT_PTR r = PropertySheetW(&sh);
  dinput_stop();
  return r > 0 ? g_sheet_result : 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, LPWSTR cmd, int) {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  if (cmd && wcsstr(cmd, L"sheet")) return run_sheet(inst);
  return run_window(inst);
}
