// A whole number in a given span, read from an option's text: the command line and sync's
// arguments read their counts alike.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace checkpass::server {

// The number the whole text writes in decimal, when it lies from low to high; none otherwise.
inline std::optional<unsigned> WholeNumberIn(std::string_view text, unsigned low, unsigned high) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
      value > high) {
    return std::nullopt;
  }
  return value;
}

}  // namespace checkpass::server
