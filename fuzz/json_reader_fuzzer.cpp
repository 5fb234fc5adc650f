// The wide JSON reader, every entry point, over any text.
//
// Input: one byte, then the text. The byte's low three bits pick the entry point (object,
// array, value, string, integer, real, whole-text object); bit 3 reads the rest as UTF-16LE
// units, otherwise each byte is one unit (so that plain JSON seeds stay readable).
//
// Beyond "no crash": a parser never reports more units than it was given; an object,
// array or value it reads prints as text that reads back whole, and that prints the same
// text again (the writer keeps reals to six digits, so this is equality as printed). Two
// forms of the reader's own are kept out of that: a number at the very end of a text may
// not end there (a lone zero does not), so the printed text is read with a space after
// it; and an infinite real, which an overlong exponent gives, prints as "inf", which is
// no JSON.
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz/support/fuzz_input.h"
#include <widejson/json_reader.h>
#include <widejson/json_writer.h>

namespace {

constexpr const char* kTarget = "json_reader";
using fuzzing::Expect;

std::u16string UnitsOf(std::string_view bytes, bool utf16) {
  if (utf16) return fuzzing::Utf16LeUnits(bytes);
  const auto* first = reinterpret_cast<const unsigned char*>(bytes.data());
  return std::u16string(first, first + bytes.size());
}

std::u16string Printed(const querylib::JsonValue& value) {
  std::basic_ostringstream<char16_t> stream;
  querylib::WriteValue(value, stream, u"\n", u"  ");
  return stream.str();
}

bool Finite(const querylib::JsonValue& value) {
  if (auto real = value.GetReal()) return std::isfinite(*real);
  if (const auto* object = value.GetObject()) {
    for (const auto& [key, member] : object->members()) {
      if (!Finite(*member)) return false;
    }
  }
  if (const auto* array = value.GetArray()) {
    for (const auto& element : array->elements()) {
      if (!Finite(*element)) return false;
    }
  }
  return true;
}

// The printed text read back whole, with a space after it.
std::unique_ptr<querylib::JsonValue> ReadBack(const std::u16string& printed) {
  const std::u16string followed = printed + u' ';
  std::size_t consumed = 0;
  auto again = querylib::ParseValue(followed.data(), followed.size(), consumed);
  Expect(again != nullptr, kTarget, "a printed value does not read back");
  Expect(consumed == printed.size(), kTarget, "a printed value reads back only in part");
  return again;
}

// A printed value reads back whole and prints the same again. A real that prints without
// a point or an exponent reads back as an integer, which prints the same, except for a
// negative zero ("-0" reads back as 0): from the second printing on, the text is fixed.
void ExpectReadsBack(const querylib::JsonValue& value) {
  if (!Finite(value)) return;
  const std::u16string first = Printed(value);
  const std::u16string second = Printed(*ReadBack(first));
  Expect(Printed(*ReadBack(second)) == second, kTarget, "a value read back prints differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  const std::uint8_t mode = input.Byte();
  const std::u16string text = UnitsOf(input.Rest(), mode & 8);
  const char16_t* units = text.data();
  const std::size_t length = text.size();
  std::size_t consumed = 0;
  auto within = [&] { Expect(consumed <= length, kTarget, "consumed more than the text"); };

  switch (mode & 7) {
    case 0:
      if (auto object = querylib::ParseObject(units, length, consumed)) {
        within();
        const querylib::JsonValue value(std::move(*object));
        const std::u16string printed =
            querylib::WriteObjectText(*value.GetObject(), u"\r\n", u"\t");
        Expect(!Finite(value) || querylib::ParseObject(printed) != nullptr, kTarget,
               "a printed object does not read back");
        ExpectReadsBack(value);
      }
      break;
    case 1:
      if (auto array = querylib::ParseArray(units, length, consumed)) {
        within();
        ExpectReadsBack(querylib::JsonValue(std::move(*array)));
      }
      break;
    case 2:
      if (auto value = querylib::ParseValue(units, length, consumed)) {
        within();
        ExpectReadsBack(*value);
        // A deep copy prints as the original does.
        Expect(Printed(*querylib::Clone(*value)) == Printed(*value), kTarget,
               "a clone prints differently");
      }
      break;
    case 3:
      if (auto string = querylib::ParseString(units, length, consumed)) {
        within();
        ExpectReadsBack(querylib::JsonValue(std::move(*string)));
      }
      break;
    case 4:
      if (auto integer = querylib::ParseInteger(units, length, consumed)) {
        within();
        ExpectReadsBack(querylib::JsonValue::MakeInteger(*integer));
      }
      break;
    case 5:
      if (querylib::ParseReal(units, length, consumed)) within();
      break;
    default:
      querylib::ParseObject(std::u16string_view(text));
      break;
  }
  return 0;
}
