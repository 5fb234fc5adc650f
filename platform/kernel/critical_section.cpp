// CRITICAL_SECTION: a recursive mutex living in the caller's storage.
#include <mutex>
#include <new>

#include <win32/kernel.h>

namespace {

// The mutex is built inside Opaque, so one too big or too strictly aligned must stop the build.
static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION::Opaque));
static_assert(alignof(std::recursive_mutex) <= alignof(CRITICAL_SECTION));

// Valid only between InitializeCriticalSection and DeleteCriticalSection, while a mutex lives in
// Opaque.
std::recursive_mutex& Lock(LPCRITICAL_SECTION section) {
  return *std::launder(reinterpret_cast<std::recursive_mutex*>(section->Opaque));
}

}  // namespace

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  new (lpCriticalSection->Opaque) std::recursive_mutex();
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  Lock(lpCriticalSection).lock();
}

// Also succeeds when the calling thread already owns the section; each success needs its own
// LeaveCriticalSection.
BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  return Lock(lpCriticalSection).try_lock() ? TRUE : FALSE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  Lock(lpCriticalSection).unlock();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  // Ends the mutex's lifetime but frees no storage; no thread may still hold it.
  Lock(lpCriticalSection).~recursive_mutex();
}
