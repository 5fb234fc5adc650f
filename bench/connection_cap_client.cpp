// The client side of bench/connection_cap.sh.
//   connection_cap_client attack PORT COUNT FIRST ADDRESSES SECONDS
//     holds COUNT connections to 127.0.0.1:PORT from ADDRESSES loopback addresses
//     (127.1.x.y, from the FIRST-th on) for SECONDS: half of them idle, half trickling a
//     header byte every second (slowloris); a connection the server closes is opened anew.
//     Prints how many were open at the end and how many were opened in all.
//   connection_cap_client honest PORT SECONDS
//     queries from 127.0.0.2 for SECONDS, each query on a fresh connection with 5 s allowed;
//     prints the answers and the median and 90th percentile of their times.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "loopback_client.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string AttackerAddress(int index) {
  return "127.1." + std::to_string(index / 250) + "." + std::to_string(index % 250 + 1);
}

struct Attacker {
  int fd = -1;
  std::string source;
  bool trickles = false;
};

int Attack(std::uint16_t port, int count, int first, int addresses, int seconds) {
  const int poller = ::epoll_create1(EPOLL_CLOEXEC);
  std::vector<Attacker> attackers(static_cast<std::size_t>(count));
  long opened = 0;
  const auto open = [&](std::size_t i) {
    Attacker& attacker = attackers[i];
    attacker.fd = bench::ConnectFrom(port, attacker.source.c_str(), false);
    if (attacker.fd < 0) return;
    ++opened;
    epoll_event event{};
    event.events = EPOLLRDHUP | EPOLLIN;
    event.data.u64 = i;
    ::epoll_ctl(poller, EPOLL_CTL_ADD, attacker.fd, &event);
    if (attacker.trickles) ::send(attacker.fd, "POST /cloud2 HTTP/1.1\r\n", 23, MSG_NOSIGNAL);
  };
  for (std::size_t i = 0; i < attackers.size(); ++i) {
    attackers[i].source = AttackerAddress(first + static_cast<int>(i) % addresses);
    attackers[i].trickles = i % 2 == 1;
    open(i);
  }
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  auto next_trickle = Clock::now() + std::chrono::seconds(1);
  std::vector<epoll_event> events(1024);
  while (Clock::now() < until) {
    const int ready = ::epoll_wait(poller, events.data(), static_cast<int>(events.size()), 100);
    for (int e = 0; e < ready; ++e) {
      const std::size_t i = events[e].data.u64;
      char drop[512];
      if (::recv(attackers[i].fd, drop, sizeof drop, MSG_DONTWAIT) > 0) continue;
      ::close(attackers[i].fd);  // closed by the server: back at once
      open(i);
    }
    if (Clock::now() >= next_trickle) {
      next_trickle += std::chrono::seconds(1);
      for (const Attacker& attacker : attackers) {
        if (attacker.trickles && attacker.fd >= 0) ::send(attacker.fd, "X", 1, MSG_NOSIGNAL);
      }
    }
  }
  int connected = 0;
  for (const Attacker& attacker : attackers) {
    if (attacker.fd < 0) continue;
    ++connected;
    ::close(attacker.fd);
  }
  std::printf("attackers: %d of %d open at the end, %ld opened in all\n", connected, count, opened);
  return 0;
}

int Honest(std::uint16_t port, int seconds) {
  std::vector<double> times;
  int asked = 0;
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < until) {
    ++asked;
    const double took = bench::FreshQuery(port, 5);
    if (took >= 0) times.push_back(took);
  }
  std::sort(times.begin(), times.end());
  const auto at = [&](double share) {
    return times.empty()
               ? 0.0
               : times[std::min(times.size() - 1, static_cast<std::size_t>(
                                                      share * static_cast<double>(times.size())))];
  };
  std::printf(
      "answered %zu of %d fresh queries in %d s; median %.1f ms, p90 %.1f ms, p99 %.1f ms, "
      "slowest %.1f ms\n",
      times.size(), asked, seconds, at(0.5), at(0.9), at(0.99), times.empty() ? 0.0 : times.back());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &files);
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "attack" && argc == 7) {
    return Attack(static_cast<std::uint16_t>(std::atoi(argv[2])), std::atoi(argv[3]),
                  std::atoi(argv[4]), std::max(1, std::atoi(argv[5])), std::atoi(argv[6]));
  }
  if (mode == "honest" && argc == 4) {
    return Honest(static_cast<std::uint16_t>(std::atoi(argv[2])), std::atoi(argv[3]));
  }
  std::fprintf(stderr,
               "usage: connection_cap_client attack PORT COUNT FIRST ADDRESSES SECONDS\n"
               "       connection_cap_client honest PORT SECONDS\n");
  return 2;
}
