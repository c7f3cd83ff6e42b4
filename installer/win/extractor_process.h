// The package's extractor (unloc.exe, 7-Zip's console) as Langmend runs it:
// by its full path, with no window of its own, in a job that ends it (and
// whatever it started) when Langmend ends, its console output read through a
// pipe by a thread of its own, so that a slow reader never holds 7-Zip back.
#pragma once

#include <windows.h>

#include <string>

#include "installer/install/extraction_progress.h"

class ExtractorProcess {
public:
  ExtractorProcess();
  ~ExtractorProcess();
  ExtractorProcess(const ExtractorProcess&) = delete;
  ExtractorProcess& operator=(const ExtractorProcess&) = delete;

  // Starts EXE ARGUMENTS in FOLDER. keepOutput: the output is kept whole
  // (a listing), else only its progress is read. False with the system's
  // error code when it could not be started.
  bool Start(const std::string& exe, const std::string& arguments, const std::string& folder,
             bool keepOutput, DWORD& error);
  bool Running() const { return process_ != nullptr; }
  // Once it has ended: true, its exit code, and its output read to the end.
  bool Ended(DWORD& exitCode);
  // Waits up to MS for the end; false when it still runs.
  bool Wait(DWORD ms);
  // Ends it and whatever it started, and waits (a little) until it has.
  void Stop();
  int Percent();
  std::string Output();

private:
  static DWORD WINAPI ReadOutput(LPVOID self);
  void Close();

  HANDLE job_ = nullptr;
  HANDLE process_ = nullptr;
  HANDLE reader_ = nullptr;
  HANDLE pipe_ = nullptr;  // the read end
  bool keepOutput_ = false;
  CRITICAL_SECTION lock_;
  langmend::ProgressReader progress_;
  std::string output_;
};
