#include "service_signals.h"

#include <pthread.h>
#include <csignal>

namespace checkpass::server {

namespace {

sigset_t SteeringSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

ServiceSignals::ServiceSignals() {
  const sigset_t set = SteeringSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  thread_ = std::thread([this] { Run(); });
}

ServiceSignals::~ServiceSignals() {
  // The waiting thread ends on a stop; send one to ourselves if none came.
  // The thread waits for SIGTERM in sigwait: the signal wakes it, it does not kill it.
  // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread)
  if (!stop_.load()) pthread_kill(thread_.native_handle(), SIGTERM);
  thread_.join();
}

void ServiceSignals::Run() {
  const sigset_t set = SteeringSignals();
  for (;;) {
    int received = 0;
    if (sigwait(&set, &received) != 0) continue;
    const std::lock_guard lock(mutex_);
    if (received == SIGHUP) {
      reload_ = true;
    } else {
      stop_.store(true);
    }
    arrived_.notify_all();
    if (received != SIGHUP) return;
  }
}

ServiceSignals::Event ServiceSignals::Wait() {
  std::unique_lock lock(mutex_);
  arrived_.wait(lock, [this] { return stop_.load() || reload_; });
  if (stop_.load()) return Event::kStop;
  reload_ = false;
  return Event::kReload;
}

std::optional<ServiceSignals::Event> ServiceSignals::WaitFor(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  if (!arrived_.wait_for(lock, limit, [this] { return stop_.load() || reload_; })) {
    return std::nullopt;
  }
  if (stop_.load()) return Event::kStop;
  reload_ = false;
  return Event::kReload;
}

}  // namespace checkpass::server
