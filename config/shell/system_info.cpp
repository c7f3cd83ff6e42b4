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

// The part of the one-second window that the measurement sleeps through.
const DWORD kClockSleep = 900;

// The measurement in progress: its thread (null once joined, or when it ran
// on the caller's thread), the processor name and the result.
HANDLE clockThread;
SystemInfo *clockInfo;
char processorName[64];
uint64_t clockTicks;
double clockTicksAsFloat;

// One processor of those the process may run on: the time-stamp counters of
// early multi-processor machines were not kept in step, so both readings
// must come from the same one.
DWORD_PTR OneProcessor() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
    return 0;
  return process & (~process + 1);
}

DWORD WINAPI ClockThread(LPVOID) {
  clockTicksAsFloat = MeasureClock(&clockTicks);
  return 0;
}

}  // namespace

void ReadCounter(uint64_t *destination) {
  if (counterMode)
    *destination = __rdtsc();
  else
    *destination = timeGetTime();
}

namespace {

// One window of the measurement: the counter read at a tick edge of the
// multimedia timer and again once more than 1000 ms have passed. With
// `sleep`, most of the window passes asleep, leaving the processor to the
// rest of the start-up, and only its end is caught spinning; false when the
// sleep overran the window, whose end would then be read late.
bool MeasureWindow(bool sleep, uint64_t *start, uint64_t *end) {
  // Keep the one-second window clear of the millisecond count's wrap.
  while (0xFFFFFFFFu - timeGetTime() <= 2000) {
  }
  DWORD edge = timeGetTime();
  while (timeGetTime() == edge) {
  }

  DWORD base = timeGetTime();
  ReadCounter(start);
  if (sleep) {
    Sleep(kClockSleep);
    if (timeGetTime() - base > 1000) return false;
  }
  while (timeGetTime() - base <= 1000) {
  }
  ReadCounter(end);
  return true;
}

}  // namespace

double MeasureClock(uint64_t *ticks) {
  uint64_t start, end;
  if (!MeasureWindow(true, &start, &end)) MeasureWindow(false, &start, &end);
  if (!counterMode) {
    uint32_t low = static_cast<uint32_t>(end) - 1;
    end = (end & 0xFFFFFFFF00000000ull) | low;
  }

  *ticks = end - start;
  int32_t high = static_cast<int32_t>(*ticks >> 32);
  uint32_t low = static_cast<uint32_t>(*ticks);
  return high * 4294967296.0 + low;
}

void StartProcessorIdentification(SystemInfo *info) {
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
  ProcessorName(vendor, key, noSecondLevelCache, processorName, sizeof processorName);

  // The second-long measurement runs beside the rest of the start-up, on a
  // thread of its own pinned to one processor. Its priority keeps our own
  // start-up work from delaying a reading at either end of the window.
  if (hasTimeStampCounter) counterMode = true;
  clockInfo = info;
  DWORD_PTR processor = OneProcessor();
  clockThread = CreateThread(nullptr, 0, ClockThread, nullptr, CREATE_SUSPENDED, nullptr);
  if (clockThread) {
    if (processor) SetThreadAffinityMask(clockThread, processor);
    SetThreadPriority(clockThread, THREAD_PRIORITY_HIGHEST);
    ResumeThread(clockThread);
  } else {
    // No thread to spare: measure here, on one processor all the same.
    HANDLE self = GetCurrentThread();
    DWORD_PTR before = processor ? SetThreadAffinityMask(self, processor) : 0;
    ClockThread(nullptr);
    if (before) SetThreadAffinityMask(self, before);
  }
}

void FinishProcessorIdentification() {
  if (!clockInfo) return;
  if (clockThread) {
    WaitForSingleObject(clockThread, INFINITE);
    CloseHandle(clockThread);
    clockThread = nullptr;
  }
  counterMode = false;
  SystemInfo *info = clockInfo;
  clockInfo = nullptr;
  info->cpuMhz = RoundMhz(MhzFromTicks(clockTicksAsFloat));
  FormatProcessorText(info->cpuMhz, processorName, info->cpuText, sizeof info->cpuText);
}

void IdentifyProcessor(SystemInfo *info) {
  StartProcessorIdentification(info);
  FinishProcessorIdentification();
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
  StartProcessorIdentification(&systemInfo);
  DetectMemory(&systemInfo);
}

void WaitForSystemInfo() { FinishProcessorIdentification(); }
