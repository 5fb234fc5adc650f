#include "query_worker.h"

#include "wiped_text.h"

#include <unistd.h>

#include <condition_variable>
#include <exception>
#include <memory>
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
    // The predicate is tested under the lock, so a Leave just before the wait isn't missed.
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

void RunQuery(QueryCall call, HMODULE library, HWND window, UINT message, LPARAM number,
              const std::shared_ptr<QueryResult>& slot) {
  *slot = CallQueryObject(call);
  const INT32 verdict = slot->verdict;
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
  latest_result_ = std::make_shared<QueryResult>();
  Threads().Enter();
  try {
    std::thread(RunQuery, std::move(call), library, window, message, number, latest_result_)
        .detach();
  } catch (const std::system_error&) {
    Threads().Leave();
    if (library != nullptr) FreeLibrary(library);
    return false;
  }
  return true;
}

std::optional<QueryResult> QueryWorker::ResultOf(WPARAM wparam, LPARAM lparam) const {
  if (lparam != latest_ || !latest_result_) return std::nullopt;
  // The thread wrote the slot before posting, and the post's queue orders the two.
  QueryResult result = *latest_result_;
  result.verdict = static_cast<INT32>(static_cast<UINT32>(wparam));
  return result;
}

bool QueryWorker::ThreadsRunning() {
  return Threads().Any();
}

bool QueryWorker::WaitForThreads(std::chrono::milliseconds limit) {
  return Threads().WaitForNone(limit);
}

void QueryWorker::EndProcessIfThreadsRun(int code) {
  if (!ThreadsRunning()) return;
  // _exit runs no exit handlers and flushes no streams, so buffered output is written here.
  std::fflush(nullptr);
  _exit(code);
}
