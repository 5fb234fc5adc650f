// Takes connections off the listening socket on one thread and hands each to a serving
// thread in turn, so that the load spreads evenly however the clients connect, and admits
// them by the limits of ConnectionAdmission: a connection past its address's share is
// closed at once; at the global limit, while new ones wait in the listen queue, it asks for
// room (the service then cuts off the connections that waited longest for a request).
#pragma once

#include <sys/socket.h>

#include <functional>
#include <thread>

#include "http/connection_admission.h"

namespace checkpass::server {

class ConnectionAcceptor {
 public:
  // Hands an admitted connection on; false when it could not be (the socket is then closed
  // and its place released here).
  using Handoff = std::function<bool(int fd, const sockaddr* address, socklen_t length)>;
  // Closes up to count connections to make room; returns how many are on their way out.
  using MakeRoom = std::function<std::size_t(std::size_t count)>;

  // Starts accepting on listen_fd, which it then owns.
  ConnectionAcceptor(int listen_fd, ConnectionAdmission& admission, Handoff handoff,
                     MakeRoom make_room);
  // Stops accepting and closes the listening socket.
  ~ConnectionAcceptor();
  ConnectionAcceptor(const ConnectionAcceptor&) = delete;
  ConnectionAcceptor& operator=(const ConnectionAcceptor&) = delete;

  // Stops accepting and closes the listening socket; connections already handed on stay.
  void Stop();

 private:
  void Run();
  // Accepts waiting connections while there is room, counting leaving connections (cut
  // off, not yet closed) as gone.
  void AcceptWaiting(std::size_t leaving);

  const int listen_fd_;
  const int wake_fd_;
  ConnectionAdmission& admission_;
  Handoff handoff_;
  MakeRoom make_room_;
  std::thread thread_;
  bool stopped_ = false;
};

}  // namespace checkpass::server
