// Whole-file reads and writes, folder listings and stamps for the patch list
// engine's Windows tests.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "installer/patch/patch_trailer.h"

// The file's bytes, or "<missing>" when it cannot be opened.
inline std::string read_all(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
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
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path << " error " << GetLastError();
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &put, nullptr));
  CloseHandle(h);
}

// The names in a folder, without "." and "..".
inline std::set<std::string> files_in(const std::string& dir) {
  std::set<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.insert(name);
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return names;
}

// Size and CRC-32 of bytes, as the version line writes them.
inline FileStamp stamp_of(const std::string& data) {
  return {data.size(), crc32_update(0, data.data(), data.size())};
}
