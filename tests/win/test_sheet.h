// Pieces of the page tests' property sheets: a modeless sheet around the
// page under test, a blank second page, and the message pump between steps.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include "config/shell/wide_text.h"

// Dispatches every message waiting for this thread.
inline void DispatchPendingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// A page titled "Other" that does nothing, on the dialog template
// `templateId` of the test program's resources: a second tab to switch to.
inline HPROPSHEETPAGE CreateBlankPage(HINSTANCE instance, int templateId) {
  struct Blank {
    static INT_PTR CALLBACK Proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
  };
  PROPSHEETPAGEW page = {};
  page.dwSize = PROPSHEETPAGEW_V1_SIZE;
  page.dwFlags = PSP_USETITLE;
  page.hInstance = instance;
  page.pszTemplate = MAKEINTRESOURCEW(templateId);
  page.pfnDlgProc = Blank::Proc;
  page.pszTitle = L"Other";
  return CreatePropertySheetPageW(&page);
}

// A modeless sheet without an Apply button holding `pages` in that order;
// the caption is UTF-8.
inline HWND OpenModelessSheet(HINSTANCE instance, const char* caption, HPROPSHEETPAGE* pages,
                              UINT count) {
  std::wstring wideCaption = Widen(caption);
  PROPSHEETHEADERW header = {};
  header.dwSize = PROPSHEETHEADERW_V1_SIZE;
  header.dwFlags = PSH_MODELESS | PSH_NOAPPLYNOW;
  header.hwndParent = nullptr;
  header.hInstance = instance;
  header.pszCaption = wideCaption.c_str();
  header.nPages = count;
  header.phpage = pages;
  HWND sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
  return sheet == reinterpret_cast<HWND>(-1) ? nullptr : sheet;
}

// A control's text as UTF-8, read as UTF-16.
inline std::string DialogText(HWND dialog, int id) {
  wchar_t text[512] = L"";
  GetDlgItemTextW(dialog, id, text, 512);
  return Narrow(text);
}

// An item of a combo box as UTF-8.
inline std::string ComboItem(HWND dialog, int id, int index) {
  wchar_t text[512] = L"";
  SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
  return Narrow(text);
}
