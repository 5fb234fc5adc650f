/*
 * Writes each digest byte as two lower-case digits, high half first, so that 0x3A becomes "3a" in
 * the text.
 */
#include "store/digest.h"

namespace checkpass::server {

std::string DigestToHex(const Md5Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(kDigestHexLength);
  for (std::uint8_t byte : digest) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0xF]);
  }
  return text;
}

}  // namespace checkpass::server
