// The check of the chosen executable against the version its patch list was
// made for, done before the installation touches any file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "installer/patch/patch_trailer.h"

// Size and CRC-32 of a file, read in pieces (ANSI path). Throws PatchError
// naming the file when it cannot be read.
FileStamp stamp_file(const std::string& path);

// Size and CRC-32 of what is left to read of an open file, through the
// caller's buffer (no allocation). False when a read fails.
bool stamp_open_file(HANDLE file, std::vector<unsigned char>& buffer, FileStamp& stamp);

// When the list at listPath names the executables it was made from and for,
// the executable at exePath must be one of the two; otherwise PatchError
// with wrong_version_message. A list without that line, or one that cannot
// be read, passes: the patch step itself reports what is wrong with it.
void check_patch_target(const std::string& listPath, const std::string& exePath);
