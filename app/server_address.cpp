#include "server_address.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

constexpr const char16_t* kDefaultServerAddress = u"127.0.0.1:8391";

// A host name, an IPv4 or bracketed IPv6 address, and an optional port: nothing that
// could add a path, a query, user information or a second header to the URL.
bool IsHostAndPort(std::string_view value) {
  if (value.empty()) return false;
  for (char c : value) {
    bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '.' || c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
    if (!allowed) return false;
  }
  return true;
}

// A URL goes to the library as it stands: the library takes only the forms it can use and
// gives "no answer" for any other, rather than asking another service than the one named.
bool IsServiceUrl(std::string_view value) {
  const auto starts_with_no_case = [&](std::string_view scheme) {
    if (value.size() < scheme.size()) return false;
    return std::equal(scheme.begin(), scheme.end(), value.begin(), [](char expected, char c) {
      return (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) == expected;
    });
  };
  return starts_with_no_case("http://") || starts_with_no_case("https://");
}

}  // namespace

std::u16string QueryServerAddress() {
  const char* value = std::getenv("CHECKPASS_SERVER");
  if (value == nullptr || !(IsHostAndPort(value) || IsServiceUrl(value))) {
    return kDefaultServerAddress;
  }
  std::string_view text(value);
  return std::u16string(text.begin(), text.end());
}
