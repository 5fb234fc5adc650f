// The path of an HTTP request target as the service routes it, read from the target as the
// client sent it: origin form ("/cloud2?x") or absolute form ("http://host/cloud2"), the
// query string dropped and percent escapes decoded (all but an escaped slash, which stays as
// it was sent: "%2F" is data, not a separator).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace checkpass::server {

// None when the target is neither form (such as "*" or "cloud2"), names an empty host
// ("http:///cloud2"), or when its path decodes
// to a NUL byte, which would make it compare as a shorter path than it is.
std::optional<std::string> PathOfRequestTarget(std::string_view target);

// The query string of the target (after its first '?', without a fragment), as sent.
std::string_view QueryOfRequestTarget(std::string_view target);

}  // namespace checkpass::server
