#include "querylib/exchange/answer_verdict.h"

#include <array>
#include <cstdint>
#include <string>

#include "querylib/exchange/evaluate_response.h"
#include "querylib/exchange/thread_ansi_text.h"
#include <widejson/json_reader.h>

namespace querylib {
namespace {

constexpr std::size_t kMaxCountDigits = 20;

// 0 for the characters of a class, 1 for every other byte: a line is checked by OR-ing
// table entries, with one branch at its end instead of one a character.
struct ByteClasses {
  std::array<std::uint8_t, 256> not_hex{};
  std::array<std::uint8_t, 256> not_decimal{};
  constexpr ByteClasses() {
    for (int c = 0; c < 256; ++c) {
      const bool decimal = c >= '0' && c <= '9';
      const bool hex = decimal || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      not_hex[c] = hex ? 0 : 1;
      not_decimal[c] = decimal ? 0 : 1;
    }
  }
};
constexpr ByteClasses kClasses;

std::uint8_t NotHex(std::string_view text) {
  std::uint8_t bad = 0;
  for (char c : text) bad |= kClasses.not_hex[static_cast<unsigned char>(c)];
  return bad;
}

// Same digits in either case; both known to be hexadecimal of equal length, where setting
// bit 5 turns upper-case letters into lower case and leaves digits as they are.
bool SameHex(std::string_view a, std::string_view b) {
  unsigned differ = 0;
  for (std::size_t i = 0; i < a.size(); ++i) differ |= (a[i] | 0x20) ^ (b[i] | 0x20);
  return differ == 0;
}

enum class LineMatch { kMalformed, kOther, kListed };

// Adds the decimal digits to total, saturating at the largest value.
std::uint64_t AddCount(std::uint64_t total, std::string_view digits) {
  std::uint64_t value = 0;
  for (char c : digits) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
    value = value * 10 + digit;
  }
  return value > UINT64_MAX - total ? UINT64_MAX : total + value;
}

// One line without its end: SUFFIX:COUNT, with a suffix as long as the asked one.
LineMatch MatchLine(std::string_view line, std::string_view suffix, std::uint64_t& count) {
  const std::size_t length = suffix.size();
  if (line.size() < length + 2 || line.size() > length + 1 + kMaxCountDigits ||
      line[length] != ':') {
    return LineMatch::kMalformed;
  }
  const std::string_view listed = line.substr(0, length);
  const std::string_view digits = line.substr(length + 1);
  std::uint8_t bad = NotHex(listed);
  bool above_zero = false;
  for (char c : digits) {
    bad |= kClasses.not_decimal[static_cast<unsigned char>(c)];
    above_zero |= c != '0';
  }
  if (bad) return LineMatch::kMalformed;
  if (!above_zero || !SameHex(listed, suffix)) return LineMatch::kOther;
  count = AddCount(count, digits);
  return LineMatch::kListed;
}

}  // namespace

QueryVerdict DigestAnswerVerdict(std::string_view body) {
  if (body.empty()) return kVerdictNoAnswer;
  const std::u16string text = FromThreadAnsi(body);
  std::size_t consumed = 0;
  auto parsed = ParseObject(text.data(), text.size(), consumed);
  if (!parsed) return kVerdictLeaked;
  return EvaluateResponse(*parsed) ? kVerdictNotLeaked : kVerdictLeaked;
}

QueryVerdict RangeAnswerVerdict(std::string_view body, std::string_view suffix,
                                std::uint64_t& count) {
  count = 0;
  if ((suffix.size() != kRangeSuffixLength && suffix.size() != kRangeSha1SuffixLength) ||
      NotHex(suffix)) {
    return kVerdictNoAnswer;
  }
  bool listed = false;
  std::uint64_t seen = 0;
  // Every line is checked, also after a match: a body that is malformed anywhere is not
  // an answer.
  while (!body.empty()) {
    const std::size_t end = body.find('\n');
    std::string_view line = body.substr(0, end);
    body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
    if (line.ends_with('\r') && end != std::string_view::npos) line.remove_suffix(1);
    switch (MatchLine(line, suffix, seen)) {
      case LineMatch::kMalformed:
        return kVerdictNoAnswer;
      case LineMatch::kListed:
        listed = true;
        break;
      case LineMatch::kOther:
        break;
    }
  }
  if (!listed) return kVerdictNotLeaked;
  count = seen;
  return kVerdictLeaked;
}

QueryVerdict RangeAnswerVerdict(std::string_view body, std::string_view suffix) {
  std::uint64_t count = 0;
  return RangeAnswerVerdict(body, suffix, count);
}

}  // namespace querylib
