#include "http/connection_acceptor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace checkpass::server {

namespace {

// Accepted in one go before the limits are looked at again.
constexpr int kAcceptBatch = 64;
// Connections cut off at once when the limit is reached and clients wait: a share of the
// limit, so that a large service makes room for many at a time and a small one for one.
constexpr std::size_t kRoomShare = 256;
constexpr std::size_t kMaxRoomBatch = 32;
// How long room is waited for when none can be cut off (all are being answered).
constexpr std::chrono::milliseconds kRoomWait{50};

}  // namespace

ConnectionAcceptor::ConnectionAcceptor(int listen_fd, ConnectionAdmission& admission,
                                       Handoff handoff, MakeRoom make_room)
    : listen_fd_(listen_fd),
      wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      admission_(admission),
      handoff_(std::move(handoff)),
      make_room_(std::move(make_room)),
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
  while (!admission_.stopping()) {
    pollfd watched[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watched[1].revents != 0) return;
    if (watched[0].revents == 0) continue;
    std::size_t leaving = 0;
    if (!admission_.HasRoom()) {
      // A client waits and every place is taken: the longest waiting make room for it. Those
      // cut off are on their way out, so as many new ones are taken now, without waiting
      // for the serving threads to close them.
      leaving = make_room_(
          std::clamp<std::size_t>(admission_.max_connections() / kRoomShare, 1, kMaxRoomBatch));
      if (leaving == 0 && !admission_.WaitForRoom(kRoomWait)) continue;
    }
    AcceptWaiting(leaving);
  }
}

void ConnectionAcceptor::AcceptWaiting(std::size_t leaving) {
  for (int i = 0; i < kAcceptBatch && admission_.HasRoom(leaving); ++i) {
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
  }
}

}  // namespace checkpass::server
