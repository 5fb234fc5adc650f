/*
 * Hashes a password and finds its count in a range answer, so that a test can check an answer
 * against a second implementation. CountInRange cuts the body up with RangeLines and compares only
 * what follows the first five digits of the hash, so the body must be the answer for those same
 * five digits.
 */
#include "convention_client.h"

#include <openssl/sha.h>

#include "test_support.h"

namespace checkpass::server::testing {

std::string Sha1Hex(std::string_view password) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(password.data()), password.size(), digest);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const unsigned char byte : digest) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0xF]);
  }
  return hex;
}

std::vector<std::string> RangeLines(const std::string& body) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < body.size()) {
    std::size_t end = body.find("\r\n", at);
    if (end == std::string::npos) end = body.size();
    lines.push_back(body.substr(at, end - at));
    // Steps over the CR LF. With none found, this lands past the end and stops the loop, after the
    // unterminated last line has been kept.
    at = end + 2;
  }
  return lines;
}

long CountInRange(const std::string& body, std::string_view hash) {
  // A hash shorter than five digits makes substr throw std::out_of_range.
  const std::string suffix = Upper(std::string(hash.substr(5)));
  for (const std::string& line : RangeLines(body)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (Upper(line.substr(0, colon)) == suffix) return std::stol(line.substr(colon + 1));
  }
  return 0;
}

}  // namespace checkpass::server::testing
