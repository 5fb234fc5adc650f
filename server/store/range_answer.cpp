#include "store/range_answer.h"

#include "store/digest_search.h"

namespace checkpass::server {

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr std::size_t kSuffixDigits = kRangeSuffixDigits;
// Changes every tag when the answers' form changes.
constexpr std::uint64_t kTagFormat = 1;

// The low `digits` hexadecimal digits of value, upper case, most significant first.
char* WriteHex(char* out, std::uint64_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = kUpperHex[value & 0xF];
    value >>= 4;
  }
  return out + digits;
}

char* WriteDecimal(char* out, std::uint32_t value) {
  char digits[10];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (length > 0) *out++ = digits[--length];
  return out;
}

// The 27 digits after the prefix: the low 44 bits of the leading word, then the other 64.
char* WriteSuffix(char* out, std::uint64_t high, std::uint64_t low) {
  out = WriteHex(out, high, 11);
  return WriteHex(out, low, 16);
}

// One step of the tag's hash (the finaliser of splitmix64 over the running value).
std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) {
  std::uint64_t x = hash ^ word;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

}  // namespace

std::optional<std::uint32_t> ParseRangePrefix(std::string_view text) {
  if (text.size() != kRangePrefixDigits) return std::nullopt;
  std::uint32_t prefix = 0;
  for (char c : text) {
    const int value = HexDigitValue(c);
    if (value < 0) return std::nullopt;
    prefix = prefix << 4 | static_cast<std::uint32_t>(value);
  }
  return prefix;
}

std::string RangePrefixText(std::uint32_t prefix) {
  std::string text(kRangePrefixDigits, '0');
  WriteHex(text.data(), prefix, kRangePrefixDigits);
  return text;
}

void AppendRangeLines(std::span<const RangeEntry> entries, std::string& body) {
  // Suffix, colon, at most ten digits, CR LF.
  constexpr std::size_t kMaxLine = kSuffixDigits + 1 + 10 + 2;
  const std::size_t start = body.size();
  body.resize(start + entries.size() * kMaxLine);
  char* out = body.data() + start;
  for (const RangeEntry& entry : entries) {
    const DigestKey key(entry.digest);
    out = WriteSuffix(out, key.high, key.low);
    *out++ = ':';
    out = WriteDecimal(out, entry.count);
    *out++ = '\r';
    *out++ = '\n';
  }
  body.resize(static_cast<std::size_t>(out - body.data()));
}

std::string RangeEntityTag(std::uint32_t prefix, std::span<const RangeEntry> entries) {
  std::uint64_t hash = Mix(kTagFormat, prefix);
  for (const RangeEntry& entry : entries) {
    const DigestKey key(entry.digest);
    hash = Mix(Mix(Mix(hash, key.high), key.low), entry.count);
  }
  hash = Mix(hash, entries.size());
  std::string tag(18, '"');
  WriteHex(tag.data() + 1, hash, 16);
  return tag;
}

}  // namespace checkpass::server
