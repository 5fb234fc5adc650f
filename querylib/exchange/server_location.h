// Where the queries go, from the server text the caller hands over: "host" or "host:port"
// (the service's host part, put into "http://" server "/cloud2" as it stands), or a URL
// "http://host[:port][/base]" or "https://host[:port][/base]".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace querylib {

struct ServerLocation {
  // Everything before the exchange's own path ("/cloud2", "/range/XXXXX"), with no
  // slash at its end: "http://" server for a host text, the URL without trailing slashes.
  std::string base;
  bool from_url = false;  // named by a URL: the transfers are held to its scheme
  bool https = false;
};

// None for a host text that is not host, host:port, [v6] or [v6]:port (user information
// included), and for a URL that is not one of the two forms: another scheme, user
// information, a query or fragment, a character outside the URL's own set, a port outside
// 1..65535.
std::optional<ServerLocation> LocateServer(std::u16string_view server);

}  // namespace querylib
