/*
 * Hashes a password into the front of a zero-filled AnyDigest. MD5 and SHA-1 take the bytes as
 * given, while NTLM first passes them through the strict UTF-8 decoder, whose refusal becomes an
 * empty result. The decoded text lands in a member buffer reused from call to call, so two threads
 * must not hash through one object at once.
 */
#include "store/password_hashes.h"

#include <nettle/md4.h>
#include <nettle/sha1.h>

#include <algorithm>

namespace checkpass::server {

namespace {

// The length of the UTF-8 sequence that starts with lead and the bits the lead carries;
// 0 for a byte that cannot start one.
int SequenceLength(unsigned char lead, char32_t& value) {
  if (lead < 0x80) {
    value = lead;
    return 1;
  }
  // C0 and C1 could only begin overlong forms of values below 0x80, so two-byte leads start at C2.
  if (lead >= 0xC2 && lead < 0xE0) {
    value = lead & 0x1Fu;
    return 2;
  }
  if (lead >= 0xE0 && lead < 0xF0) {
    value = lead & 0x0Fu;
    return 3;
  }
  if (lead >= 0xF0 && lead < 0xF5) {
    value = lead & 0x07u;
    return 4;
  }
  return 0;
}

}  // namespace

bool Utf8ToUtf16(std::string_view text, std::u16string& out) {
  // Indexed by sequence length: the smallest value that needs that many bytes. E0 80 80 decodes to
  // 0, below 0x800, and is refused as overlong.
  static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    char32_t value = 0;
    const int length = SequenceLength(static_cast<unsigned char>(text[i]), value);
    // Checked before the continuation bytes are read, so a sequence cut off at the end never reads
    // past text. On failure out keeps the units decoded so far.
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0u) != 0x80u) return false;
      value = value << 6 | (next & 0x3Fu);
    }
    if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
      return false;
    }
    if (value < 0x10000) {
      out.push_back(static_cast<char16_t>(value));
    } else {
      // U+1F600 leaves 0xF600 here: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200,
      // give DE00.
      value -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    }
    i += static_cast<std::size_t>(length);
  }
  return true;
}

std::optional<AnyDigest> PasswordHasher::Hash(DigestKind kind, std::string_view password) {
  AnyDigest digest{};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(password.data());
  switch (kind) {
    case DigestKind::kMd5: {
      const Md5Digest md5 = md5_.Hash(password);
      std::copy(md5.begin(), md5.end(), digest.begin());
      return digest;
    }
    case DigestKind::kSha1: {
      sha1_ctx context;
      sha1_init(&context);
      sha1_update(&context, password.size(), bytes);
      sha1_digest(&context, SHA1_DIGEST_SIZE, digest.data());
      return digest;
    }
    case DigestKind::kNtlm: {
      if (!Utf8ToUtf16(password, utf16_)) return std::nullopt;
      std::string little_endian;
      little_endian.reserve(2 * utf16_.size());
      // Splitting each unit by hand puts the low byte first whatever the host's byte order.
      for (const char16_t unit : utf16_) {
        little_endian.push_back(static_cast<char>(unit & 0xFF));
        little_endian.push_back(static_cast<char>(unit >> 8));
      }
      md4_ctx context;
      md4_init(&context);
      md4_update(&context, little_endian.size(),
                 reinterpret_cast<const std::uint8_t*>(little_endian.data()));
      md4_digest(&context, MD4_DIGEST_SIZE, digest.data());
      return digest;
    }
  }
  return std::nullopt;
}

}  // namespace checkpass::server
