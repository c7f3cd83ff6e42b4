// The release tools' side of the system: folders, copies and the 7-Zip
// console, one implementation per platform (system_posix.cpp,
// system_win.cpp). Functions that can fail return an empty text on success,
// else the reason for the user.
#pragma once

#include <string>
#include <vector>

// The separator of the platform's paths.
extern const char kPathSeparator;

std::string join_path(const std::string& folder, const std::string& name);
// The last part of a path, after its last separator.
std::string base_name(const std::string& path);

bool is_folder(const std::string& path);
bool is_file(const std::string& path);
bool path_exists(const std::string& path);
// True for a symbolic link, a junction or any other reparse point: the
// release never reads or removes what lies behind one.
bool is_link(const std::string& path);

struct FolderEntry {
  std::string name;
  bool folder = false;
  bool link = false;  // a link or junction, listed but never entered
};
// The entries of a folder, without "." and "..", in no particular order.
std::string list_folder(const std::string& path, std::vector<FolderEntry>& entries);

std::string make_folder(const std::string& path);
// A new empty folder of our own under the system's temporary folder.
std::string make_temp_folder(std::string& path);
// Removes a file or a folder with everything below it; missing is fine. A
// link or junction is removed itself, never what it points to.
void remove_tree(const std::string& path);
// Removes a folder only when it is empty.
void remove_empty_folder(const std::string& path);
std::string copy_file(const std::string& from, const std::string& to);
std::string rename_path(const std::string& from, const std::string& to);
// The folder holding this program's executable, or empty when unknown.
std::string program_folder();
// A path made absolute against the current folder.
std::string absolute_path(const std::string& path);
// The full path as the file system resolves it, for comparing one path with
// another: absolute, "." and ".." resolved, short (8.3) names made long and
// links resolved where the path exists, and in one case where the file
// system ignores case (every letter folded on Windows, ASCII elsewhere).
std::string path_identity(const std::string& path);

struct RunResult {
  bool started = false;
  int status = -1;
  // Standard output and error together, when captured.
  std::string output;
  // Why the program could not be started.
  std::string why;
};
// Runs `program` with `args` (no shell) in `folder` (empty: the current
// one), standard input empty. With `capture` its output is collected, else
// it goes to this program's console, as 7-Zip's progress should.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder, bool capture);
