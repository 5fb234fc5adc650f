#include "server_address.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// The reference service on this machine, which speaks the range exchange.
constexpr const char16_t* kDefaultServerAddress = u"http://127.0.0.1:8391";

bool IsHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
}

// A host name, an IPv4 or bracketed IPv6 address, and an optional port: nothing that
// could add a path, a query, user information or a second header to the URL.
bool IsHostAndPort(std::string_view value) {
  return !value.empty() && std::all_of(value.begin(), value.end(), IsHostCharacter);
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Unreserved characters, slashes and percent-escapes: no query, fragment or space.
bool IsBasePath(std::string_view path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) continue;
    if (c != '%' || i + 2 >= path.size() || !IsHexDigit(path[i + 1]) || !IsHexDigit(path[i + 2]))
      return false;
    i += 2;
  }
  return true;
}

// An http:// or https:// URL with a host, no user information and a plain base path. The
// library checks it again and refuses, with nothing sent, any URL it cannot use.
bool IsServiceUrl(std::string_view value) {
  const auto starts_with_no_case = [&](std::string_view scheme) {
    if (value.size() < scheme.size()) return false;
    return std::equal(scheme.begin(), scheme.end(), value.begin(), [](char expected, char c) {
      return (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) == expected;
    });
  };
  std::string_view rest;
  if (starts_with_no_case("http://"))
    rest = value.substr(7);
  else if (starts_with_no_case("https://"))
    rest = value.substr(8);
  else
    return false;
  const std::size_t slash = rest.find('/');
  const std::string_view authority = rest.substr(0, slash);
  return IsHostAndPort(authority) &&
         (slash == std::string_view::npos || IsBasePath(rest.substr(slash)));
}

}  // namespace

std::u16string QueryServerAddress() {
  const char* value = std::getenv("CHECKPASS_SERVER");
  if (value == nullptr || *value == '\0') return kDefaultServerAddress;
  const std::string_view text(value);
  if (!IsHostAndPort(text) && !IsServiceUrl(text)) {
    // The value itself is not repeated: it may hold a password meant for the service.
    std::fputs(
        "checkpass: CHECKPASS_SERVER is not host, host:port or an http:// or https:// URL; "
        "no query is sent\n",
        stderr);
    return {};
  }
  return std::u16string(text.begin(), text.end());
}
