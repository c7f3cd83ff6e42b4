// vlmpatch's file side: whole-file reads and all-or-nothing replacement, one
// implementation per platform (files_posix.cpp, files_win.cpp). Every
// function returns an empty text on success, else the reason for the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct FileBytes {
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 0;
};

// Reads a file whole into one buffer of its size; with `crc`, its CRC-32 is
// taken piece by piece as the bytes arrive, while they are still in cache.
std::string read_file(const std::string& path, FileBytes& out, std::uint32_t* crc = nullptr);

// Puts `size` bytes in place of the file at `path` (created when missing):
// a new file beside it, flushed, then renamed over it, so that a failure
// leaves the old file whole.
std::string write_file_replacing(const std::string& path, const void* data, std::size_t size);

// True when both paths name one existing file.
bool same_file(const std::string& a, const std::string& b);

// Puts the patched executable in place, as the installer does. On Windows
// this is the installer's own apply_exe_patch(listPath, exePath), which reads
// both files again and throws PatchError; elsewhere the patched bytes are
// written with write_file_replacing after the same refusal of a read-only
// executable. Returns the reason of a failure other than a PatchError.
std::string replace_executable(const std::string& listPath, const std::string& exePath,
                               const unsigned char* patched, std::size_t size);

// Writes text to standard output or error (stream 1 or 2); on a Windows
// console the UTF-8 text is shown as Unicode, redirected it stays UTF-8.
void write_stream(int stream, const std::string& text);
