#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <thread>
#include <vector>

#include "http/connection_admission.h"
#include "http/request_deadlines.h"

namespace checkpass::server {
namespace {

ClientAddress V4(const char* text) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  ::inet_pton(AF_INET, text, &address.sin_addr);
  return *ClientAddress::Of(reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

ClientAddress V6(const char* text) {
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  ::inet_pton(AF_INET6, text, &address.sin6_addr);
  return *ClientAddress::Of(reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// A dual-stack listener sees IPv4 clients as ::ffff:a.b.c.d: still the same client.
TEST(ClientAddress, CountsAMappedIpv4AddressAsThatAddress) {
  EXPECT_EQ(V4("192.0.2.7"), V6("::ffff:192.0.2.7"));
  EXPECT_NE(V4("192.0.2.7"), V4("192.0.2.8"));
  EXPECT_NE(V6("2001:db8::1"), V6("2001:db8::2"));
  // AF_UNIX is neither IPv4 nor IPv6, so Of must give an empty optional.
  sockaddr unknown{};
  unknown.sa_family = AF_UNIX;
  EXPECT_FALSE(ClientAddress::Of(&unknown, sizeof unknown).has_value());
}

TEST(ConnectionAdmission, GivesEachAddressItsShareAndTakesPlacesBack) {
  // Room for 100 in all but 2 per address: the third Admit of first is refused while second still
  // gets in, which leaves 2 + 1 = 3 open.
  ConnectionAdmission admission(100, 2);
  const ClientAddress first = V4("192.0.2.1");
  const ClientAddress second = V4("192.0.2.2");
  EXPECT_TRUE(admission.Admit(first));
  EXPECT_TRUE(admission.Admit(first));
  EXPECT_FALSE(admission.Admit(first));
  EXPECT_TRUE(admission.Admit(second));
  EXPECT_EQ(admission.open_connections(), 3u);
  admission.Release(first);
  EXPECT_TRUE(admission.Admit(first));
  // A release of an address that holds nothing changes nothing.
  admission.Release(V4("192.0.2.3"));
  EXPECT_EQ(admission.open_connections(), 3u);
}

// A proxy's pooled connections send requests: once they have, they leave the address's
// share to new ones, and only the global limit bounds them.
TEST(ConnectionAdmission, CountsOnlyConnectionsWithoutACompleteRequestAgainstTheAddress) {
  ConnectionAdmission admission(1000, 2);
  const ClientAddress proxy = V4("192.0.2.1");
  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(admission.Admit(proxy)) << i;
    admission.Settle(proxy);
  }
  EXPECT_EQ(admission.open_connections(), 500u);
  EXPECT_TRUE(admission.Admit(proxy));
  EXPECT_TRUE(admission.Admit(proxy));
  EXPECT_FALSE(admission.Admit(proxy));  // two silent ones are its share
  admission.Release(proxy, true);        // a settled one closing frees no share ...
  EXPECT_FALSE(admission.Admit(proxy));
  admission.Release(proxy, false);  // ... an unsettled one does
  EXPECT_TRUE(admission.Admit(proxy));
  EXPECT_EQ(admission.open_connections(), 501u);
}

TEST(ConnectionAdmission, WaitsForRoomUntilStopped) {
  using namespace std::chrono_literals;
  ConnectionAdmission admission(1, 5);
  EXPECT_TRUE(admission.HasRoom());
  EXPECT_TRUE(admission.WaitForRoom(0ms));
  ASSERT_TRUE(admission.Admit(V4("192.0.2.1")));
  EXPECT_FALSE(admission.HasRoom());
  EXPECT_TRUE(admission.HasRoom(1));  // one cut off and on its way out leaves room for one
  EXPECT_FALSE(admission.WaitForRoom(20ms));
  admission.Release(V4("192.0.2.1"));
  EXPECT_TRUE(admission.WaitForRoom(0ms));
  admission.Stop();
  EXPECT_TRUE(admission.stopping());
  EXPECT_FALSE(admission.WaitForRoom(20ms));
}

// At the limit, the connections that waited longest without a complete request make room;
// one being answered is never cut off, nor one cut off twice.
TEST(RequestDeadlines, CutsOffTheLongestWaitingFirst) {
  using namespace std::chrono_literals;
  RequestDeadlines deadlines(60s, 60s);
  std::vector<std::array<int, 2>> pairs(5);
  std::vector<RequestDeadlines::Watched*> watched;
  for (auto& pair : pairs) {
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair.data()), 0);
    watched.push_back(deadlines.Open(pair[0]));
    std::this_thread::sleep_for(2ms);  // opened in turn: 0 is the oldest
  }
  deadlines.RequestIn(*watched[0]);  // being answered
  deadlines.Restart(*watched[1]);    // answered just now: waits the shortest
  const auto cut_off = [&](int i) {
    char byte = 0;
    return ::recv(pairs[i][1], &byte, 1, MSG_DONTWAIT) == 0;  // the peer sees the end
  };
  EXPECT_EQ(deadlines.CutOffLongestWaiting(2), 2u);
  EXPECT_FALSE(cut_off(0));
  EXPECT_FALSE(cut_off(1));
  EXPECT_TRUE(cut_off(2));
  EXPECT_TRUE(cut_off(3));
  EXPECT_FALSE(cut_off(4));
  // The two on their way out still count: asking for three cuts one more.
  EXPECT_EQ(deadlines.CutOffLongestWaiting(3), 3u);
  EXPECT_TRUE(cut_off(4));
  EXPECT_FALSE(cut_off(1));
  for (int i = 0; i < 5; ++i) {
    deadlines.Forget(watched[i]);
    ::close(pairs[i][0]);
    ::close(pairs[i][1]);
  }
}

}  // namespace
}  // namespace checkpass::server
