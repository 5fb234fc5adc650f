#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "http/connection_admission.h"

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
  sockaddr unknown{};
  unknown.sa_family = AF_UNIX;
  EXPECT_FALSE(ClientAddress::Of(&unknown, sizeof unknown).has_value());
}

TEST(ConnectionAdmission, GivesEachAddressItsShareAndTakesPlacesBack) {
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

TEST(ConnectionAdmission, WaitsForRoomUntilStopped) {
  ConnectionAdmission admission(1, 5);
  EXPECT_TRUE(admission.WaitForRoom());
  ASSERT_TRUE(admission.Admit(V4("192.0.2.1")));
  admission.Stop();
  EXPECT_FALSE(admission.WaitForRoom());
}

}  // namespace
}  // namespace checkpass::server
