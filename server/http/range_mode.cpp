#include "http/range_mode.h"

#include <strings.h>

namespace checkpass::server {

std::variant<DigestKind, std::string> RangeKindOfQuery(std::string_view query,
                                                       DigestKind fallback) {
  std::optional<DigestKind> named;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const std::size_t equals = pair.find('=');
    if (pair.substr(0, equals) != "mode") continue;
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
    std::optional<DigestKind> kind;
    for (const DigestKind candidate : kAllDigestKinds) {
      const std::string_view name = DigestKindName(candidate);
      if (value.size() == name.size() &&
          ::strncasecmp(value.data(), name.data(), name.size()) == 0) {
        kind = candidate;
      }
    }
    if (!kind) return std::string("unknown mode: the service answers mode=md5, sha1 or ntlm");
    if (named && *named != *kind) return std::string("mode is given twice with different kinds");
    named = kind;
  }
  return named.value_or(fallback);
}

}  // namespace checkpass::server
