// The extractor's process when Langmend itself runs in a job that allows no
// breakaway (Run as, the Task Scheduler, launchers on XP-7): the assignment
// to Langmend's own job is refused, and the process must still be ended on
// Stop, on closing and on exit, never left running.
#include "installer/win/extractor_process.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "installer/patch/win/win_text.h"

namespace {

BOOL WINAPI refuse_assignment(HANDLE, HANDLE) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

std::string sleeper() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::string folder = narrow(std::wstring(path, n));
  return folder.substr(0, folder.find_last_of('\\') + 1) + "extractor_sleeper.exe";
}

// Started and watched by its id, so the test sees its end apart from the
// extractor's own handle.
HANDLE start(ExtractorProcess& extractor) {
  DWORD error = 0;
  const std::string exe = sleeper();
  const std::string folder = exe.substr(0, exe.find_last_of('\\'));
  EXPECT_TRUE(extractor.Start(exe, "", folder, false, error)) << "error " << error;
  return OpenProcess(SYNCHRONIZE, FALSE, extractor.ProcessId());
}

bool ended(HANDLE process) { return WaitForSingleObject(process, 5000) == WAIT_OBJECT_0; }

TEST(ExtractorProcess, EndedThoughTheJobRefusedIt) {
  extractor_assign_to_job = refuse_assignment;
  {
    ExtractorProcess extractor;
    HANDLE process = start(extractor);
    ASSERT_NE(process, nullptr);
    EXPECT_FALSE(extractor.InJob());
    EXPECT_FALSE(extractor.Wait(100));
    extractor.Stop();
    EXPECT_TRUE(ended(process));
    CloseHandle(process);
  }
  // On closing and on exit: every one outside the job.
  {
    ExtractorProcess extraction, listing;
    HANDLE a = start(extraction);
    HANDLE b = start(listing);
    ExtractorProcess::StopAllOutsideJob();
    EXPECT_TRUE(ended(a));
    EXPECT_TRUE(ended(b));
    EXPECT_FALSE(extraction.Running());
    CloseHandle(a);
    CloseHandle(b);
  }
  // Destroyed while it runs: ended as well.
  HANDLE process;
  {
    ExtractorProcess extractor;
    process = start(extractor);
  }
  EXPECT_TRUE(ended(process));
  CloseHandle(process);
  extractor_assign_to_job = AssignProcessToJobObject;
}

// In the job, as usual: Stop ends it through the job.
TEST(ExtractorProcess, EndedThroughTheJob) {
  ExtractorProcess extractor;
  HANDLE process = start(extractor);
  ASSERT_NE(process, nullptr);
  EXPECT_TRUE(extractor.InJob());
  extractor.Stop();
  EXPECT_TRUE(ended(process));
  CloseHandle(process);
}

// A wait given an event ends when the event is set.
TEST(ExtractorProcess, WaitEndsOnCancel) {
  ExtractorProcess extractor;
  HANDLE process = start(extractor);
  HANDLE cancel = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_FALSE(extractor.Wait(30000, cancel));
  extractor.Stop();
  EXPECT_TRUE(ended(process));
  CloseHandle(cancel);
  CloseHandle(process);
}

}  // namespace
