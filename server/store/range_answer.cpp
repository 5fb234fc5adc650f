#include "store/range_answer.h"

#include <algorithm>

namespace checkpass::server {

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";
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

// The digits of the hash after the prefix, upper case.
char* WriteSuffix(char* out, const AnyDigest& digest, std::size_t bytes) {
  *out++ = kUpperHex[digest[2] & 0xF];
  for (std::size_t i = 3; i < bytes; ++i) {
    *out++ = kUpperHex[digest[i] >> 4];
    *out++ = kUpperHex[digest[i] & 0xF];
  }
  return out;
}

// A word of the hash as the tag hashes it: bytes at..at+8, big-endian.
std::uint64_t WordAt(const AnyDigest& digest, std::size_t at) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < 8; ++i) word = word << 8 | digest[at + i];
  return word;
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

std::size_t RangeSuffixDigits(DigestKind kind) {
  return DigestHexDigits(kind) - kRangePrefixDigits;
}

void AppendRangeLines(DigestKind kind, std::span<const RangeEntry> entries, std::string& body) {
  const std::size_t bytes = DigestBytes(kind);
  // Suffix, colon, at most ten digits, CR LF.
  const std::size_t max_line = RangeSuffixDigits(kind) + 1 + 10 + 2;
  const std::size_t start = body.size();
  body.resize(start + entries.size() * max_line);
  char* out = body.data() + start;
  for (const RangeEntry& entry : entries) {
    out = WriteSuffix(out, entry.digest, bytes);
    *out++ = ':';
    out = WriteDecimal(out, entry.count);
    *out++ = '\r';
    *out++ = '\n';
  }
  body.resize(static_cast<std::size_t>(out - body.data()));
}

std::string RangeEntityTag(DigestKind kind, std::uint32_t prefix,
                           std::span<const RangeEntry> entries) {
  // MD5's tags are those of the answers before there were kinds, so that caches keep them.
  std::uint64_t hash = Mix(kTagFormat, prefix);
  if (kind != DigestKind::kMd5) hash = Mix(hash, 0x6b696e6400u + KindIndex(kind));
  for (const RangeEntry& entry : entries) {
    hash = Mix(Mix(hash, WordAt(entry.digest, 0)), WordAt(entry.digest, 8));
    if (kind == DigestKind::kSha1) hash = Mix(hash, WordAt(entry.digest, 12));
    hash = Mix(hash, entry.count);
  }
  hash = Mix(hash, entries.size());
  std::string tag(18, '"');
  WriteHex(tag.data() + 1, hash, 16);
  return tag;
}

}  // namespace checkpass::server
