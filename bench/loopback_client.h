// What the connection benchmarks' clients share: a TCP connection to 127.0.0.1:PORT from a
// chosen loopback address, and one digest query on a fresh connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

inline int ConnectFrom(std::uint16_t port, const char* source, bool blocking) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
  if (fd < 0) return -1;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source, &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// One query from 127.0.0.2 on a fresh connection: its time in milliseconds when a 200
// arrives within allowance seconds, else a negative number.
inline double FreshQuery(std::uint16_t port, long allowance) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = ConnectFrom(port, "127.0.0.2", true);
  if (fd < 0) return -1;
  timeval limit{allowance, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  const std::string body = R"({"data":{"data":[{"md5":"5f4dcc3b5aa765d61d8327deb882cf99"}]}})";
  const std::string request =
      "POST /cloud2 HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  char answer[16] = {};
  const bool ok = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                      static_cast<ssize_t>(request.size()) &&
                  ::recv(fd, answer, 12, MSG_WAITALL) == 12 &&
                  std::string_view(answer, 12) == "HTTP/1.1 200";
  ::close(fd);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return ok ? took.count() : -1;
}

}  // namespace bench
