// Cuts off clients that send slowly. libmicrohttpd closes a connection that is idle for the
// timeout, but a client that trickles a byte now and then never looks idle. Here every
// connection gets a deadline: its request must be in and answered within the allowance of
// the connection opening or of its previous answer. A watch thread shuts down the sockets
// of connections past their deadline, and libmicrohttpd then closes them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace checkpass::server {

class RequestDeadlines {
 public:
  // One connection's socket and deadline.
  class Watched {
   public:
    explicit Watched(int fd) : fd_(fd) {}

   private:
    friend class RequestDeadlines;
    const int fd_;
    std::atomic<std::int64_t> deadline_{0};  // steady-clock nanoseconds
  };

  explicit RequestDeadlines(std::chrono::milliseconds allowance);
  ~RequestDeadlines();
  RequestDeadlines(const RequestDeadlines&) = delete;
  RequestDeadlines& operator=(const RequestDeadlines&) = delete;

  // A connection on socket fd opened: it is watched from now until Forget.
  Watched* Open(int fd);
  // The connection answered a request: its next deadline starts now. Takes no lock.
  void Restart(Watched& watched) const;
  // The connection is about to be closed; its socket is still open during this call.
  void Forget(Watched* watched);

 private:
  using Clock = std::chrono::steady_clock;

  std::int64_t DeadlineFromNow() const;
  void Watch();

  const std::chrono::milliseconds allowance_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::unordered_set<Watched*> connections_;
  std::thread watcher_;
};

}  // namespace checkpass::server
