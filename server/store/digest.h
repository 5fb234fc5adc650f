// A 16-byte MD5 digest and its 32-digit hexadecimal text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace checkpass::server {

using Md5Digest = std::array<std::uint8_t, 16>;

inline constexpr std::size_t kDigestHexLength = 32;

// Value of one hexadecimal digit (either case), or -1.
template <typename Char>
constexpr int HexDigitValue(Char c) {
  if (c >= Char('0') && c <= Char('9')) return int(c - Char('0'));
  if (c >= Char('a') && c <= Char('f')) return int(c - Char('a')) + 10;
  if (c >= Char('A') && c <= Char('F')) return int(c - Char('A')) + 10;
  return -1;
}

// Reads exactly 32 hexadecimal digits, either case; anything else gives none.
template <typename Char>
std::optional<Md5Digest> ParseHexDigest(std::basic_string_view<Char> text) {
  if (text.size() != kDigestHexLength) return std::nullopt;
  Md5Digest digest{};
  for (std::size_t i = 0; i < digest.size(); ++i) {
    const int high = HexDigitValue(text[2 * i]);
    const int low = HexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    digest[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return digest;
}

// Lower-case hexadecimal text of a digest (for tests and tools; the service never prints one).
std::string DigestToHex(const Md5Digest& digest);

}  // namespace checkpass::server
