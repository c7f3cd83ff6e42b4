// The program's texts are UTF-8 (narrow literals are compiled so); Windows
// is given and gives UTF-16. These convert at the Windows calls, so that no
// text passes through the system's ANSI code page.
#pragma once

#include <windows.h>

#include <string>

// UTF-8 to UTF-16. A null pointer gives an empty text.
inline std::wstring Widen(const char *utf8) {
  if (!utf8 || !*utf8) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (n <= 1) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], n);
  wide.resize(static_cast<size_t>(n - 1));
  return wide;
}
inline std::wstring Widen(const std::string &utf8) { return Widen(utf8.c_str()); }

// UTF-16 to UTF-8.
inline std::string Narrow(const wchar_t *wide) {
  if (!wide || !*wide) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], n, nullptr, nullptr);
  utf8.resize(static_cast<size_t>(n - 1));
  return utf8;
}

// A text that Windows hands over in the ANSI code page (DirectDraw's
// driver descriptions), as UTF-8.
inline std::string FromAnsi(const char *ansi) {
  if (!ansi || !*ansi) return std::string();
  int n = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
  if (n <= 1) return std::string();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi, -1, &wide[0], n);
  return Narrow(wide.c_str());
}

// UTF-8 into a fixed buffer of `size` bytes, zero-terminated, never cut
// inside a letter.
inline void CopyUtf8(char *buffer, size_t size, const std::string &utf8) {
  if (size == 0) return;
  size_t n = utf8.size() < size - 1 ? utf8.size() : size - 1;
  if (n < utf8.size())
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  utf8.copy(buffer, n);
  buffer[n] = '\0';
}

// The debugger output, for the diagnostics (English, ASCII).
inline void DebugOut(const char *line) { OutputDebugStringW(Widen(line).c_str()); }

// SetDlgItemTextW with a UTF-8 text.
inline void SetDlgItemUtf8(HWND dialog, int id, const char *utf8) {
  SetDlgItemTextW(dialog, id, Widen(utf8).c_str());
}
