// vlmpatch, the translators' tool for the game executable's patch list
// "patch-exe.txt": make a list from the original and the translated
// executable, check it, apply it, verify it. The list is read by the
// installer's own parser (installer/patch/exe_patch.h), so what this tool accepts
// the installer applies.
#pragma once

#include <string>
#include <vector>

// Runs one command line (without the program name). Output and errors are
// appended to `out` and `err`; returns the exit status, 0 or 1.
int run_vlmpatch(const std::vector<std::string>& args, std::string& out, std::string& err);
