// Processor identification, clock measurement and memory size, read once
// before anything else at start.
#include "config/shell/system_info.h"

#include <windows.h>
#include <mmsystem.h>
#include <cpuid.h>
#include <x86intrin.h>

#include "config/shell/system_rules.h"

SystemInfo systemInfo;

namespace {

// On while the clock is measured with the time-stamp counter; otherwise the
// counter is the multimedia timer.
bool counterMode;

}  // namespace

void ReadCounter(uint64_t *destination) {
  if (counterMode)
    *destination = __rdtsc();
  else
    *destination = timeGetTime();
}

double MeasureClock(uint64_t *ticks) {
  // Keep the one-second window clear of the millisecond count's wrap.
  while (0xFFFFFFFFu - timeGetTime() <= 2000) {
  }
  DWORD edge = timeGetTime();
  while (timeGetTime() == edge) {
  }

  DWORD base = timeGetTime();
  uint64_t start, end;
  ReadCounter(&start);
  while (timeGetTime() - base <= 1000) {
  }
  ReadCounter(&end);
  if (!counterMode) {
    uint32_t low = static_cast<uint32_t>(end) - 1;
    end = (end & 0xFFFFFFFF00000000ull) | low;
  }

  *ticks = end - start;
  int32_t high = static_cast<int32_t>(*ticks >> 32);
  uint32_t low = static_cast<uint32_t>(*ticks);
  return high * 4294967296.0 + low;
}

void IdentifyProcessor(SystemInfo *info) {
  unsigned eax, ebx, ecx, edx;
  char vendor[13];
  __cpuid(0, eax, ebx, ecx, edx);
  VendorString(ebx, edx, ecx, vendor);

  __cpuid(1, eax, ebx, ecx, edx);
  info->cpuSignature = eax;
  bool hasTimeStampCounter = (edx & 0x10) != 0;

  uint32_t key = ProcessorKey(info->cpuSignature);
  bool noSecondLevelCache = false;
  if (NeedsCacheTest(vendor, key)) {
    __cpuid(2, eax, ebx, ecx, edx);
    noSecondLevelCache = HasNoSecondLevelCache(eax, ebx, edx, ecx);
  }
  char name[64];
  ProcessorName(vendor, key, noSecondLevelCache, name, sizeof name);

  if (hasTimeStampCounter) counterMode = true;
  uint64_t ticks;
  info->cpuMhz = RoundMhz(MhzFromTicks(MeasureClock(&ticks)));
  counterMode = false;

  FormatProcessorText(info->cpuMhz, name, info->cpuText, sizeof info->cpuText);
}

void DetectMemory(SystemInfo *info) {
  // The extended call reports memory beyond what MEMORYSTATUS can hold; the
  // old call remains for systems without it.
  typedef BOOL(WINAPI * MemoryStatusEx)(LPMEMORYSTATUSEX);
  uint64_t totalBytes;
  MemoryStatusEx statusEx = reinterpret_cast<MemoryStatusEx>(
      reinterpret_cast<void *>(GetProcAddress(
          GetModuleHandleA("kernel32.dll"), "GlobalMemoryStatusEx")));
  MEMORYSTATUSEX extended;
  extended.dwLength = sizeof extended;
  if (statusEx && statusEx(&extended)) {
    totalBytes = extended.ullTotalPhys;
  } else {
    MEMORYSTATUS status;
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    totalBytes = status.dwTotalPhys;
  }
  info->memoryMb = MemoryMbFromBytes(totalBytes);
  FormatMemoryText(info->memoryMb, info->memoryText, sizeof info->memoryText);
}

void DetectSystemInfo() {
  IdentifyProcessor(&systemInfo);
  DetectMemory(&systemInfo);
}
