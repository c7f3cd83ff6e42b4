// The installation's log for the translators' help desk: each step and its
// result, appended to Langmend.log in the package folder, or to
// %TEMP%\Langmend.log when that folder cannot be written. Code page 1250
// (the program's own texts), CR LF.
#pragma once

#include <string>

class InstallLog {
public:
  explicit InstallLog(const std::string& sourceFolder);
  // One entry with the local time; a text of several lines is indented.
  void write(const std::string& line);
  // Where the entries went, empty while nothing could be written.
  const std::string& path() const { return path_; }

private:
  bool append(const std::string& path, const std::string& bytes);

  std::string packagePath_;
  std::string path_;
};
