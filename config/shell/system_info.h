// Processor and memory, found once at start.
#pragma once

#include <stdint.h>

#include "config/shell/system_rules.h"

struct SystemInfo {
  int32_t cpuMhz;
  uint32_t cpuSignature;
  char cpuText[256];
  int32_t memoryMb;
  char memoryText[32];
};

extern SystemInfo systemInfo;

// Identifies the processor and measures its clock, beside the rest of the
// start-up where the process has a processor to spare (otherwise here,
// first); reads the memory size.
void DetectSystemInfo();
// Waits for the clock measurement that DetectSystemInfo started and fills
// cpuMhz and cpuText: call before anything uses them. Does nothing once
// they are filled.
void WaitForSystemInfo();
// The processor identification in two halves: the name and the clock
// measurement (on a thread of its own, or here with one processor), then
// the wait for it and the processor line. IdentifyProcessor runs both.
void StartProcessorIdentification(SystemInfo *info);
void FinishProcessorIdentification();
void IdentifyProcessor(SystemInfo *info);
double MeasureClock(uint64_t *ticks);
void ReadCounter(uint64_t *destination);
void DetectMemory(SystemInfo *info);
