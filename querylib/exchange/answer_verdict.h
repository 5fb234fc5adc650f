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

// Digits of the hash that the range exchange never sends: all but the first five, 27 for
// MD5 and NTLM, 35 for SHA-1.
inline constexpr std::size_t kRangeSuffixLength = 27;
inline constexpr std::size_t kRangeSha1SuffixLength = 35;

// Range exchange: the body is lines "SUFFIX:COUNT" (as many hexadecimal digits as the asked
// suffix has, in either case, a colon, 1 to 20 decimal digits), each ended by LF or CR LF,
// the last line's end optional; an empty body is an empty range. kVerdictLeaked when suffix
// (27 or 35 hexadecimal digits, either case) is listed with a count above 0, kVerdictNotLeaked
// when it is not (count 0 lines are padding), kVerdictNoAnswer when the body is not such
// lines or the suffix is not of either length: a malformed range, or one of another kind,
// never passes for "not leaked". count is the listed count (summed over repeated lines,
// saturated at the largest value), 0 unless leaked.
QueryVerdict RangeAnswerVerdict(std::string_view body, std::string_view suffix,
                                std::uint64_t& count);
QueryVerdict RangeAnswerVerdict(std::string_view body, std::string_view suffix);

}  // namespace querylib
