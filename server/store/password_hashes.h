// The hash of a password of each kind, as the lists the service serves were made: MD5 of
// the bytes as they stand (through the program's own MD5), SHA-1 of the bytes (UTF-8 text,
// as the public corpus hashes it), NTLM = MD4 of the UTF-16LE form of the bytes read as
// UTF-8. SHA-1 and MD4 come from nettle.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/digest_kind.h"
#include "store/md5_hasher.h"

namespace checkpass::server {

class PasswordHasher {
 public:
  // None for NTLM when the bytes are not UTF-8 (they name no UTF-16 text).
  std::optional<AnyDigest> Hash(DigestKind kind, std::string_view password);

 private:
  Md5Hasher md5_;
  std::u16string utf16_;
};

// The UTF-16 form of UTF-8 text; false when it is not UTF-8 (overlong forms, surrogates and
// values past U+10FFFF included).
bool Utf8ToUtf16(std::string_view text, std::u16string& out);

}  // namespace checkpass::server
