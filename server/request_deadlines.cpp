/*
 * Keeps a deadline for each open connection and runs one thread that periodically shuts down the
 * sockets whose deadline has passed. The mutex guards the connection set and the stop flag, while
 * deadlines are atomic so that Restart needs no lock.
 */
#include "request_deadlines.h"

#include <sys/socket.h>

#include <algorithm>

namespace checkpass::server {

RequestDeadlines::RequestDeadlines(std::chrono::milliseconds allowance)
    : allowance_(allowance), watcher_([this] { Watch(); }) {}

RequestDeadlines::~RequestDeadlines() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock so that the watcher cannot miss the wake-up between testing the flag and
    // going to sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  watcher_.join();
  for (Watched* watched : connections_) delete watched;
}

std::int64_t RequestDeadlines::DeadlineFromNow() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             (Clock::now() + allowance_).time_since_epoch())
      .count();
}

RequestDeadlines::Watched* RequestDeadlines::Open(int fd) {
  auto* watched = new Watched(fd);
  // The deadline is set before the watcher can see the entry; the initial 0 would count as
  // expired.
  Restart(*watched);
  const std::lock_guard lock(mutex_);
  connections_.insert(watched);
  return watched;
}

void RequestDeadlines::Restart(Watched& watched) const {
  watched.deadline_.store(DeadlineFromNow(), std::memory_order_relaxed);
}

void RequestDeadlines::Forget(Watched* watched) {
  if (watched == nullptr) return;
  // Holding the lock here keeps the socket open while the watcher may still shut it down,
  // so it never touches a descriptor that was closed and reused.
  {
    const std::lock_guard lock(mutex_);
    connections_.erase(watched);
  }
  delete watched;
}

void RequestDeadlines::Watch() {
  // An allowance of 20 s gives 2500 ms, clamped to 1000 ms; 200 ms gives 25 ms, raised to 50 ms.
  const auto period =
      std::clamp(allowance_ / 8, std::chrono::milliseconds(50), std::chrono::milliseconds(1000));
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, period, [this] { return stopping_; })) {
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
            .count();
    for (Watched* watched : connections_) {
      // shutdown leaves the descriptor open, and the entry stays in the set until Forget removes
      // it.
      if (watched->deadline_.load(std::memory_order_relaxed) <= now) {
        ::shutdown(watched->fd_, SHUT_RDWR);
      }
    }
  }
}

}  // namespace checkpass::server
