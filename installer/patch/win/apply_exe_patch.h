// The patch list engine's file side: reads the list and the executable whole
// and puts the patched executable in place of the old one.
#pragma once

#include <string>

#include "installer/patch/exe_patch.h"

// Applies the patch list at listPath to the executable at exePath (ANSI
// paths). The executable is replaced all or nothing: the patched bytes go to
// a new file in the same folder, which then takes the executable's place with
// its attributes, creation time and access rights, so that any failure leaves
// the executable as it was. When the list carries the version line, the bytes
// read must be the executable it names, or WrongVersionError is thrown.
// Every failure throws PatchError with a text for the user. The file the
// replace moved aside must still be the bytes that were read: an executable
// replaced in the meantime is put back, and WrongVersionError thrown.
void apply_exe_patch(const std::string& listPath, const std::string& exePath);

// Called, when set, between the write of the patched copy and the replace:
// tests put another file in the executable's place there.
extern void (*apply_exe_patch_before_replace)(const std::string& exePath);
