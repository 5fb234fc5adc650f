// Padding of range answers, so that an answer's length in bytes (and with it the lengths of
// the TLS records that carry it) says nothing about what the range holds. Padding lines are
// "SUFFIX:0" with random suffixes of the kind's length, the count sometimes written with
// leading zeros (at most 20 digits, which clients of the public convention read as 0) so
// that any length can be met exactly; they are placed among the listed lines in suffix
// order, as the listed lines themselves are sorted, so that no position tells them apart.
//
// Every function takes the kind's number of suffix digits (27 for MD5 and NTLM, 35 for
// SHA-1): the padding knows nothing else of the kind.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "store/padding_random.h"

namespace checkpass::server {

// Ranges of up to this many listed lines, with counts of up to ten digits, are hidden: the
// padded length is drawn from the same span whatever they hold. (A list of 100 million
// digests has about 95 a range, and well under 200 in its largest.)
inline constexpr std::size_t kHiddenListedLines = 1000;
// The span's width, in shortest padding lines.
inline constexpr std::size_t kPaddedSpanLines = 200;
// The count of a padding line: "0" with leading zeros, at most this many digits in all.
inline constexpr std::size_t kMaxPaddingZeros = 20;

// "SUFFIX:0\r\n", the shortest padding line.
constexpr std::size_t ShortestPaddingLine(std::size_t suffix_digits) {
  return suffix_digits + 4;
}

// The least number of bytes padding adds when it adds any: enough shortest lines (two at
// least) for their leading zeros to make up any remainder. From there on every length can
// be met exactly; one line alone cannot meet every length.
constexpr std::size_t LeastPadding(std::size_t suffix_digits) {
  const std::size_t most_remainder = ShortestPaddingLine(suffix_digits) - 1;
  const std::size_t zeros_a_line = kMaxPaddingZeros - 1;
  const std::size_t lines = (most_remainder + zeros_a_line - 1) / zeros_a_line;
  return (lines < 2 ? 2 : lines) * ShortestPaddingLine(suffix_digits);
}

// The span the service draws a padded answer's length from: wider than any real range's
// answer, so that for every range up to MaxHiddenLength the length is drawn from the same
// span, whatever the range holds.
struct PaddedLengths {
  std::size_t least = 0;
  std::size_t most = 0;
};
PaddedLengths PaddedLengthSpan(std::size_t suffix_digits);

// The longest answer of listed lines whose padded length still says nothing about it.
std::size_t MaxHiddenLength(std::size_t suffix_digits);

// The listed lines ("SUFFIX:COUNT\r\n", sorted by suffix) with padding lines among them, to
// exactly length bytes. length must be lines.size() (nothing added) or at least
// lines.size() + LeastPadding(suffix_digits); otherwise the lines come back as they are.
std::string PadRangeLines(std::string_view lines, std::size_t suffix_digits, std::size_t length,
                          PaddingRandom& random);

// The service's padding of one answer: a length drawn uniformly from PaddedLengthSpan (or,
// for a range longer than MaxHiddenLength, from a span as wide above its own length).
std::string PadRangeAnswer(std::string_view lines, std::size_t suffix_digits,
                           PaddingRandom& random);

}  // namespace checkpass::server
