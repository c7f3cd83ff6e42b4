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

void DetectSystemInfo();
void IdentifyProcessor(SystemInfo *info);
double MeasureClock(uint64_t *ticks);
void ReadCounter(uint64_t *destination);
void DetectMemory(SystemInfo *info);
