#include "http/connection_acceptor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace checkpass::server {

namespace {

// Accepted in one go before the limits are looked at again.
constexpr int kAcceptBatch = 64;

}  // namespace

ConnectionAcceptor::ConnectionAcceptor(int listen_fd, ConnectionAdmission& admission,
                                       Handoff handoff)
    : listen_fd_(listen_fd),
      wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      admission_(admission),
      handoff_(std::move(handoff)),
      thread_([this] { Run(); }) {}

ConnectionAcceptor::~ConnectionAcceptor() {
  Stop();
}

void ConnectionAcceptor::Stop() {
  if (stopped_) return;
  stopped_ = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
  admission_.Stop();
  thread_.join();
  ::close(wake_fd_);
  ::close(listen_fd_);
}

void ConnectionAcceptor::Run() {
  while (admission_.WaitForRoom()) {
    pollfd watched[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watched[1].revents != 0) return;
    if (watched[0].revents != 0) AcceptWaiting();
  }
}

void ConnectionAcceptor::AcceptWaiting() {
  for (int i = 0; i < kAcceptBatch; ++i) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int fd = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Out of descriptors: the connection waits in the queue until some close.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return;
    }
    const auto* peer = reinterpret_cast<const sockaddr*>(&address);
    const auto client = ClientAddress::Of(peer, length);
    if (!client || !admission_.Admit(*client)) {
      ::close(fd);
      continue;
    }
    if (!handoff_(fd, peer, length)) admission_.Release(*client);
    if (i + 1 < kAcceptBatch && !admission_.WaitForRoom()) return;
  }
}

}  // namespace checkpass::server
