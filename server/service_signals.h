// The signals that steer a running checkpass-server, taken by one thread with sigwait:
// SIGINT and SIGTERM stop it (also while it is still loading), SIGHUP reloads its lists and
// indexes. Made before any other thread, so that every thread inherits them blocked.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace checkpass::server {

class ServiceSignals {
 public:
  enum class Event { kStop, kReload };

  ServiceSignals();
  ~ServiceSignals();
  ServiceSignals(const ServiceSignals&) = delete;
  ServiceSignals& operator=(const ServiceSignals&) = delete;

  // Set once a stop signal arrived; long work checks it to end early.
  const std::atomic<bool>& stop_requested() const { return stop_; }

  // Waits for the next stop or reload (a stop wins over a pending reload).
  Event Wait();
  // The same, for at most limit; none when nothing arrived.
  std::optional<Event> WaitFor(std::chrono::milliseconds limit);

 private:
  void Run();

  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  bool reload_ = false;
  std::thread thread_;
};

}  // namespace checkpass::server
