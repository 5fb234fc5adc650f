// The kind of hash a range request asks for: "mode=md5", "mode=sha1" or "mode=ntlm" in its
// query string (either case); none named means the service's default kind.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "store/digest_kind.h"

namespace checkpass::server {

// The kind named by the query string (without its '?'), or fallback when it names none;
// a one-line reason when mode is unknown, empty, or given twice with different values.
std::variant<DigestKind, std::string> RangeKindOfQuery(std::string_view query, DigestKind fallback);

}  // namespace checkpass::server
