// Which new connections the service takes: at most a number at once from one client
// address, and at most a number in all. One client that opens a thousand idle connections
// then holds only its own share, and everyone else is still served.
#pragma once

#include <sys/socket.h>

#include <array>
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

  // Takes one place for the address, or none when the address already holds its share.
  // The caller must hold a global place (WaitForRoom).
  bool Admit(const ClientAddress& address);
  // A connection of that address closed, or was never handed on.
  void Release(const ClientAddress& address);

  // Waits until fewer than the global limit are open, or stopping; false when stopping.
  bool WaitForRoom();
  void Stop();

  std::size_t open_connections() const;

 private:
  const unsigned max_connections_;
  const unsigned max_per_address_;
  mutable std::mutex mutex_;
  std::condition_variable room_;
  bool stopping_ = false;
  std::size_t open_ = 0;
  std::unordered_map<ClientAddress, unsigned, ClientAddressHash> per_address_;
};

}  // namespace checkpass::server
