// Which new connections the service takes: at most a number at once from one client
// address that have not yet sent a complete request, and at most a number in all. One
// client that opens a thousand silent connections then holds only its own share, and
// everyone else is still served; a proxy or a NAT, whose many pooled connections from one
// address each send complete requests, is not held to that share. At the global limit the
// service makes room by cutting off the connections that waited longest for a request
// (RequestDeadlines::CutOffLongestWaiting).
#pragma once

#include <sys/socket.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace checkpass::server {

// A client address as the limit counts it: IPv4 (also when mapped into IPv6) or IPv6.
struct ClientAddress {
  std::array<std::uint8_t, 16> bytes{};
  bool operator==(const ClientAddress&) const = default;

  // None for an address family other than IPv4 and IPv6.
  static std::optional<ClientAddress> Of(const sockaddr* address, socklen_t length);
};

struct ClientAddressHash {
  std::size_t operator()(const ClientAddress& address) const;
};

class ConnectionAdmission {
 public:
  ConnectionAdmission(unsigned max_connections, unsigned max_per_address);

  // Takes one place for a new connection of the address, or none when the address already
  // holds its share of connections without a complete request. The caller must have seen
  // room (HasRoom, WaitForRoom).
  bool Admit(const ClientAddress& address);
  // The connection sent its first complete request: it no longer counts against its
  // address's share (it still counts against the global limit).
  void Settle(const ClientAddress& address);
  // A connection of that address closed, or was never handed on; settled: after Settle.
  void Release(const ClientAddress& address, bool settled = false);

  // Whether fewer than the global limit are open, leaving of them not counted (connections
  // cut off to make room that are not yet closed).
  bool HasRoom(std::size_t leaving = 0) const;
  // Waits until fewer than the global limit are open, for at most limit; false when the
  // limit passed without room, or stopping.
  bool WaitForRoom(std::chrono::milliseconds limit);
  bool stopping() const;
  void Stop();

  std::size_t open_connections() const;
  unsigned max_connections() const { return max_connections_; }

 private:
  // One fewer unsettled connection of the address; false when it had none.
  bool ForgetUnsettled(const ClientAddress& address);

  const unsigned max_connections_;
  const unsigned max_per_address_;
  mutable std::mutex mutex_;
  std::condition_variable room_;
  bool stopping_ = false;
  std::size_t open_ = 0;
  // Connections of each address that have not yet sent a complete request.
  std::unordered_map<ClientAddress, unsigned, ClientAddressHash> per_address_;
};

}  // namespace checkpass::server
