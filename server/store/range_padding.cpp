#include "store/range_padding.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace checkpass::server {

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

// count random suffixes of suffix_digits upper-case hexadecimal digits, one after another.
std::string RandomSuffixes(std::size_t count, std::size_t suffix_digits, PaddingRandom& random) {
  const std::size_t bytes_each = (suffix_digits + 1) / 2;
  std::vector<unsigned char> bytes(count * bytes_each);
  random.Fill(bytes.data(), bytes.size());
  std::string suffixes(count * suffix_digits, '0');
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* from = bytes.data() + i * bytes_each;
    char* to = suffixes.data() + i * suffix_digits;
    for (std::size_t d = 0; d < suffix_digits; ++d) {
      const unsigned char byte = from[d / 2];
      to[d] = kUpperHex[d % 2 == 0 ? byte >> 4 : byte & 0xF];
    }
  }
  std::memset(bytes.data(), 0, bytes.size());
  return suffixes;
}

// Leading zeros for each padding line so that the lines add up to exactly extra bytes
// beyond their shortest form; spread over randomly chosen lines.
std::vector<std::size_t> LeadingZeros(std::size_t lines, std::size_t extra, PaddingRandom& random) {
  std::vector<std::size_t> zeros(lines, 0);
  while (extra > 0) {
    const std::size_t line = random.Between(0, lines - 1);
    const std::size_t room = kMaxPaddingZeros - 1 - zeros[line];
    const std::size_t add = std::min(room, random.Between(1, extra));
    zeros[line] += add;
    extra -= add;
  }
  return zeros;
}

}  // namespace

PaddedLengths PaddedLengthSpan(std::size_t suffix_digits) {
  // The longest listed line: suffix, colon, ten digits of a count, CR LF.
  const std::size_t longest_listed = suffix_digits + 1 + 10 + 2;
  const std::size_t least = kHiddenListedLines * longest_listed + LeastPadding(suffix_digits);
  return {least, least + kPaddedSpanLines * ShortestPaddingLine(suffix_digits)};
}

std::size_t MaxHiddenLength(std::size_t suffix_digits) {
  return PaddedLengthSpan(suffix_digits).least - LeastPadding(suffix_digits);
}

std::string PadRangeLines(std::string_view lines, std::size_t suffix_digits, std::size_t length,
                          PaddingRandom& random) {
  const std::size_t shortest = ShortestPaddingLine(suffix_digits);
  if (length < lines.size() + LeastPadding(suffix_digits)) return std::string(lines);
  const std::size_t room = length - lines.size();
  // As many lines as fit at their shortest; the rest goes into leading zeros, at most
  // kMaxPaddingZeros - 1 a line, which the two or more lines always hold.
  const std::size_t count = room / shortest;
  const std::vector<std::size_t> zeros = LeadingZeros(count, room % shortest, random);

  const std::string suffixes = RandomSuffixes(count, suffix_digits, random);
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::memcmp(suffixes.data() + a * suffix_digits, suffixes.data() + b * suffix_digits,
                       suffix_digits) < 0;
  });

  std::string body;
  body.reserve(length);
  std::size_t next_listed = 0;  // where the next listed line starts in lines
  const auto copy_listed_before = [&](const char* suffix) {
    while (next_listed < lines.size()) {
      const std::size_t end = lines.find('\n', next_listed);
      const std::size_t line_end = end == std::string_view::npos ? lines.size() : end + 1;
      const std::size_t digits = std::min(suffix_digits, line_end - next_listed);
      if (suffix && std::memcmp(lines.data() + next_listed, suffix, digits) >= 0) return;
      body.append(lines.substr(next_listed, line_end - next_listed));
      next_listed = line_end;
    }
  };
  for (std::size_t i = 0; i < count; ++i) {
    const char* suffix = suffixes.data() + order[i] * suffix_digits;
    copy_listed_before(suffix);
    body.append(suffix, suffix_digits);
    body.push_back(':');
    body.append(zeros[order[i]] + 1, '0');
    body.append("\r\n");
  }
  copy_listed_before(nullptr);
  return body;
}

std::string PadRangeAnswer(std::string_view lines, std::size_t suffix_digits,
                           PaddingRandom& random) {
  const PaddedLengths span = PaddedLengthSpan(suffix_digits);
  const std::size_t width = span.most - span.least;
  const std::size_t least = std::max(span.least, lines.size() + LeastPadding(suffix_digits));
  return PadRangeLines(lines, suffix_digits, random.Between(least, least + width), random);
}

}  // namespace checkpass::server
