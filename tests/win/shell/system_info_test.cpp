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

}  // namespace
