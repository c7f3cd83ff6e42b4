// Pieces of the page tests' property sheets: a modeless sheet around the
// page under test, a blank second page, and the message pump between steps.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

// Dispatches every message waiting for this thread.
inline void DispatchPendingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// A page titled "Other" that does nothing, on the dialog template
// `templateId` of the test program's resources: a second tab to switch to.
inline HPROPSHEETPAGE CreateBlankPage(HINSTANCE instance, int templateId) {
  struct Blank {
    static INT_PTR CALLBACK Proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
  };
  PROPSHEETPAGEA page = {};
  page.dwSize = PROPSHEETPAGEA_V1_SIZE;
  page.dwFlags = PSP_USETITLE;
  page.hInstance = instance;
  page.pszTemplate = MAKEINTRESOURCEA(templateId);
  page.pfnDlgProc = Blank::Proc;
  page.pszTitle = "Other";
  return CreatePropertySheetPageA(&page);
}

// A modeless sheet without an Apply button holding `pages` in that order.
inline HWND OpenModelessSheet(HINSTANCE instance, const char* caption, HPROPSHEETPAGE* pages,
                              UINT count) {
  PROPSHEETHEADERA header = {};
  header.dwSize = PROPSHEETHEADERA_V1_SIZE;
  header.dwFlags = PSH_MODELESS | PSH_NOAPPLYNOW;
  header.hInstance = instance;
  header.pszCaption = caption;
  header.nPages = count;
  header.phpage = pages;
  return reinterpret_cast<HWND>(PropertySheetA(&header));
}
