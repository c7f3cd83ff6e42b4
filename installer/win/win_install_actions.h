// The Win32 side of the installation procedure's file and process steps,
// each returning the system's text for a failure. The form adds what needs
// the window (the message boxes) and the payload's state.
#pragma once

#include <string>

#include "installer/win/install_log.h"
#include "installer/install/install_procedure.h"

class WinFileActions : public langmend::InstallActions {
public:
  explicit WinFileActions(const std::string& sourceFolder) : log_(sourceFolder) {}

  std::string full_path(const std::string& path) override;
  void check_target(const std::string& listPath, const std::string& exePath) override;
  langmend::OpenCheck open_for_patch(const std::string& exePath) override;
  bool exists(const std::string& path) override;
  bool file_size(const std::string& path, std::uint64_t& size) override;
  bool free_space(const std::string& folder, std::uint64_t& bytes) override;
  bool is_our_utility(const std::string& path) override;
  bool same_contents(const std::string& a, const std::string& b) override;
  std::string create_directory(const std::string& path) override;
  std::string remove_directory(const std::string& path) override;
  std::string copy_file(const std::string& from, const std::string& to, bool overwrite) override;
  std::string rename_file(const std::string& from, const std::string& to) override;
  std::string delete_file(const std::string& path) override;
  void apply_patch(const std::string& listPath, const std::string& exePath) override;
  std::string start_script(const std::string& path, const std::string& folder) override;
  void log(const std::string& line) override { log_.write(line); }
  void end_process(int exitCode) override;

private:
  InstallLog log_;
};

// Starts a batch script in a new console of the command interpreter, with
// the folder as its working folder; returns the system's text for a
// failure, empty on success.
std::string start_command_script(const std::string& script, const std::string& folder);
