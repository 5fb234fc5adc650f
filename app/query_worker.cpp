#include "query_worker.h"

#include "wiped_text.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <platform/no_destructor.h>

namespace {

// The count of running query threads. Threads are the process's, so the count is too; it
// is never destroyed, since an abandoned thread may end during the process's exit.
class RunningThreads {
 public:
  void Enter() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
  }
  void Leave() {
    std::lock_guard<std::mutex> lock(mutex_);
    --count_;
    changed_.notify_all();
  }
  bool Any() {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_ != 0;
  }
  bool WaitForNone(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

RunningThreads& Threads() {
  static platform::NoDestructor<RunningThreads> threads;
  return *threads;
}

void RunQuery(QueryCall call, HMODULE library, HWND window, UINT message, LPARAM number) {
  const INT32 verdict = CallQueryObject(call);
  // The digest leaves no copy on this thread: its text, and what the calls left on the
  // thread's stack, which stays mapped for the next thread.
  Wipe(call.digest);
  WipeStackBelow();
  if (library != nullptr) FreeLibrary(library);
  PostMessageW(window, message, static_cast<WPARAM>(static_cast<UINT32>(verdict)), number);
  Threads().Leave();
}

}  // namespace

bool QueryWorker::Start(QueryCall call, HMODULE library, HWND window, UINT message) {
  const LPARAM number = ++latest_;
  Threads().Enter();
  try {
    std::thread(RunQuery, std::move(call), library, window, message, number).detach();
  } catch (const std::system_error&) {
    Threads().Leave();
    if (library != nullptr) FreeLibrary(library);
    return false;
  }
  return true;
}

std::optional<INT32> QueryWorker::VerdictOf(WPARAM wparam, LPARAM lparam) const {
  if (lparam != latest_) return std::nullopt;
  return static_cast<INT32>(static_cast<UINT32>(wparam));
}

bool QueryWorker::ThreadsRunning() {
  return Threads().Any();
}

bool QueryWorker::WaitForThreads(std::chrono::milliseconds limit) {
  return Threads().WaitForNone(limit);
}

void QueryWorker::EndProcessIfThreadsRun(int code) {
  if (!ThreadsRunning()) return;
  std::fflush(nullptr);
  _exit(code);
}
