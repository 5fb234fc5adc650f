// The client side of bench/slow_clients.sh: holds ATTACKERS connections to 127.0.0.1:PORT
// open from 127.0.0.1 (idle, or trickling a header byte every half second), and meanwhile
// queries from 127.0.0.2 for SECONDS, each query on a fresh connection with 2 s allowed.
//   slow_clients_client PORT ATTACKERS SECONDS idle|trickle
// Prints "answered A of B fresh queries; C of ATTACKERS attackers still connected".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "loopback_client.h"

namespace {

using Clock = std::chrono::steady_clock;

// A quiet socket counts as connected. If poll reports something, one read tells waiting data
// (above 0) from an orderly close (0) or a reset (-1).
bool StillConnected(int fd) {
  pollfd state{fd, POLLIN, 0};
  if (::poll(&state, 1, 0) == 0) return true;
  char byte;
  return ::recv(fd, &byte, 1, MSG_DONTWAIT) > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: slow_clients_client PORT ATTACKERS SECONDS idle|trickle\n");
    return 2;
  }
  const auto port = static_cast<std::uint16_t>(std::atoi(argv[1]));
  const int attackers = std::atoi(argv[2]);
  const auto seconds = std::chrono::seconds(std::atoi(argv[3]));
  const bool trickle = std::strcmp(argv[4], "trickle") == 0;
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &files);

  std::vector<int> held;
  for (int i = 0; i < attackers; ++i) {
    const int fd = bench::ConnectFrom(port, "127.0.0.1", false);
    if (fd >= 0) held.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // connected, or queued
  std::atomic<bool> done{false};
  std::thread trickler([&] {
    if (!trickle) return;
    for (const int fd : held) ::send(fd, "POST /cloud2 HTTP/1.1\r\n", 23, MSG_NOSIGNAL);
    while (!done.load()) {
      for (const int fd : held) ::send(fd, "X", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });

  int asked = 0;
  int answered = 0;
  const auto until = Clock::now() + seconds;
  while (Clock::now() < until) {
    ++asked;
    answered += bench::FreshQuery(port, 2) >= 0 ? 1 : 0;
  }
  done.store(true);
  trickler.join();
  int connected = 0;
  for (const int fd : held) {
    connected += StillConnected(fd) ? 1 : 0;
    ::close(fd);
  }
  std::printf("answered %d of %d fresh queries; %d of %d attackers still connected\n", answered,
              asked, connected, attackers);
  return 0;
}
