// Reading the digest out of a query request body: the body is UTF-8 text of a JSON object
// whose "data" object holds a "data" array whose first element is an object with the
// digest as "md5", 32 hexadecimal digits in either case.
#pragma once

#include <cstddef>
#include <string_view>
#include <variant>

#include "digest.h"

namespace checkpass::server {

enum class RequestProblem {
  kNotUtf8,        // the body is not well-formed UTF-8
  kNotJsonObject,  // the text is not one JSON object starting at its first character
  kWrongShape,     // the object has no data → data → first element → md5 string
  kBadDigest,      // md5 is not 32 hexadecimal digits
};
inline constexpr std::size_t kRequestProblemCount = 4;

// The answer text for a request refused for that reason (never quoting the request).
std::string_view DescribeRequestProblem(RequestProblem problem);

std::variant<Md5Digest, RequestProblem> ReadQueryDigest(std::string_view body);

}  // namespace checkpass::server
