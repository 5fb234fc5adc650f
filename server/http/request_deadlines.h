// Cuts off clients that send slowly. libmicrohttpd closes a connection that is idle for the
// timeout, but a client that trickles a byte now and then never looks idle. Here every
// connection gets deadlines: the headers of its first request must be in within a short
// allowance of the connection opening (a connection that says nothing holds a place for
// nothing), and each request must be in and answered within the request allowance of the
// connection opening or of its previous answer. A watch thread shuts down the sockets of
// connections past their deadline, and libmicrohttpd then closes them. At the connection
// limit, the connections that have waited longest for a complete request (silent new
// ones, or idle ones since their last answer) are shut down the same way, to make room.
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
    std::atomic<std::int64_t> start_{0};     // steady-clock nanoseconds
    std::atomic<std::int64_t> deadline_{0};  // steady-clock nanoseconds
    // A complete request is in and its answer not yet sent: not to be cut off for room.
    std::atomic<bool> answering_{false};
    bool cut_off_ = false;  // under the lock
  };

  RequestDeadlines(std::chrono::milliseconds header_allowance,
                   std::chrono::milliseconds request_allowance);
  ~RequestDeadlines();
  RequestDeadlines(const RequestDeadlines&) = delete;
  RequestDeadlines& operator=(const RequestDeadlines&) = delete;

  // A connection on socket fd opened: it is watched from now until Forget.
  Watched* Open(int fd);
  // The headers of a request are in: the request has the rest of its allowance. No lock.
  void HeadersIn(Watched& watched) const;
  // The whole request is in, and is being answered. Takes no lock.
  void RequestIn(Watched& watched) const;
  // The connection answered a request: its next deadline starts now. Takes no lock.
  void Restart(Watched& watched) const;
  // Shuts down up to count of the connections that have waited longest without a complete
  // request (none being answered, none already cut off); returns how many, together with
  // those cut off before that are not yet closed.
  std::size_t CutOffLongestWaiting(std::size_t count);
  // The connection is about to be closed; its socket is still open during this call.
  void Forget(Watched* watched);

 private:
  using Clock = std::chrono::steady_clock;

  static std::int64_t Now();
  void Watch();

  const std::int64_t header_allowance_;   // nanoseconds
  const std::int64_t request_allowance_;  // nanoseconds
  const std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::unordered_set<Watched*> connections_;
  std::thread watcher_;
};

}  // namespace checkpass::server
