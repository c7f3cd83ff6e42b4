// Where vlmpatch package may write and what it may remove. The release makes
// three things (the package folder, its zip and the folder it lays the
// package out in) and reads a team's folder, a patch list, the kit and
// perhaps the game's executable; none of what it makes may be, hold or lie
// inside what it reads, and it removes only what it made itself.
#pragma once

#include <string>
#include <vector>

#include "tools/vlmpatch/release/system.h"

// How path `a` stands to path `b`. Both are path_identity()s; compared by
// their parts, either separator, ASCII letters in one case.
enum class PathRelation { apart, same, inside, holds };
PathRelation path_relation(const std::string& a, const std::string& b);

struct NamedPath {
  std::string path;      // as the user gave it or the tool made it
  std::string identity;  // path_identity(path)
  const char* role;      // "folder paczki", "lista poprawek", ...
  // A folder read in part (the team's, the kit's): what is made may lie
  // inside it, beside the files read; it may not be it or hold it.
  bool outer = false;
};

// The refusal, naming both paths, when an output is, holds or lies inside
// an input; empty when none does.
std::string overlapping_output(const std::vector<NamedPath>& outputs,
                               const std::vector<NamedPath>& inputs);

// The name of the file that marks the folder the package is laid out in as
// vlmpatch's own.
extern const char kStageMarker[];

// True when a folder's entries are an earlier package of vlmpatch's: files
// of the package's layout only (no folder, no link), the installer and
// tr.7z among them.
bool is_package_layout(const std::vector<FolderEntry>& entries);

// True when the paths 7-Zip lists in a zip are an earlier players' zip: one
// folder, `package`, holding files of the package's layout only.
bool is_package_zip(const std::vector<std::string>& listed, const std::string& package);

// The paths of 7-Zip's technical listing ("l -slt -ba"), each as listed.
std::vector<std::string> listed_paths(const std::string& listing);
