// The installation procedure run by "Zainstaluj": game folder, a pre-flight
// of what can be known in advance, backups, work folder, copies, the patch
// list, clean-up, the closing message and the field script. The steps are
// plain logic over a few file and process operations, which the form
// supplies (Win32) and the tests replace. The game folder either ends
// complete, or as it was, and the player is told which.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "installer/install/install_rules.h"
#include "installer/install/preflight.h"

namespace langmend {

// The closing message shown before the field script starts.
extern const char* const kClosingMessage;

// The process's exit code when the game was translated but something after
// the patch did not happen (a deletion, the field script's start); 0 only
// when everything happened.
const int kExitIncomplete = 1;

struct InstallRequest {
  std::string exePath;       // text of exepath, unchanged
  Edition edition;           // Steam when RB_steam is checked
  bool keepBackups;          // backup_copy
  std::string sourceFolder;  // directory of FileListBox1, no trailing "\"
};

// A step before the patch failed; what it did was undone. what() is the
// error box's text.
class InstallError : public std::runtime_error {
public:
  explicit InstallError(const std::string& message) : std::runtime_error(message) {}
};

// The operations the procedure relies on. A step's result is an empty text
// on success, otherwise the system's text for the failure.
class InstallActions {
public:
  virtual ~InstallActions() = default;
  // The path as the system takes it: full, with "." and ".." resolved and a
  // drive-relative path put under that drive's current folder. Empty when
  // it cannot be resolved.
  virtual std::string full_path(const std::string& path) = 0;
  // Throws when the list names the executables it was made for and this is
  // neither; runs before any file is touched.
  virtual void check_target(const std::string& /*listPath*/, const std::string& /*exePath*/) {}
  // Runs after the checks, before any file is touched. False while the
  // payload is still being unpacked: the procedure then returns with nothing
  // touched, to be run again once the extraction has ended. Throws when the
  // payload was not unpacked whole; otherwise the preparation stages that
  // had not been started yet have been started.
  virtual bool payload_ready() { return true; }

  // What the pre-flight looks at; none of these changes a file.
  virtual OpenCheck open_for_patch(const std::string& exePath) = 0;
  virtual bool exists(const std::string& path) = 0;
  // False when the file is not there or its size cannot be read.
  virtual bool file_size(const std::string& path, std::uint64_t& size) = 0;
  // Free bytes for this user on the drive of the folder; false when unknown.
  virtual bool free_space(const std::string& folder, std::uint64_t& bytes) = 0;
  // The file is the configuration utility of this translation.
  virtual bool is_our_utility(const std::string& path) = 0;
  // Same size and bytes; false when either cannot be read.
  virtual bool same_contents(const std::string& a, const std::string& b) = 0;

  virtual std::string create_directory(const std::string& path) = 0;
  virtual std::string remove_directory(const std::string& path) = 0;
  virtual std::string copy_file(const std::string& from, const std::string& to,
                                bool overwrite) = 0;
  virtual std::string rename_file(const std::string& from, const std::string& to) = 0;
  virtual std::string delete_file(const std::string& path) = 0;
  // Throws with the text for the player; the executable is then as it was.
  virtual void apply_patch(const std::string& listPath, const std::string& exePath) = 0;
  virtual void show_message(const std::string& text) = 0;
  // Starts the script in a command window of its own.
  virtual std::string start_script(const std::string& path, const std::string& folder) = 0;
  // One line of the installation's log.
  virtual void log(const std::string& line) = 0;
  virtual void end_process(int exitCode) = 0;
};

// Runs the procedure. The typed path is resolved first, and every step uses
// the resolved path. gamedir receives the game-folder prefix once the path is
// accepted, the payload is ready and the pre-flight passed; a PathError, the
// refusal of an executable the patch list was not made for, a payload still
// being unpacked or not unpacked, and a PreflightError leave it and every
// file untouched. A step that fails before the patch, or the patch itself,
// undoes what the run did and throws (InstallError, or the patch's own
// error), with gamedir put back, so that the stage watchers go on looking in
// the package's folder. After the patch every failure is told to the player,
// and the process ends with kExitIncomplete.
void run_installation(const InstallRequest& request, std::string& gamedir,
                      InstallActions& actions);

}  // namespace langmend
