// The processor and memory lines measured on the machine the test runs on.
#include "config/shell/system_info.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>
#include <stdio.h>
#include <string.h>

namespace {

TEST(SystemInfo, ClockInMillisecondsWithoutTheCounter) {
  // Outside the processor identification the counter is the multimedia
  // timer: the window of a little over one second, in milliseconds a
  // second, less the one tick taken off.
  uint64_t ticks = 0;
  DWORD before = timeGetTime();
  double asFloat = MeasureClock(&ticks);
  DWORD took = timeGetTime() - before;
  EXPECT_GE(ticks, 990u);
  EXPECT_LE(ticks, 1000u) << "the ticks of the window measured, not of its nominal second";
  EXPECT_GE(asFloat, static_cast<double>(ticks));
  EXPECT_LT(asFloat, static_cast<double>(ticks) + 1);
  EXPECT_GE(took, 1001u);
  EXPECT_EQ(0, RoundMhz(MhzFromTicks(asFloat)));
}

TEST(SystemInfo, ProcessorAndMemoryLines) {
  SystemInfo info;
  memset(&info, 0, sizeof info);
  IdentifyProcessor(&info);
  DetectMemory(&info);

  // Every x86 processor this runs on has a time-stamp counter.
  EXPECT_GT(info.cpuMhz, 0);
  int hundreds = info.cpuMhz % 100;
  EXPECT_TRUE(hundreds == 0 || hundreds == 33 || hundreds == 50 ||
              hundreds == 66)
      << info.cpuMhz;
  char prefix[32];
  snprintf(prefix, sizeof prefix, "%d MHz ", info.cpuMhz);
  EXPECT_EQ(0, strncmp(prefix, info.cpuText, strlen(prefix))) << info.cpuText;
  EXPECT_NE(0u, info.cpuSignature);

  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  ASSERT_TRUE(GlobalMemoryStatusEx(&status));
  EXPECT_EQ(MemoryMbFromBytes(status.ullTotalPhys), info.memoryMb);
  char memory[32];
  snprintf(memory, sizeof memory, "%d MB", info.memoryMb);
  EXPECT_STREQ(memory, info.memoryText);
}

// Runs the identification in its two halves as the start-up does: how long
// the first half held the caller, and how long until the figure was there.
struct Identification {
  SystemInfo info;
  DWORD started, joined;
};
Identification Identify() {
  Identification run;
  memset(&run.info, 0, sizeof run.info);
  DWORD before = timeGetTime();
  StartProcessorIdentification(&run.info);
  run.started = timeGetTime() - before;
  EXPECT_EQ(0, run.info.cpuMhz) << "the clock is not filled in before the wait";
  EXPECT_STREQ("", run.info.cpuText);
  FinishProcessorIdentification();
  run.joined = timeGetTime() - before;
  printf("identification returned after %lu ms, the clock after %lu ms: %s\n",
         static_cast<unsigned long>(run.started), static_cast<unsigned long>(run.joined),
         run.info.cpuText);
  EXPECT_GT(run.info.cpuMhz, 0);
  return run;
}

TEST(SystemInfo, WithAProcessorToSpareTheClockIsMeasuredBesideTheCaller) {
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  if ((process & (process - 1)) == 0) GTEST_SKIP() << "this machine lends the process one processor";

  // The caller gets on with the start-up while the second passes: the
  // identification returns at once, the wait for the figure after the
  // measurement's whole window.
  Identification run = Identify();
  EXPECT_LT(run.started, 500u);
  EXPECT_GE(run.joined, 1001u);

  // A second wait changes nothing.
  int32_t mhz = run.info.cpuMhz;
  run.info.cpuMhz = -1;
  FinishProcessorIdentification();
  EXPECT_EQ(-1, run.info.cpuMhz);
  EXPECT_GT(mhz, 0);
}

TEST(SystemInfo, WithOneProcessorTheClockIsMeasuredFirstOnTheCallersThread) {
  // A spinning thread beside the start-up would take the one processor from
  // it: the identification holds the caller for the whole window instead.
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  DWORD_PTR one = process & (~process + 1);
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), one));
  Identification run = Identify();
  SetProcessAffinityMask(GetCurrentProcess(), process);
  EXPECT_GE(run.started, 1001u);
}

}  // namespace
