/*
 * Maps hash kinds to their names and back, and reads hexadecimal text into digest bytes through a
 * lookup table.
 */
#include "store/digest_kind.h"

namespace checkpass::server {

std::string_view DigestKindName(DigestKind kind) {
  switch (kind) {
    case DigestKind::kMd5:
      return "md5";
    case DigestKind::kSha1:
      return "sha1";
    case DigestKind::kNtlm:
      return "ntlm";
  }
  return "md5";
}

// Compares with DigestKindName's own output, so the two cannot disagree; the match is exact, and
// "MD5" gives none.
std::optional<DigestKind> ParseDigestKind(std::string_view name) {
  for (const DigestKind kind : kAllDigestKinds) {
    if (name == DigestKindName(kind)) return kind;
  }
  return std::nullopt;
}

std::optional<AnyDigest> ParseKindDigest(DigestKind kind, std::string_view text) {
  if (text.size() != DigestHexDigits(kind)) return std::nullopt;
  AnyDigest digest{};
  std::uint8_t invalid = 0;
  for (std::size_t i = 0; i < DigestBytes(kind); ++i) {
    const std::uint8_t high = kHexDigits.value[static_cast<unsigned char>(text[2 * i])];
    const std::uint8_t low = kHexDigits.value[static_cast<unsigned char>(text[2 * i + 1])];
    // A valid digit is at most 0x0F and an invalid one is 0xFF, so one test of the upper bits
    // after the loop finds a bad digit anywhere.
    invalid |= high | low;
    digest[i] = static_cast<std::uint8_t>(high << 4 | (low & 0xF));
  }
  if (invalid & 0xF0) return std::nullopt;
  return digest;
}

}  // namespace checkpass::server
