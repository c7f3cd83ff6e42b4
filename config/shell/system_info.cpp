// Processor identification, clock measurement and memory size, read once
// before anything else at start.
#include "config/shell/system_info.h"

#include <windows.h>
#include <mmsystem.h>
#include <cpuid.h>
#include <x86intrin.h>

#include "config/shell/startup_rules.h"
#include "config/shell/system_rules.h"

SystemInfo systemInfo;

namespace {

// On while the clock is measured with the time-stamp counter; otherwise the
// counter is the multimedia timer.
bool counterMode;

// The measurement in progress: its thread (null once joined, or when it ran
// on the caller's thread), the processor name and the rounded clock.
HANDLE clockThread;
SystemInfo *clockInfo;
char processorName[64];
int32_t clockMhz;

// The ticks become MHz where they were measured: Direct3D's device tests
// leave the GUI thread's x87 unit in single precision on the i686 build,
// and the measuring thread never runs Direct3D, nor does the GUI thread
// before the display tests. The timer steps in 1 ms only while a program
// asks for it: by default "5 ms or more" on NT, and from Windows 10 2004
// about 15.6 ms for a process that did not ask, whatever others did.
void MeasureMhz() {
  bool fineTimer = timeBeginPeriod(1) == TIMERR_NOERROR;
  uint64_t ticks;
  clockMhz = RoundMhz(MhzFromTicks(MeasureClock(&ticks)));
  if (fineTimer) timeEndPeriod(1);
}

DWORD WINAPI ClockThread(LPVOID) {
  MeasureMhz();
  return 0;
}

// The processors the process may run on; 0 when unknown.
uint64_t ProcessProcessors() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
  return process;
}

// Measures on the calling thread, held to `processor` (0: wherever it
// runs) for the second.
void MeasureHere(uint64_t processor) {
  HANDLE self = GetCurrentThread();
  DWORD_PTR before = processor ? SetThreadAffinityMask(self, static_cast<DWORD_PTR>(processor)) : 0;
  MeasureMhz();
  if (before) SetThreadAffinityMask(self, before);
}

}  // namespace

void ReadCounter(uint64_t *destination) {
  if (counterMode)
    *destination = __rdtsc();
  else
    *destination = timeGetTime();
}

namespace {

uint32_t TimerMilliseconds(void *) { return timeGetTime(); }
uint64_t CounterNow(void *) {
  uint64_t value;
  ReadCounter(&value);
  return value;
}

}  // namespace

double MeasureClock(uint64_t *ticks) {
  MeasureClocks clocks = {TimerMilliseconds, CounterNow, nullptr};
  return CounterTicksPerSecond(MeasureClockWindow(clocks), !counterMode, ticks);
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

  // The second-long measurement spins on one processor. Where the process
  // has another, it runs beside the rest of the start-up on a thread of its
  // own, whose priority keeps our own start-up work from delaying a reading
  // at either end of the window; with one processor it would only starve
  // that work, so it runs here first.
  if (hasTimeStampCounter) counterMode = true;
  clockInfo = info;
  ClockPlan plan = PlanClockMeasurement(ProcessProcessors());
  clockThread = plan.besideStartUp
                    ? CreateThread(nullptr, 0, ClockThread, nullptr, CREATE_SUSPENDED, nullptr)
                    : nullptr;
  if (clockThread) {
    SetThreadAffinityMask(clockThread, static_cast<DWORD_PTR>(plan.processor));
    SetThreadPriority(clockThread, THREAD_PRIORITY_HIGHEST);
    ResumeThread(clockThread);
  } else {
    MeasureHere(plan.processor);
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
  info->cpuMhz = clockMhz;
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
          GetModuleHandleW(L"kernel32.dll"), "GlobalMemoryStatusEx")));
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
