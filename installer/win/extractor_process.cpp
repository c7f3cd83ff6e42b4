#include "installer/win/extractor_process.h"

ExtractorProcess::ExtractorProcess() { InitializeCriticalSection(&lock_); }

ExtractorProcess::~ExtractorProcess() {
  Close();
  if (job_) CloseHandle(job_);
  DeleteCriticalSection(&lock_);
}

namespace {

// A job whose processes end when its last handle closes: Langmend's own,
// at the latest when Langmend ends.
HANDLE KillOnCloseJob() {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

}  // namespace

bool ExtractorProcess::Start(const std::string& exe, const std::string& arguments,
                             const std::string& folder, bool keepOutput, DWORD& error) {
  Close();
  keepOutput_ = keepOutput;
  progress_ = langmend::ProgressReader();
  output_.clear();
  if (!job_) job_ = KillOnCloseJob();

  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 64 * 1024)) {
    error = GetLastError();
    return false;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE nul = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr);

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = nul != INVALID_HANDLE_VALUE ? nul : nullptr;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  std::string line = "\"" + exe + "\" " + arguments;
  PROCESS_INFORMATION process = {};
  // Suspended until it is in the job. Where Langmend itself runs in a job
  // (before Windows 8 a process belongs to one job only), it breaks away if
  // that job allows it, else it stays there and Stop() ends it alone.
  const DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED;
  BOOL started = job_ && CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE,
                                        flags | CREATE_BREAKAWAY_FROM_JOB, nullptr,
                                        folder.c_str(), &startup, &process);
  if (!started)
    started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, flags, nullptr,
                             folder.c_str(), &startup, &process);
  error = started ? 0 : GetLastError();
  CloseHandle(writeEnd);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) {
    CloseHandle(readEnd);
    return false;
  }
  if (job_) AssignProcessToJobObject(job_, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  process_ = process.hProcess;
  pipe_ = readEnd;
  reader_ = CreateThread(nullptr, 0, &ExtractorProcess::ReadOutput, this, 0, nullptr);
  return true;
}

DWORD WINAPI ExtractorProcess::ReadOutput(LPVOID self) {
  auto* extractor = static_cast<ExtractorProcess*>(self);
  char buffer[4096];
  DWORD n = 0;
  // Ends when every holder of the write end (the extractor and whatever it
  // started) has ended.
  while (ReadFile(extractor->pipe_, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    EnterCriticalSection(&extractor->lock_);
    extractor->progress_.feed(buffer, n);
    if (extractor->keepOutput_) extractor->output_.append(buffer, n);
    LeaveCriticalSection(&extractor->lock_);
  }
  return 0;
}

bool ExtractorProcess::Wait(DWORD ms) {
  return !process_ || WaitForSingleObject(process_, ms) != WAIT_TIMEOUT;
}

bool ExtractorProcess::Ended(DWORD& exitCode) {
  if (!process_) return false;
  const DWORD wait = WaitForSingleObject(process_, 0);
  if (wait == WAIT_TIMEOUT) return false;
  DWORD code = 0xFFFFFFFF;
  const bool known = GetExitCodeProcess(process_, &code) != 0;
  // A handle that cannot be waited on still tells whether the process runs;
  // a process that has ended may itself have returned STILL_ACTIVE's value.
  if (wait != WAIT_OBJECT_0 && known && code == STILL_ACTIVE) return false;
  exitCode = code;
  // Its last output (a child that still holds the pipe is ended with the job).
  if (reader_ && WaitForSingleObject(reader_, 2000) == WAIT_TIMEOUT && job_)
    TerminateJobObject(job_, 1);
  Close();
  return true;
}

void ExtractorProcess::Stop() {
  if (!process_) return;
  if (!job_ || !TerminateJobObject(job_, 1)) TerminateProcess(process_, 1);
  WaitForSingleObject(process_, 5000);
  Close();
}

void ExtractorProcess::Close() {
  if (reader_) {
    // The pipe ends with its writers; a writer outside the job may hold it.
    if (WaitForSingleObject(reader_, 5000) == WAIT_TIMEOUT) TerminateThread(reader_, 0);
    CloseHandle(reader_);
    reader_ = nullptr;
  }
  if (pipe_) CloseHandle(pipe_);
  pipe_ = nullptr;
  if (process_) CloseHandle(process_);
  process_ = nullptr;
}

int ExtractorProcess::Percent() {
  EnterCriticalSection(&lock_);
  const int percent = progress_.percent();
  LeaveCriticalSection(&lock_);
  return percent;
}

std::string ExtractorProcess::Output() {
  EnterCriticalSection(&lock_);
  const std::string output = output_;
  LeaveCriticalSection(&lock_);
  return output;
}
