// The release check of a translation package: what would reach the players
// is whole, opens, and runs on their Windows. One implementation for both
// roads: `vlmpatch check-package` and `vlmpatch package` on Windows, and
// ./scripts/package on Linux.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The files of the package, in the order the check names them.
struct PackageFile {
  const char* name;
  const char* role;
};
extern const std::vector<PackageFile> kPackageLayout;
// The name of 7-Zip's licence text in both zips.
extern const char kLicenceFile[];

struct ReleaseCheck {
  std::string package;   // the package folder or its zip
  std::string game_exe;  // the game's original executable, or empty
  // The release files the package must carry: this build's, or the kit's.
  std::string langmend;
  std::string vlmconfig;
  // Where those come from and how the package is made again, for the
  // messages: "run ./scripts/build", "./scripts/package".
  std::string get_programs;
  std::string make_again;
  std::string seven_zip;  // the 7-Zip console that lists and tests
};

// Runs the check, handing each line of its report to `print` as it comes:
// every problem ("FILE: text" or "FILE:LINE: text"), every warning
// ("FILE: warning: text"), then a summary. Returns 0 when the package
// passed (warnings allowed), 1 when it found a problem, 2 when it could not
// check (`why` says why).
int run_release_check(const ReleaseCheck& check, const std::function<void(const std::string&)>& print,
                      std::string& why);

// The import audit of one Windows program's bytes for Windows XP SP3: one
// line "NAME: text" per fault, none when XP can load it.
std::vector<std::string> xp_import_faults(const std::string& name, const unsigned char* data,
                                          std::size_t size);
