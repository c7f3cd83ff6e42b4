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

struct FolderEntry {
  std::string name;
  bool folder = false;
};
// The entries of a folder, without "." and "..", in no particular order.
std::string list_folder(const std::string& path, std::vector<FolderEntry>& entries);

std::string make_folder(const std::string& path);
// A new empty folder of our own under the system's temporary folder.
std::string make_temp_folder(std::string& path);
// Removes a file or a folder with everything below it; missing is fine.
void remove_tree(const std::string& path);
std::string copy_file(const std::string& from, const std::string& to);
std::string rename_path(const std::string& from, const std::string& to);
// The folder holding this program's executable, or empty when unknown.
std::string program_folder();
// A path made absolute against the current folder.
std::string absolute_path(const std::string& path);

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
