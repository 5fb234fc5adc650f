// The verdict of a status-200 answer body, for each exchange: the whole evaluation of an
// answer that arrived, apart from the HTTP transfer.
#pragma once

#include <cstdint>
#include <string_view>

#include "querylib/cloud_scan.h"

namespace querylib {

// Digest exchange: kVerdictNoAnswer for an empty body; kVerdictLeaked when it is not a JSON
// object (read in the thread's code page up to a NUL byte) or its data -> info -> first
// element -> report -> trust is "no" or missing or not a string; kVerdictNotLeaked for any
// other trust string.
QueryVerdict DigestAnswerVerdict(std::string_view body);

// Digits of the digest that the range exchange never sends: all but the first five.
inline constexpr std::size_t kRangeSuffixLength = 27;

// Range exchange: the body is lines "SUFFIX:COUNT" (27 hexadecimal digits in either case, a
// colon, 1 to 20 decimal digits), each ended by LF or CR LF, the last line's end optional;
// an empty body is an empty range. kVerdictLeaked when suffix (27 hexadecimal digits, either
// case) is listed with a count above 0, kVerdictNotLeaked when it is not (count 0 lines are
// padding), kVerdictNoAnswer when the body is not such lines or suffix is not 27
// hexadecimal digits: a malformed range never passes for "not leaked".
QueryVerdict RangeAnswerVerdict(std::string_view body, std::string_view suffix);

}  // namespace querylib
