// The installation procedure run by "Zainstaluj": game folder, backups, work
// folder, copies, the patch list, clean-up, the closing message and the field
// script. The steps are plain logic over a few file and process operations,
// which the form supplies (Win32) and the tests replace.
#pragma once

#include <string>

#include "installer/install_rules.h"

namespace langmend {

// The closing message shown before the field script starts.
extern const char* const kClosingMessage;

struct InstallRequest {
  std::string exePath;       // text of exepath, unchanged
  Edition edition;           // Steam when RB_steam is checked
  bool keepBackups;          // backup_copy
  std::string sourceFolder;  // directory of FileListBox1, no trailing "\"
};

// The operations the procedure relies on. Results are ignored by the
// procedure, except the patch, which throws to stop it.
class InstallActions {
public:
  virtual ~InstallActions() = default;
  // The path as the system takes it: full, with "." and ".." resolved and a
  // drive-relative path put under that drive's current folder. Empty when
  // it cannot be resolved.
  virtual std::string full_path(const std::string& path) = 0;
  virtual void create_directory(const std::string& path) = 0;
  virtual void copy_file_no_overwrite(const std::string& from, const std::string& to) = 0;
  virtual void rename_file(const std::string& from, const std::string& to) = 0;
  virtual void delete_file(const std::string& path) = 0;
  virtual void apply_patch(const std::string& listPath, const std::string& exePath) = 0;
  // Throws when the list names the executables it was made for and this is
  // neither; runs before any file is touched.
  virtual void check_target(const std::string& /*listPath*/, const std::string& /*exePath*/) {}
  // Runs after the checks, before any file is touched. False while the
  // payload is still being unpacked: the procedure then returns with nothing
  // touched, to be run again once the extraction has ended. Throws when the
  // payload was not unpacked whole; otherwise the preparation stages that
  // had not been started yet have been started.
  virtual bool payload_ready() { return true; }
  virtual void show_message(const std::string& text) = 0;
  virtual void start_script(const std::string& path, const std::string& folder) = 0;
  virtual void end_process() = 0;
};

// Runs the procedure. The typed path is resolved first, and every step uses
// the resolved path. gamedir receives the game-folder prefix once the path is
// accepted and the payload is ready; a PathError, the refusal of an
// executable the patch list was not made for, a payload still being unpacked
// or one that was not unpacked leave it and every file untouched. An exception from
// the patch stops the procedure there: the executable is as it was, no backup
// has been deleted, and gamedir is put back, so that the stage watchers go on
// looking in the package's folder.
void run_installation(const InstallRequest& request, std::string& gamedir,
                      InstallActions& actions);

}  // namespace langmend
