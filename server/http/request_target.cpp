#include "http/request_target.h"

#include <strings.h>

#include "store/digest.h"

namespace checkpass::server {

namespace {

bool StartsWithCaseless(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         ::strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// The host of an authority: without the user information and the port.
std::string_view HostOf(std::string_view authority) {
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  if (authority.starts_with('[')) return authority.substr(0, authority.find(']') + 1);
  return authority.substr(0, authority.find(':'));
}

// The target without "http://authority" or "https://authority", when it has one.
std::optional<std::string_view> StripScheme(std::string_view target) {
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (!StartsWithCaseless(target, scheme)) continue;
    const std::string_view rest = target.substr(scheme.size());
    const std::size_t slash = rest.find_first_of("/?");
    // An http or https URI must name a host: "http:///cloud2" and "http://:80/" do not.
    if (HostOf(rest.substr(0, slash)).empty()) return std::nullopt;
    if (slash == std::string_view::npos) return "/";
    if (rest[slash] == '?') return std::nullopt;  // "http://host?x" names no path
    return rest.substr(slash);
  }
  if (target.starts_with('/')) return target;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PathOfRequestTarget(std::string_view target) {
  auto path = StripScheme(target);
  if (!path) return std::nullopt;
  path = path->substr(0, path->find('?'));
  std::string decoded;
  decoded.reserve(path->size());
  for (std::size_t i = 0; i < path->size(); ++i) {
    const char c = (*path)[i];
    if (c == '%' && i + 2 < path->size() && HexDigitValue((*path)[i + 1]) >= 0 &&
        HexDigitValue((*path)[i + 2]) >= 0) {
      const char escaped =
          static_cast<char>(HexDigitValue((*path)[i + 1]) << 4 | HexDigitValue((*path)[i + 2]));
      // An escaped slash is data within a segment, not a separator: it stays escaped, so
      // that "/range%2F5F4DC" is not routed as "/range/5F4DC".
      if (escaped == '/') {
        decoded.append(path->substr(i, 3));
      } else {
        decoded.push_back(escaped);
      }
      i += 2;
    } else {
      decoded.push_back(c);  // a '%' without two digits stands for itself
    }
    if (decoded.back() == '\0') return std::nullopt;
  }
  return decoded;
}

std::string_view QueryOfRequestTarget(std::string_view target) {
  const std::size_t mark = target.find('?');
  if (mark == std::string_view::npos) return {};
  const std::string_view query = target.substr(mark + 1);
  return query.substr(0, query.find('#'));
}

}  // namespace checkpass::server
