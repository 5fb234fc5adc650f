/*
 * Builds a tree of JsonValue objects from UTF-16 text by recursive descent. The public container
 * and value parsers only set the starting depth and pass the work to ObjectAt, ArrayAt and
 * ValueAt, which call one another for nested data. Each callee gets the text from the current
 * position onward, and the caller adds the count it reports to its own position, so the counts add
 * up to the total at the top. White space is skipped only inside the two container loops. There is
 * no state beyond the arguments; a failure is passed up level by level, and the owning pointers
 * free the partial tree on the way.
 */
#include <widejson/json_reader.h>

#include <utility>

namespace querylib {
namespace {

// Backspace and form feed count as space here, in addition to the four white space characters of
// the JSON standard.
bool IsJsonSpace(char16_t unit) {
  return unit == 0x08 || unit == 0x09 || unit == 0x0A || unit == 0x0C || unit == 0x0D ||
         unit == 0x20;
}

bool IsDigit(char16_t unit) {
  return unit >= u'0' && unit <= u'9';
}
// Meaningful only for a unit that IsDigit has accepted; there is no range check here.
int DigitValue(char16_t unit) {
  return unit - u'0';
}
// Tells whether a number that began like an integer goes on as a real; ParseInteger and ValueAt
// both rely on it.
bool StartsReal(char16_t unit) {
  return unit == u'.' || unit == u'e' || unit == u'E';
}

// Stops at length at the latest, so callers must compare the result with length before reading a
// unit there.
std::size_t SkipSpace(const char16_t* text, std::size_t length, std::size_t pos) {
  while (pos < length && IsJsonSpace(text[pos])) ++pos;
  return pos;
}

// Gives 0 to 15, or -1 for a unit that is no hex digit, so that a failure cannot be confused with
// the digit 0.
int HexValue(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return -1;
}

// The parsers of containers carry the nesting depth of what they build: 1 for a container at
// the top, one more for each container around it.
// They fill a container the caller made, so that a nested one is built where it stays.
bool ObjectAt(JsonObject& object, const char16_t* text, std::size_t length, std::size_t& consumed,
              std::size_t depth);
bool ArrayAt(JsonArray& array, const char16_t* text, std::size_t length, std::size_t& consumed,
             std::size_t depth);

// depth: the number of containers around the value.
std::unique_ptr<JsonValue> ValueAt(const char16_t* text, std::size_t length, std::size_t& consumed,
                                   std::size_t depth) {
  consumed = 0;
  if (length == 0) return nullptr;

  // The length test comes first, so the comparison cannot read past the end. On a mismatch
  // consumed stays 0. The unit after the word is not examined: for "true}" the count is 4 and the
  // brace is left to the caller.
  auto literal = [&](std::u16string_view word, JsonValue value) -> std::unique_ptr<JsonValue> {
    if (length < word.size() || std::u16string_view(text, word.size()) != word) return nullptr;
    consumed = word.size();
    return std::make_unique<JsonValue>(std::move(value));
  };

  const char16_t first = text[0];
  if (first == u'"') {
    auto text_value = ParseString(text, length, consumed);
    if (!text_value) return nullptr;
    return std::make_unique<JsonValue>(std::move(*text_value));
  }
  if (first == u'-' || IsDigit(first)) {
    // An integer is tried first. For "12.5" ParseInteger gives nothing but leaves consumed at 2,
    // on the point, which is the sign to read the number again from its start as a real. If it
    // stopped on some other unit, or at the end of the text, the value fails.
    if (auto integer = ParseInteger(text, length, consumed))
      return std::make_unique<JsonValue>(JsonValue::MakeInteger(*integer));
    if (consumed >= length || !StartsReal(text[consumed])) return nullptr;
    auto real = ParseReal(text, length, consumed);
    if (!real) return nullptr;
    return std::make_unique<JsonValue>(JsonValue::MakeReal(*real));
  }
  if (first == u'[') {
    // The container is created empty inside its final heap value and filled through the pointer,
    // so the finished contents need no move or copy. If filling fails, the unique_ptr frees
    // whatever was already added.
    auto value = std::make_unique<JsonValue>(JsonType::Array);
    if (!ArrayAt(*value->GetArray(), text, length, consumed, depth + 1)) return nullptr;
    return value;
  }
  if (first == u'{') {
    auto value = std::make_unique<JsonValue>(JsonType::Object);
    if (!ObjectAt(*value->GetObject(), text, length, consumed, depth + 1)) return nullptr;
    return value;
  }
  if (first == u't') return literal(u"true", JsonValue::MakeBool(true));
  if (first == u'f') return literal(u"false", JsonValue::MakeBool(false));
  if (first == u'n') return literal(u"null", JsonValue());
  return nullptr;
}

bool ObjectAt(JsonObject& object, const char16_t* text, std::size_t length, std::size_t& consumed,
              std::size_t depth) {
  consumed = 0;
  // Depth 512 is still accepted and 513 is refused, before any unit is read, so consumed stays 0
  // in that case.
  if (depth > kMaxJsonNesting || length == 0) return false;
  consumed = 1;
  if (text[0] != u'{') return false;

  // Each state names what the next non-space unit has to be. For {"a":1} the quote at 1 leads from
  // Open to Key without moving, the key uses 3 units, the colon is at 4, the value uses 1 unit,
  // and the brace at 6 ends the object with consumed at 7.
  enum class State { Open, Key, Colon, Value, AfterMember };
  std::u16string key;
  State state = State::Open;
  std::size_t pos = 1;
  for (;;) {
    pos = SkipSpace(text, length, pos);
    // Set before the end test, so a text that breaks off inside the object reports its full length
    // as consumed.
    consumed = pos;
    if (pos >= length) return false;
    const char16_t unit = text[pos];
    std::size_t used = 0;
    switch (state) {
      case State::Open:
        if (unit == u'}') {
          consumed = pos + 1;
          return true;
        }
        if (unit != u'"') {
          consumed = pos + 1;
          return false;
        }
        state = State::Key;  // the quote starts the key: nothing consumed
        break;
      // Reached from Open with a quote already seen, but after a comma with any unit. ParseString
      // does the check then, so {"a":1,} fails at the closing brace.
      case State::Key: {
        auto parsed = ParseString(text + pos, length - pos, used);
        pos += used;
        if (!parsed) {
          consumed = pos;
          return false;
        }
        key = std::move(*parsed);
        state = State::Colon;
        break;
      }
      case State::Colon:
        ++pos;
        if (unit != u':') {
          consumed = pos;
          return false;
        }
        state = State::Value;
        break;
      case State::Value: {
        // The depth goes on unchanged because it already counts this object as one of the
        // containers around the value; ValueAt adds one if the value is itself a container.
        auto value = ValueAt(text + pos, length - pos, used, depth);
        pos += used;
        // A failed value, or a key seen before, fails the whole object.
        if (!value || !object.Insert(std::move(key), std::move(value))) {
          consumed = pos;
          return false;
        }
        // The key was moved from, which leaves its contents unspecified; clearing gives it a known
        // state again.
        key.clear();
        state = State::AfterMember;
        break;
      }
      case State::AfterMember:
        ++pos;
        if (unit == u'}') {
          consumed = pos;
          return true;
        }
        if (unit != u',') {
          consumed = pos;
          return false;
        }
        state = State::Key;
        break;
    }
  }
}

bool ArrayAt(JsonArray& array, const char16_t* text, std::size_t length, std::size_t& consumed,
             std::size_t depth) {
  consumed = 0;
  if (depth > kMaxJsonNesting || length == 0) return false;
  consumed = 1;
  if (text[0] != u'[') return false;

  std::size_t pos = 1;
  // Every round returns, steps over a comma or takes a value of at least one unit, so the loop
  // ends. Both [1,,2] and [1 2] give two elements.
  for (;;) {
    pos = SkipSpace(text, length, pos);
    consumed = pos;
    if (pos >= length) return false;
    const char16_t unit = text[pos];
    if (unit == u']') {
      consumed = pos + 1;
      return true;
    }
    if (unit == u',') {  // commas are neither required nor counted
      ++pos;
      continue;
    }
    std::size_t used = 0;
    auto value = ValueAt(text + pos, length - pos, used, depth);
    pos += used;
    consumed = pos;
    if (!value) return false;
    array.Append(std::move(value));
  }
}

}  // namespace

std::unique_ptr<JsonObject> ParseObject(const char16_t* text, std::size_t length,
                                        std::size_t& consumed) {
  auto object = std::make_unique<JsonObject>();
  if (!ObjectAt(*object, text, length, consumed, 1)) return nullptr;
  return object;
}

// The count is dropped, so a caller that must know whether anything follows the closing brace
// needs the other form.
std::unique_ptr<JsonObject> ParseObject(std::u16string_view text) {
  std::size_t consumed = 0;
  return ParseObject(text.data(), text.size(), consumed);
}

std::unique_ptr<JsonArray> ParseArray(const char16_t* text, std::size_t length,
                                      std::size_t& consumed) {
  auto array = std::make_unique<JsonArray>();
  if (!ArrayAt(*array, text, length, consumed, 1)) return nullptr;
  return array;
}

std::unique_ptr<JsonValue> ParseValue(const char16_t* text, std::size_t length,
                                      std::size_t& consumed) {
  // No container surrounds the value yet, so an outermost array or object gets depth 1, just as in
  // ParseObject and ParseArray.
  return ValueAt(text, length, consumed, 0);
}

std::optional<std::u16string> ParseString(const char16_t* text, std::size_t length,
                                          std::size_t& consumed) {
  consumed = 0;
  if (length == 0) return std::nullopt;
  consumed = 1;
  if (text[0] != u'"') return std::nullopt;

  std::u16string result;
  std::size_t pos = 1;
  // Each round copies one run of plain units and then handles the quote or escape that ended it.
  // Both breaks mean that the text ran out, before a closing quote or straight after a backslash,
  // and lead to the failure below the loop.
  while (pos < length) {
    // Units other than a quote or a backslash stand for themselves: take them as a run.
    std::size_t run_end = pos;
    while (run_end < length && text[run_end] != u'"' && text[run_end] != u'\\') ++run_end;
    result.append(text + pos, run_end - pos);
    pos = run_end;
    if (pos >= length) break;
    const char16_t unit = text[pos++];
    if (unit == u'"') {
      consumed = pos;
      return result;
    }
    if (pos >= length) break;
    const char16_t escape = text[pos++];
    switch (escape) {
      case u'"':
        result.push_back(u'"');
        break;
      case u'/':
        result.push_back(u'/');
        break;
      case u'\\':
        result.push_back(u'\\');
        break;
      case u'b':
        result.push_back(0x08);
        break;
      case u'f':
        result.push_back(0x0C);
        break;
      case u'n':
        result.push_back(0x0A);
        break;
      case u'r':
        result.push_back(0x0D);
        break;
      case u't':
        result.push_back(0x09);
        break;
      case u'u': {
        // pos is at most length here, so the unsigned subtraction cannot wrap; four units must be
        // left before any is read.
        if (length - pos < 4) {
          consumed = pos;
          return std::nullopt;
        }
        unsigned code = 0;
        bool all_hex = true;
        for (int i = 0; i < 4; ++i) {
          int digit = HexValue(text[pos + i]);
          if (digit < 0) all_hex = false;
          code = code * 16 + static_cast<unsigned>(digit < 0 ? 0 : digit);
        }
        pos += 4;
        if (!all_hex) {
          consumed = pos;
          return std::nullopt;
        }
        // One escape gives exactly one UTF-16 unit. A character outside the basic plane takes two
        // escapes, whose surrogates are stored one after the other without a check that they pair
        // up.
        result.push_back(static_cast<char16_t>(code));
        break;
      }
      default:
        consumed = pos;
        return std::nullopt;
    }
  }
  consumed = pos;
  return std::nullopt;
}

std::optional<std::int64_t> ParseInteger(const char16_t* text, std::size_t length,
                                         std::size_t& consumed) {
  enum class State { Start, Zero, Digits };
  // Unsigned arithmetic so that an overlong number wraps instead of overflowing.
  std::uint64_t value = 0;
  bool negative = false;
  State state = State::Start;
  std::size_t pos = 0;
  // Negating while still unsigned lets the smallest number through: for -9223372036854775808 the
  // value is 2^63, which stays 2^63 after the subtraction and converts to the minimum of int64.
  auto result = [&]() -> std::int64_t {
    return static_cast<std::int64_t>(negative ? std::uint64_t{0} - value : value);
  };
  for (; pos < length; ++pos) {
    const char16_t unit = text[pos];
    switch (state) {
      case State::Start:
        if (unit == u'-') {
          negative = !negative;
        } else if (unit == u'0') {
          state = State::Zero;
        } else if (IsDigit(unit)) {
          value = static_cast<std::uint64_t>(DigitValue(unit));
          state = State::Digits;
        } else {
          consumed = pos;
          return std::nullopt;
        }
        break;
      // A unit that is not a digit ends the number and shares the finish of Zero. From Zero even a
      // digit ends it, so "012" gives 0 with consumed at 1.
      case State::Digits:
        if (IsDigit(unit)) {
          value = value * 10 + static_cast<std::uint64_t>(DigitValue(unit));
          break;
        }
        [[fallthrough]];
      case State::Zero:
        consumed = pos;
        // consumed already points at the point or exponent letter, which is how ValueAt recognises
        // a real.
        if (StartsReal(unit)) return std::nullopt;  // not an integer
        return result();
    }
  }
  consumed = pos;
  if (state == State::Digits) return result();
  return std::nullopt;
}

std::optional<double> ParseReal(const char16_t* text, std::size_t length, std::size_t& consumed) {
  enum class State { Start, Zero, Int, Point, Frac, ExpSign, ExpFirst, Exp };
  // The exponent stops growing here: far past any double's range, far from overflowing.
  constexpr std::int64_t kExponentCap = 1'000'000'000;
  double value = 0;
  // Weight of the next fraction digit, ten times larger after each one: 2.75 is summed as 2 + 7/10
  // + 5/100.
  double divisor = 10;
  std::int64_t exponent = 0;
  bool negative = false;
  bool exponent_negative = false;
  State state = State::Start;
  std::size_t pos = 0;
  bool done = false;

  auto add_exponent_digit = [&](char16_t unit) {
    // The largest value before the clamp is 999,999,999 * 10 + 9, which fits easily in 64 bits.
    // Later digits are still consumed but no longer change the exponent.
    if (exponent < kExponentCap) exponent = exponent * 10 + DigitValue(unit);
    if (exponent > kExponentCap) exponent = kExponentCap;
  };

  while (!done && pos < length) {
    const char16_t unit = text[pos];
    switch (state) {
      case State::Start:
        if (unit == u'-') {
          negative = !negative;
        } else if (unit == u'0') {
          state = State::Zero;
        } else if (IsDigit(unit)) {
          value += DigitValue(unit);
          state = State::Int;
        } else {
          consumed = pos;
          return std::nullopt;
        }
        ++pos;
        break;
      case State::Int:
        if (IsDigit(unit)) {
          value = value * 10 + DigitValue(unit);
        } else if (unit == u'.') {
          state = State::Point;
        } else if (unit == u'e' || unit == u'E') {
          state = State::ExpSign;
        } else {
          done = true;
          break;
        }
        ++pos;
        break;
      case State::Zero:
        if (unit != u'.') {
          done = true;
          break;
        }
        state = State::Point;
        ++pos;
        break;
      case State::Point:
      case State::Frac:
        if (IsDigit(unit)) {
          value += DigitValue(unit) / divisor;
          divisor *= 10;
          state = State::Frac;
        } else if (unit == u'e' || unit == u'E') {
          state = State::ExpSign;
        } else {
          done = true;
          break;
        }
        ++pos;
        break;
      // The sign is optional. A digit is not consumed here; only the state changes, and ExpFirst
      // reads the same unit in the next round.
      case State::ExpSign:
        if (unit == u'-') {
          exponent_negative = true;
          ++pos;
        } else if (unit == u'+') {
          ++pos;
        }
        state = State::ExpFirst;
        break;
      case State::ExpFirst:
        if (!IsDigit(unit)) {
          consumed = pos;
          return std::nullopt;
        }
        add_exponent_digit(unit);
        state = State::Exp;
        ++pos;
        break;
      case State::Exp:
        if (!IsDigit(unit)) {
          done = true;
          break;
        }
        add_exponent_digit(unit);
        ++pos;
        break;
    }
  }
  consumed = pos;
  // done is still false only when the text ran out, and then the state reached decides: "1." stops
  // in Point and gives nothing, while "1.5" stops in Frac and is complete.
  if (!done) {
    const bool ends_well = state == State::Int || state == State::ExpFirst || state == State::Exp ||
                           state == State::Frac;
    if (!ends_well) return std::nullopt;
  }

  // 10^|e| by repeated squaring; a negative exponent multiplies by the reciprocal. A zero
  // mantissa stays zero, where a huge exponent would otherwise make 0 * inf = NaN.
  if (value != 0 && exponent != 0) {
    double power = 1;
    double square = 10;
    // Each set bit of the exponent multiplies in the matching square. For 5, binary 101, power
    // becomes 10 and then 10 * 10^4. The cap keeps this to 30 rounds at most. Past the range of a
    // double power becomes infinity, so 1e400 gives infinity and 1e-400 gives 0.
    for (std::int64_t rest = exponent; rest != 0; rest >>= 1) {
      if (rest & 1) power *= square;
      square *= square;
    }
    value *= exponent_negative ? 1 / power : power;
  }
  return negative ? -value : value;
}

}  // namespace querylib
