// Version, thread and process ids, ticks and sleeping.
#include <pthread.h>
#include <ctime>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <win32/kernel.h>

#include "kernel/tick_clock.h"

namespace {

// Milliseconds added to each reading; relaxed order is enough because no other data is published
// through it.
std::atomic<ULONGLONG> g_tick_offset{0};

// The calling thread's id, asked of the kernel once: message queues and window tables ask
// for it on every call. A forked child's only thread is a new one, so the fork clears it.
thread_local DWORD t_thread_id = 0;

void ForgetThreadIdInChild() {
  t_thread_id = 0;
}

}  // namespace

void platform::AdvanceTickCount(ULONGLONG milliseconds) {
  g_tick_offset.fetch_add(milliseconds, std::memory_order_relaxed);
}

DWORD WINAPI GetVersion() {
  // 6.1, build 7601: the major version in the low byte, the minor in the next.
  return (DWORD{7601} << 16) | (DWORD{1} << 8) | DWORD{6};
}

DWORD WINAPI GetCurrentThreadId() {
  if (t_thread_id == 0) {
    static const int registered = ::pthread_atfork(nullptr, nullptr, ForgetThreadIdInChild);
    (void)registered;
    t_thread_id = static_cast<DWORD>(::gettid());
  }
  return t_thread_id;
}

DWORD WINAPI GetCurrentProcessId() {
  return static_cast<DWORD>(::getpid());
}

ULONGLONG WINAPI GetTickCount64() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Seconds are widened before the multiplication. 12 s and 345678901 ns give 12000 + 345 = 12345,
  // plus the offset.
  return static_cast<ULONGLONG>(now.tv_sec) * 1000u +
         static_cast<ULONGLONG>(now.tv_nsec) / 1000000u +
         g_tick_offset.load(std::memory_order_relaxed);
}

DWORD WINAPI GetTickCount() {
  // Keeps the low 32 bits, so the count wraps to 0 after 2^32 ms, about 49.7 days.
  return static_cast<DWORD>(GetTickCount64());
}

void WINAPI Sleep(DWORD dwMilliseconds) {
  // 2500 ms becomes 2 s and 500000000 ns; the remainder keeps the nanoseconds below the limit of
  // one second.
  timespec left{static_cast<time_t>(dwMilliseconds / 1000),
                static_cast<long>(dwMilliseconds % 1000) * 1000000L};
  // A signal ends nanosleep early with the unslept time in left, so the next round sleeps only the
  // rest.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
