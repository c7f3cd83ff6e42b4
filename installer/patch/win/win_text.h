// Text at the Windows interface: the programs keep their texts and paths as
// UTF-8 and hand them to Windows as UTF-16, so that neither depends on the
// system's ANSI code page. Shared by Langmend and vlmpatch.
#pragma once

#include <windows.h>

#include <string>

// UTF-8 to UTF-16. Invalid bytes become U+FFFD (as MultiByteToWideChar does
// without MB_ERR_INVALID_CHARS on Vista and later; XP drops them).
inline std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
  return wide;
}

// UTF-16 to UTF-8.
inline std::string narrow(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], n,
                      nullptr, nullptr);
  return utf8;
}

inline std::string narrow(const wchar_t* wide) { return wide ? narrow(std::wstring(wide)) : std::string(); }
