// The service's readers of request parts: a body to its digest through the strict JSON
// reading, and the range prefix of a path.
//
// Input: a byte picks the reader, the rest is its text.
//
// Beyond "no crash": a digest read from a body is the one the body names, in either case,
// and a body that is not JSON text starting with an object at its first byte is refused as
// such; a range prefix is accepted exactly when it is five hexadecimal digits, and prints
// back as them in upper case.
#include <cstdint>
#include <string>
#include <variant>

#include "store/digest.h"
#include "fuzz/support/fuzz_input.h"
#include "http/query_request.h"
#include "store/range_answer.h"

namespace {

using namespace checkpass::server;
using fuzzing::Expect;
constexpr const char* kTarget = "request_body";

void Body(std::string_view body) {
  const auto digest = ReadQueryDigest(body);
  if (body.empty() || body.front() != '{') {
    Expect(std::holds_alternative<RequestProblem>(digest) &&
               std::get<RequestProblem>(digest) == RequestProblem::kNotJsonObject,
           kTarget, "a body that does not start with an object was not refused as such");
  }
  if (const auto* found = std::get_if<Md5Digest>(&digest)) {
    // The body names the digest somewhere, in one case or the other.
    const std::string hex = DigestToHex(*found);
    std::string folded(body);
    for (char& c : folded) c = static_cast<char>(c >= 'A' && c <= 'F' ? c + 32 : c);
    Expect(folded.find(hex) != std::string::npos || body.find('\\') != std::string::npos, kTarget,
           "a digest the body does not name");
  }
}

void Prefix(std::string_view text) {
  const auto prefix = ParseRangePrefix(text);
  bool five_hex = text.size() == 5;
  for (char c : text) five_hex = five_hex && HexDigitValue(c) >= 0;
  Expect(prefix.has_value() == five_hex, kTarget, "a range prefix misjudged");
  if (!prefix) return;
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c);
  Expect(*prefix < (1u << 20) && RangePrefixText(*prefix) == upper, kTarget,
         "a range prefix prints back differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  if (input.Byte() & 1) {
    Prefix(input.Rest());
  } else {
    Body(input.Rest());
  }
  return 0;
}
