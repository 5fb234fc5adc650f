#include "query_worker.h"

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

}  // namespace

// The count of the latest query that finished; a thread of an earlier query that ends later
// leaves nothing.
class QueryWorker::Counts {
 public:
  void Put(LPARAM number, UINT64 count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (number < number_) return;
    number_ = number;
    count_ = count;
  }
  UINT64 Of(LPARAM number) {
    std::lock_guard<std::mutex> lock(mutex_);
    return number == number_ ? count_ : 0;
  }

 private:
  std::mutex mutex_;
  LPARAM number_ = 0;
  UINT64 count_ = 0;
};

namespace {

void RunQuery(const QueryCall& call, HMODULE library, HWND window, UINT message, LPARAM number,
              const std::shared_ptr<QueryWorker::Counts>& counts) {
  const QueryAnswer answer = CallQueryObject(call);
  if (library != nullptr) FreeLibrary(library);
  counts->Put(number, answer.count);
  PostMessageW(window, message, static_cast<WPARAM>(static_cast<UINT32>(answer.verdict)), number);
  Threads().Leave();
}

}  // namespace

bool QueryWorker::Start(QueryCall call, HMODULE library, HWND window, UINT message) {
  const LPARAM number = ++latest_;
  Threads().Enter();
  try {
    if (!counts_) counts_ = std::make_shared<Counts>();
    std::thread(RunQuery, std::move(call), library, window, message, number, counts_).detach();
  } catch (const std::exception&) {
    Threads().Leave();
    if (library != nullptr) FreeLibrary(library);
    return false;
  }
  return true;
}

std::optional<QueryAnswer> QueryWorker::AnswerOf(WPARAM wparam, LPARAM lparam) const {
  if (lparam != latest_) return std::nullopt;
  QueryAnswer answer;
  answer.verdict = static_cast<INT32>(static_cast<UINT32>(wparam));
  answer.count = counts_ ? counts_->Of(lparam) : 0;
  return answer;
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
