// The package folder as the form looks at it: which of the package's own
// files are there, its drive's free room, and the stage scripts the
// watchers wait for.
#pragma once

#include <string>
#include <vector>

#include "installer/patch/win/win_file.h"

// Full paths of the package's files (room_check's kPackageFiles) that are not
// in the folder.
std::vector<std::string> MissingPackageFiles(const std::string& folder);

bool FileExists(const std::string& path);

// Free bytes for this user on the folder's drive; false when unknown.
bool FreeBytes(const std::string& folder, unsigned long long& bytes);

// A watcher's presence test: the script can be opened for reading (a file
// still being written cannot). Held open, it is not rewritten while it is
// being started.
FileHandle OpenStageScript(const std::string& script);
