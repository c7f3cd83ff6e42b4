// Whole-file reads and writes, folder listings and stamps for the patch list
// engine's Windows tests. Paths are UTF-8, as the programs' own.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "installer/patch/patch_trailer.h"
#include "installer/patch/win/win_text.h"

// The file's bytes, or "<missing>" when it cannot be opened.
inline std::string read_all(const std::string& path) {
  HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string data(GetFileSize(h, nullptr), '\0');
  DWORD got = 0;
  if (!data.empty()) ReadFile(h, &data[0], static_cast<DWORD>(data.size()), &got, nullptr);
  CloseHandle(h);
  data.resize(got);
  return data;
}

inline void write_all(const std::string& path, const std::string& data) {
  HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path << " error " << GetLastError();
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &put, nullptr));
  CloseHandle(h);
}

// The names in a folder, without "." and "..".
inline std::set<std::string> files_in(const std::string& dir) {
  std::set<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(widen(dir + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = narrow(found.cFileName);
    if (name != "." && name != "..") names.insert(name);
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return names;
}

// The system's temporary folder, with its trailing backslash.
inline std::string temp_folder() {
  wchar_t temp[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, temp);
  return n > 0 && n < MAX_PATH ? narrow(std::wstring(temp, n)) : std::string();
}

// A letter outside code pages 1250 and 1252: a path holding it reaches the
// files only through the wide functions, on any system.
const char* const kLetterOutsideAnsi = "Ω";

// Size and CRC-32 of bytes, as the version line writes them.
inline FileStamp stamp_of(const std::string& data) {
  return {data.size(), crc32_update(0, data.data(), data.size())};
}
