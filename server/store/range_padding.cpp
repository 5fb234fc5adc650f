#include "store/range_padding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace checkpass::server {

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

// Random bytes for count suffixes, each suffix_digits hexadecimal digits (two a byte; an odd
// last digit takes the high half of its byte).
struct RandomSuffixes {
  RandomSuffixes(std::size_t count, std::size_t suffix_digits, PaddingRandom& random)
      : digits(suffix_digits), bytes_each((suffix_digits + 1) / 2), bytes(count * bytes_each) {
    random.Fill(bytes.data(), bytes.size());
    if (digits % 2 == 1) {
      for (std::size_t i = 0; i < count; ++i) bytes[i * bytes_each + bytes_each - 1] &= 0xF0;
    }
  }
  ~RandomSuffixes() { std::memset(bytes.data(), 0, bytes.size()); }
  RandomSuffixes(const RandomSuffixes&) = delete;
  RandomSuffixes& operator=(const RandomSuffixes&) = delete;

  const unsigned char* Of(std::size_t i) const { return bytes.data() + i * bytes_each; }

  // The order of the suffixes' texts: that of their bytes ('0'-'9' sort before 'A'-'F', so
  // the digits' order is the bytes' order). Counted out by the first byte, then each small
  // bucket sorted in place.
  std::vector<std::size_t> Order() const {
    const std::size_t count = bytes.size() / bytes_each;
    constexpr std::size_t kBuckets = 256;
    const auto bucket = [&](std::size_t i) { return std::size_t{Of(i)[0]}; };
    std::vector<std::uint32_t> starts(kBuckets + 1, 0);
    for (std::size_t i = 0; i < count; ++i) ++starts[bucket(i) + 1];
    for (std::size_t b = 0; b < kBuckets; ++b) starts[b + 1] += starts[b];
    std::vector<std::size_t> order(count);
    std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t i = 0; i < count; ++i) order[next[bucket(i)]++] = i;
    const auto before = [&](std::size_t x, std::size_t y) {
      return std::memcmp(Of(x), Of(y), bytes_each) < 0;
    };
    for (std::size_t b = 0; b < kBuckets; ++b) {
      if (starts[b + 1] - starts[b] > 1) {
        std::sort(order.begin() + starts[b], order.begin() + starts[b + 1], before);
      }
    }
    return order;
  }

  // Writes suffix i as upper-case digits.
  void Write(std::size_t i, char* out) const {
    const unsigned char* from = Of(i);
    for (std::size_t b = 0; b < digits / 2; ++b) {
      out[2 * b] = kUpperHex[from[b] >> 4];
      out[2 * b + 1] = kUpperHex[from[b] & 0xF];
    }
    if (digits % 2 == 1) out[digits - 1] = kUpperHex[from[digits / 2] >> 4];
  }

  std::size_t digits;
  std::size_t bytes_each;
  std::vector<unsigned char> bytes;
};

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

  const RandomSuffixes suffixes(count, suffix_digits, random);
  const std::vector<std::size_t> order = suffixes.Order();

  std::string body(length, '0');
  char* out = body.data();
  std::size_t next_listed = 0;  // where the next listed line starts in lines
  // Copies the listed lines whose suffixes come before suffix (all of them for null).
  const auto copy_listed_before = [&](const char* suffix) {
    while (next_listed < lines.size()) {
      const std::size_t end = lines.find('\n', next_listed);
      const std::size_t line_end = end == std::string_view::npos ? lines.size() : end + 1;
      const std::size_t digits = std::min(suffix_digits, line_end - next_listed);
      if (suffix && std::memcmp(lines.data() + next_listed, suffix, digits) >= 0) return;
      std::memcpy(out, lines.data() + next_listed, line_end - next_listed);
      out += line_end - next_listed;
      next_listed = line_end;
    }
  };
  std::string suffix(suffix_digits, '0');
  for (std::size_t i = 0; i < count; ++i) {
    suffixes.Write(order[i], suffix.data());
    copy_listed_before(suffix.data());
    std::memcpy(out, suffix.data(), suffix_digits);
    out += suffix_digits;
    *out++ = ':';
    out += zeros[order[i]] + 1;  // the count's zeros, already in place
    *out++ = '\r';
    *out++ = '\n';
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
