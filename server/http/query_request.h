// Reading the digest out of a query request body: exactly one JSON object (strict syntax:
// no trailing data, commas where they belong, no duplicate member names), starting at the
// body's first byte, whose "data" object holds a "data" array whose first element is an
// object with the digest as "md5", 32 hexadecimal digits in either case. Strings need not
// be UTF-8: a client under a double-byte code page sends its identity fields in that code
// page, and they are read as bytes; the digest is ASCII whatever the code page.
#pragma once

#include <cstddef>
#include <string_view>
#include <variant>

#include "store/digest.h"

namespace checkpass::server {

enum class RequestProblem {
  kNotJsonObject,  // the body is not exactly one JSON object starting at its first byte
  kWrongShape,     // the object has no data → data → first element → md5 string
  kBadDigest,      // md5 is not 32 hexadecimal digits
};

// The answer text for a request refused for that reason (never quoting the request).
std::string_view DescribeRequestProblem(RequestProblem problem);

std::variant<Md5Digest, RequestProblem> ReadQueryDigest(std::string_view body);

}  // namespace checkpass::server
