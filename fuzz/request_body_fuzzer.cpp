// The service's readers of request parts: a body to its digest through strict UTF-8, and
// the range prefix of a path.
//
// Input: a byte picks the reader, the rest is its text.
//
// Beyond "no crash": DecodeUtf8 accepts exactly the well-formed UTF-8 that an independent
// check accepts, and its text encodes back to the same bytes; a digest read from a body is
// the one the body names, in either case; a range prefix is accepted exactly when it is
// five hexadecimal digits, and prints back as them in upper case.
#include <cstdint>
#include <string>

#include "digest.h"
#include "fuzz/support/fuzz_input.h"
#include "query_request.h"
#include "range_answer.h"
#include "utf8_decode.h"

namespace {

using namespace checkpass::server;
using fuzzing::Expect;
constexpr const char* kTarget = "request_body";

// Well-formed UTF-8 by the table of the Unicode standard (its table 3-7), byte by byte.
bool WellFormedUtf8(std::string_view bytes) {
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  auto in = [&](std::size_t k, unsigned low, unsigned high) {
    return k < bytes.size() && at(k) >= low && at(k) <= high;
  };
  while (i < bytes.size()) {
    const unsigned b = at(i);
    if (b <= 0x7F) {
      i += 1;
    } else if (b >= 0xC2 && b <= 0xDF && in(i + 1, 0x80, 0xBF)) {
      i += 2;
    } else if (b == 0xE0 && in(i + 1, 0xA0, 0xBF) && in(i + 2, 0x80, 0xBF)) {
      i += 3;
    } else if (((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) && in(i + 1, 0x80, 0xBF) &&
               in(i + 2, 0x80, 0xBF)) {
      i += 3;
    } else if (b == 0xED && in(i + 1, 0x80, 0x9F) && in(i + 2, 0x80, 0xBF)) {
      i += 3;
    } else if (b == 0xF0 && in(i + 1, 0x90, 0xBF) && in(i + 2, 0x80, 0xBF) &&
               in(i + 3, 0x80, 0xBF)) {
      i += 4;
    } else if (b >= 0xF1 && b <= 0xF3 && in(i + 1, 0x80, 0xBF) && in(i + 2, 0x80, 0xBF) &&
               in(i + 3, 0x80, 0xBF)) {
      i += 4;
    } else if (b == 0xF4 && in(i + 1, 0x80, 0x8F) && in(i + 2, 0x80, 0xBF) &&
               in(i + 3, 0x80, 0xBF)) {
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

std::string EncodeUtf8(const std::u16string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      bytes += static_cast<char>(0xC0 | c >> 6);
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes += static_cast<char>(0xE0 | c >> 12);
      bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes += static_cast<char>(0xF0 | c >> 18);
      bytes += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return bytes;
}

void Body(std::string_view body) {
  const auto text = DecodeUtf8(body);
  Expect(text.has_value() == WellFormedUtf8(body), kTarget,
         "UTF-8 decoding disagrees with the standard's table");
  if (text) Expect(EncodeUtf8(*text) == body, kTarget, "decoded text encodes differently");
  const auto digest = ReadQueryDigest(body);
  if (!text) {
    Expect(std::holds_alternative<RequestProblem>(digest) &&
               std::get<RequestProblem>(digest) == RequestProblem::kNotUtf8,
           kTarget, "a body that is not UTF-8 was not refused as such");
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
