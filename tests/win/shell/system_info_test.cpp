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
  // timer: a little over one second, less the one tick taken off.
  uint64_t ticks = 0;
  DWORD before = timeGetTime();
  double asFloat = MeasureClock(&ticks);
  DWORD took = timeGetTime() - before;
  EXPECT_GE(ticks, 1000u);
  EXPECT_LT(ticks, 1100u) << "the window is measured by the timer";
  EXPECT_DOUBLE_EQ(static_cast<double>(ticks), asFloat);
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

TEST(SystemInfo, TheClockIsMeasuredBesideTheCallerAndJoinedBeforeUse) {
  // The caller gets on with the start-up while the second passes: the
  // identification returns at once, the wait for the figure after the
  // measurement's whole window.
  SystemInfo info;
  memset(&info, 0, sizeof info);
  FILETIME created, ended, kernelBefore, userBefore, kernelAfter, userAfter;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernelBefore, &userBefore);
  DWORD before = timeGetTime();
  StartProcessorIdentification(&info);
  DWORD started = timeGetTime() - before;
  EXPECT_LT(started, 500u);
  EXPECT_EQ(0, info.cpuMhz) << "the clock is not filled in before the wait";
  EXPECT_STREQ("", info.cpuText);
  FinishProcessorIdentification();
  DWORD joined = timeGetTime() - before;
  EXPECT_GE(joined, 1001u);
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernelAfter, &userAfter);
  auto hundredNs = [](const FILETIME& t) { return uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime; };
  unsigned long busy = static_cast<unsigned long>((hundredNs(userAfter) - hundredNs(userBefore)) / 10000);
  // Most of the window is slept through: about a tenth of it is spent
  // spinning (all of it when a busy machine overran the sleep).
  printf("identification returned after %lu ms, the clock after %lu ms, %lu ms busy: %s\n",
         static_cast<unsigned long>(started), static_cast<unsigned long>(joined), busy, info.cpuText);

  // A second wait changes nothing.
  int32_t mhz = info.cpuMhz;
  info.cpuMhz = -1;
  FinishProcessorIdentification();
  EXPECT_EQ(-1, info.cpuMhz);
  EXPECT_GT(mhz, 0);
}

}  // namespace
