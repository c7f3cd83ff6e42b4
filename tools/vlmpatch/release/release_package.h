// vlmpatch's release commands, the same on Windows and Linux:
//
//   vlmpatch package FOLDER patch-exe.txt [--game-exe ORIGINAL] [-o OUTPUT]
//   vlmpatch check-package PACKAGE [--game-exe ORIGINAL]
//
// `package` makes the players' package from a translation team's folder,
// with the programs of the release kit (the folder of vlmpatch.exe, or
// --kit DIR); `check-package` runs the release check on a package folder or
// zip. Both print as they go, through write_stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// True when `command` is one of these commands.
bool is_release_command(const std::string& command);

// Runs one; returns the exit status, 0 or 1.
int run_release_command(const std::vector<std::string>& args);

// What CZYTAJ.txt says of one package, put in place of its {WERSJA_GRY},
// {MIEJSCE} and {KONTAKT}.
struct ReadmeFacts {
  bool has_version = false;
  std::uint64_t original_size = 0;
  std::uint32_t original_crc = 0;
  std::uint64_t unpacked = 0;  // bytes that tr.7z unpacks to
  std::string contact;         // the team's words, or empty
};

// The players' readme from a text (the kit's, or the team's own), in code
// page 1250 with CR LF whatever the text came in.
std::string make_readme(const std::string& text, const ReadmeFacts& facts);

// The default readme, as compiled in.
extern const char kReadmeTemplate[];
// 7-Zip's options for tr.7z (package/pack-options.txt), compiled in.
extern const char kPackOptions[];
