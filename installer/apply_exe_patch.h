// The patch list engine's file side: reads the list and the executable whole
// and puts the patched executable in place of the old one.
#pragma once

#include <string>

#include "installer/exe_patch.h"

// Applies the patch list at listPath to the executable at exePath (ANSI
// paths). The executable is replaced all or nothing: the patched bytes go to
// a new file in the same folder, which then takes the executable's place, so
// that any failure leaves the executable as it was. Every failure throws
// PatchError with a text for the user.
void apply_exe_patch(const std::string& listPath, const std::string& exePath);

// The replacement used where MoveFileEx is missing (Windows 9x): the old file
// is renamed aside, the new one takes its name, and the old one is deleted;
// if the second rename fails the old file is put back. Returns false with the
// system error set when `to` was left as it was.
bool replace_file_by_renames(const std::string& from, const std::string& to);
