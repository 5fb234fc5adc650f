// Strict UTF-8 to UTF-16 decoding of request bodies.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace checkpass::server {

// The UTF-16 text of well-formed UTF-8, or none for any ill-formed sequence: stray or
// missing continuation bytes, overlong forms, surrogate code points, values past U+10FFFF.
std::optional<std::u16string> DecodeUtf8(std::string_view bytes);

}  // namespace checkpass::server
