#include "http/request_deadlines.h"

#include <sys/socket.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace checkpass::server {

namespace {

std::int64_t Nanoseconds(std::chrono::milliseconds duration) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
}

}  // namespace

RequestDeadlines::RequestDeadlines(std::chrono::milliseconds header_allowance,
                                   std::chrono::milliseconds request_allowance)
    : header_allowance_(Nanoseconds(header_allowance)),
      request_allowance_(Nanoseconds(request_allowance)),
      period_(std::clamp(std::min(header_allowance, request_allowance) / 8,
                         std::chrono::milliseconds(50), std::chrono::milliseconds(1000))),
      watcher_([this] { Watch(); }) {}

RequestDeadlines::~RequestDeadlines() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  watcher_.join();
  for (Watched* watched : connections_) delete watched;
}

std::int64_t RequestDeadlines::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

RequestDeadlines::Watched* RequestDeadlines::Open(int fd) {
  auto* watched = new Watched(fd);
  const std::int64_t now = Now();
  watched->start_.store(now, std::memory_order_relaxed);
  watched->deadline_.store(now + std::min(header_allowance_, request_allowance_),
                           std::memory_order_relaxed);
  const std::lock_guard lock(mutex_);
  connections_.insert(watched);
  return watched;
}

void RequestDeadlines::HeadersIn(Watched& watched) const {
  watched.deadline_.store(watched.start_.load(std::memory_order_relaxed) + request_allowance_,
                          std::memory_order_relaxed);
}

void RequestDeadlines::RequestIn(Watched& watched) const {
  watched.answering_.store(true, std::memory_order_relaxed);
}

void RequestDeadlines::Restart(Watched& watched) const {
  watched.answering_.store(false, std::memory_order_relaxed);
  const std::int64_t now = Now();
  watched.start_.store(now, std::memory_order_relaxed);
  watched.deadline_.store(now + request_allowance_, std::memory_order_relaxed);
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

std::size_t RequestDeadlines::CutOffLongestWaiting(std::size_t count) {
  std::vector<std::pair<std::int64_t, Watched*>> waiting;
  const std::lock_guard lock(mutex_);
  std::size_t closing = 0;
  waiting.reserve(connections_.size());
  for (Watched* watched : connections_) {
    if (watched->cut_off_) {
      ++closing;
    } else if (!watched->answering_.load(std::memory_order_relaxed)) {
      waiting.emplace_back(watched->start_.load(std::memory_order_relaxed), watched);
    }
  }
  // Those already on their way out make room too: cut off only what they do not cover.
  count = std::min(count > closing ? count - closing : 0, waiting.size());
  std::partial_sort(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(count),
                    waiting.end());
  for (std::size_t i = 0; i < count; ++i) {
    waiting[i].second->cut_off_ = true;
    ::shutdown(waiting[i].second->fd_, SHUT_RDWR);
  }
  return closing + count;
}

void RequestDeadlines::Watch() {
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, period_, [this] { return stopping_; })) {
    const std::int64_t now = Now();
    for (Watched* watched : connections_) {
      if (watched->deadline_.load(std::memory_order_relaxed) <= now) {
        ::shutdown(watched->fd_, SHUT_RDWR);
      }
    }
  }
}

}  // namespace checkpass::server
