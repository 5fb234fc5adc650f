#include "store/digest_kind.h"

#include "store/digest.h"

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

std::optional<DigestKind> ParseDigestKind(std::string_view name) {
  for (const DigestKind kind : kAllDigestKinds) {
    if (name == DigestKindName(kind)) return kind;
  }
  return std::nullopt;
}

std::optional<AnyDigest> ParseKindDigest(DigestKind kind, std::string_view text) {
  if (text.size() != DigestHexDigits(kind)) return std::nullopt;
  AnyDigest digest{};
  for (std::size_t i = 0; i < DigestBytes(kind); ++i) {
    const int high = HexDigitValue(text[2 * i]);
    const int low = HexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    digest[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return digest;
}

}  // namespace checkpass::server
