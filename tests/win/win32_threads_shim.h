// Test builds only, forced into GoogleTest and the Windows tests.
//
// What ships is built with MinGW's win32 thread model, whose standard library
// has no std::mutex (it would need winpthreads, which imports functions
// Windows XP lacks). GoogleTest and a few test fakes lock with it, so this
// header gives one over a critical section, plus the Notification class that
// GoogleTest otherwise builds on std::condition_variable.
#pragma once

#if defined(_WIN32) && defined(__cplusplus) && !defined(_GLIBCXX_HAS_GTHREADS)

#include <windows.h>

#include <mutex>  // std::lock_guard and std::unique_lock need no threads

namespace std {

class mutex {
 public:
  mutex() { InitializeCriticalSection(&section_); }
  ~mutex() { DeleteCriticalSection(&section_); }
  mutex(const mutex&) = delete;
  mutex& operator=(const mutex&) = delete;
  void lock() { EnterCriticalSection(&section_); }
  bool try_lock() { return TryEnterCriticalSection(&section_) != 0; }
  void unlock() { LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

}  // namespace std

#define GTEST_HAS_NOTIFICATION_ 1
namespace testing {
namespace internal {
class Notification {
 public:
  Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() { CloseHandle(event_); }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;
  void Notify() { SetEvent(event_); }
  void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

 private:
  HANDLE event_;
};
}  // namespace internal
}  // namespace testing

#endif
