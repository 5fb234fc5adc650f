// Where the service listens: "HOST:PORT", with "[v6-address]:PORT" for IPv6 literals, and a
// listening socket bound there.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace checkpass::server {

struct ListenAddress {
  std::string host;
  std::uint16_t port = 0;  // 0: an ephemeral port chosen at bind time

  std::string ToString() const;
};

inline constexpr std::string_view kDefaultListenAddress = "127.0.0.1:8391";

// None when the text is not HOST:PORT with a decimal port up to 65535.
std::optional<ListenAddress> ParseListenAddress(std::string_view text);

// The socket could not be made, bound or put to listening; the message says why.
class ListenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ListeningSocket {
  int fd = -1;
  bool ipv6 = false;
  std::uint16_t port = 0;  // the port actually bound
};

// A non-blocking listening TCP socket bound to the address; throws ListenError.
ListeningSocket OpenListeningSocket(const ListenAddress& address, int backlog);

}  // namespace checkpass::server
