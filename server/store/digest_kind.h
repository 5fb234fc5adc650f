// The kinds of hash the service holds and answers ranges of: MD5 (checkpass's own, of the
// code page's bytes), SHA-1 (of the UTF-8 form, as the public leak corpus is published)
// and NTLM (MD4 of the UTF-16LE form). A hash is kept as up to 20 bytes, the first
// DigestBytes(kind) of which are used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace checkpass::server {

enum class DigestKind : std::uint8_t { kMd5 = 0, kSha1 = 1, kNtlm = 2 };

inline constexpr std::size_t kDigestKindCount = 3;
inline constexpr std::array<DigestKind, kDigestKindCount> kAllDigestKinds = {
    DigestKind::kMd5, DigestKind::kSha1, DigestKind::kNtlm};

inline constexpr std::size_t kMaxDigestBytes = 20;
using AnyDigest = std::array<std::uint8_t, kMaxDigestBytes>;

constexpr std::size_t DigestBytes(DigestKind kind) {
  return kind == DigestKind::kSha1 ? 20 : 16;
}
constexpr std::size_t DigestHexDigits(DigestKind kind) {
  return 2 * DigestBytes(kind);
}
constexpr std::size_t KindIndex(DigestKind kind) {
  return static_cast<std::size_t>(kind);
}

// "md5", "sha1", "ntlm": the value of mode= and of the --mode options.
std::string_view DigestKindName(DigestKind kind);
std::optional<DigestKind> ParseDigestKind(std::string_view name);

// An MD5 digest in the wider form.
inline AnyDigest WidenDigest(const std::array<std::uint8_t, 16>& digest) {
  AnyDigest wide{};
  for (std::size_t i = 0; i < digest.size(); ++i) wide[i] = digest[i];
  return wide;
}

// The value of each byte as a hexadecimal digit (either case), or 0xFF: one load a digit
// where lists of a billion lines are read.
struct HexDigitTable {
  std::uint8_t value[256] = {};
  constexpr HexDigitTable() {
    for (int c = 0; c < 256; ++c) {
      value[c] = c >= '0' && c <= '9'   ? static_cast<std::uint8_t>(c - '0')
                 : c >= 'a' && c <= 'f' ? static_cast<std::uint8_t>(c - 'a' + 10)
                 : c >= 'A' && c <= 'F' ? static_cast<std::uint8_t>(c - 'A' + 10)
                                        : 0xFF;
    }
  }
};
inline constexpr HexDigitTable kHexDigits;

// Reads exactly DigestHexDigits(kind) hexadecimal digits, either case, into the first
// DigestBytes(kind) bytes (the rest zero); anything else gives none.
std::optional<AnyDigest> ParseKindDigest(DigestKind kind, std::string_view text);

}  // namespace checkpass::server
