#include "querylib/exchange/server_location.h"

#include "querylib/exchange/thread_ansi_text.h"

namespace querylib {
namespace {

bool IsAsciiLetterOrDigit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

char16_t LowerAscii(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The scheme before "://", compared without case.
bool SchemeIs(std::u16string_view scheme, std::u16string_view name) {
  if (scheme.size() != name.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    // Only the scheme is lowered, so name must be given in lower case.
    if (LowerAscii(scheme[i]) != name[i]) return false;
  }
  return true;
}

// A host name or IPv4 address, or an IPv6 literal in brackets.
bool IsHost(std::u16string_view host) {
  if (host.empty()) return false;
  if (host.front() == u'[') {
    // Fewer than three characters leave nothing between the brackets, as in "[]".
    if (host.size() < 3 || host.back() != u']') return false;
    for (char16_t c : host.substr(1, host.size() - 2)) {
      if (!IsHexDigit(c) && c != u':' && c != u'.') return false;
    }
    return true;
  }
  for (char16_t c : host) {
    if (!IsAsciiLetterOrDigit(c) && c != u'.' && c != u'-' && c != u'_') return false;
  }
  return true;
}

bool IsPort(std::u16string_view port) {
  // Five digits keep the value at 99999 or less, so it cannot overflow; the range check below then
  // refuses 0 and 65536 upwards.
  if (port.empty() || port.size() > 5) return false;
  unsigned value = 0;
  for (char16_t c : port) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + static_cast<unsigned>(c - u'0');
  }
  return value >= 1 && value <= 65535;
}

// host, host:port, [v6] or [v6]:port.
bool IsAuthority(std::u16string_view authority) {
  const std::size_t bracket = authority.rfind(u']');
  const std::size_t colon = authority.rfind(u':');
  // A colon before the closing bracket belongs to the address. In "[::1]" the last colon is at 2
  // and the bracket at 4, so all of it is the host; in "[::1]:80" the colon at 5 starts the port.
  if (colon == std::u16string_view::npos ||
      (bracket != std::u16string_view::npos && colon < bracket))
    return IsHost(authority);
  return IsHost(authority.substr(0, colon)) && IsPort(authority.substr(colon + 1));
}

// Unreserved characters, slashes and percent-escapes: nothing that starts a query or a
// fragment, and nothing that needs escaping on a request line.
bool IsBasePath(std::u16string_view path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t c = path[i];
    if (IsAsciiLetterOrDigit(c) || c == u'/' || c == u'-' || c == u'.' || c == u'_' || c == u'~')
      continue;
    // Both digits must exist: "%2F" passes with 0 + 2 < 3, "%2" fails with 2 < 2.
    if (c == u'%' && i + 2 < path.size() && IsHexDigit(path[i + 1]) && IsHexDigit(path[i + 2])) {
      i += 2;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

std::optional<ServerLocation> LocateServer(std::u16string_view server) {
  const std::size_t separator = server.find(u"://");
  if (separator == std::u16string_view::npos) {
    // Only a host and a port: user information would become an Authorization header, a
    // path or a second header line would reach past the service's own path.
    if (!IsAuthority(server)) return std::nullopt;
    return ServerLocation{"http://" + ToThreadAnsi(server), false, false};
  }
  ServerLocation location;
  location.from_url = true;
  const std::u16string_view scheme = server.substr(0, separator);
  if (SchemeIs(scheme, u"https")) {
    location.https = true;
  } else if (!SchemeIs(scheme, u"http")) {
    return std::nullopt;
  }
  std::u16string_view rest = server.substr(separator + 3);
  const std::size_t slash = rest.find(u'/');
  const std::u16string_view authority = rest.substr(0, slash);
  std::u16string_view path =
      slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash);
  while (!path.empty() && path.back() == u'/') path.remove_suffix(1);
  if (!IsAuthority(authority) || !IsBasePath(path)) return std::nullopt;

  // Every character left is ASCII.
  location.base = location.https ? "https://" : "http://";
  for (char16_t c : authority) location.base.push_back(static_cast<char>(c));
  for (char16_t c : path) location.base.push_back(static_cast<char>(c));
  return location;
}

}  // namespace querylib
