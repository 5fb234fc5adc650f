// The writer's layout: member lines, nested containers, escapes and number forms.
#include <widejson/json_writer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace querylib {
namespace {

// Runs WriteValue into a UTF-16 string stream and returns the text. The defaults, a bare newline
// and no indent, let the scalar cases leave the layout out.
std::u16string Written(const JsonValue& value, std::u16string_view line_break = u"\n",
                       std::u16string_view indent = u"") {
  std::basic_ostringstream<char16_t> stream;
  WriteValue(value, stream, line_break, indent);
  return stream.str();
}

// The members go in as b, then a, and must come out as a, then b, so the order of insertion has no
// say.
TEST(JsonWriterTest, MembersComeOutInKeyOrderOnLinesOfTheirOwn) {
  JsonObject object;
  object.SetMember(u"b", u"2");
  object.SetMember(u"a", u"1");
  EXPECT_EQ(WriteObjectText(object, u"\n", u""), u"{\n\"a\":\"1\",\n\"b\":\"2\"\n}");
}

// One line break follows the opening brace and one precedes the closing brace; with no member
// between them they stand side by side. The second case shows that the indent is not written when
// there is no member to carry it.
TEST(JsonWriterTest, EmptyObjectPrintsTheLineBreakTwice) {
  EXPECT_EQ(WriteObjectText(JsonObject(), u"\n", u""), u"{\n\n}");
  EXPECT_EQ(WriteObjectText(JsonObject(), u"\r\n", u"\t"), u"{\r\n\r\n}");
}

TEST(JsonWriterTest, ArrayHoldingAnObjectKeepsItsBracketsAgainstTheBraces) {
  JsonObject object;
  object.SetMember(u"list", JsonArray());
  JsonObject element;
  element.SetMember(u"m", u"v");
  element.SetMember(u"n", u"w");
  // The array is filled after it was stored in the object, through what Find returns, so the
  // expected text holds only if that reaches the stored array and not a copy.
  object.Find(u"list")->GetArray()->Append(std::make_unique<JsonValue>(std::move(element)));
  object.Find(u"list")->GetArray()->Append(std::make_unique<JsonValue>(u"s"));
  EXPECT_EQ(WriteObjectText(object, u"\n", u""),
            u"{\n\"list\":[{\n\"m\":\"v\",\n\"n\":\"w\"\n},\"s\"]\n}");
}

TEST(JsonWriterTest, IndentExtendsTheLineBreakOfEveryNestedLevel) {
  // Members carry one indent after the line break they were given; a nested object's line
  // break is extended by the indent at the member and once more at the value.
  JsonObject inner;
  inner.SetMember(u"b", std::u16string(u"x"));
  JsonObject outer;
  outer.SetMember(u"a", inner);
  outer.SetMember(u"c", JsonArray());
  // With a two-space indent, the outer members sit at 2 spaces. The line break of the inner object
  // grows by 2 at the member and 2 at the value, so its closing brace sits at 4 and its own member
  // at 6.
  EXPECT_EQ(WriteObjectText(outer, u"\n", u"  "),
            u"{\n  \"a\":{\n      \"b\":\"x\"\n    },\n  \"c\":[]\n}");
}

TEST(JsonWriterTest, StringsEscapeExactlyEightUnits) {
  struct Case {
    std::u16string text;
    std::u16string written;
  };
  // The control units 0x01, 0x0B and 0x00 come out raw. The zero unit is built by count because a
  // plain literal would end at it. In the low-byte row, U+015C ends in 5C like the backslash,
  // U+0122 in 22 like the quote and U+220A in 0A like the newline, so a comparison narrowed to one
  // byte would escape them wrongly.
  const Case cases[] = {
      {u"\b", u"\"\\b\""},
      {u"\t", u"\"\\t\""},
      {u"\n", u"\"\\n\""},
      {u"\f", u"\"\\f\""},
      {u"\r", u"\"\\r\""},
      {u"\"", u"\"\\\"\""},
      {u"/", u"\"\\/\""},
      {u"\\", u"\"\\\\\""},
      {u"a/b", u"\"a\\/b\""},
      {std::u16string(1, 0x01), u"\"" + std::u16string(1, 0x01) + u"\""},
      {std::u16string(1, 0x0B), u"\"" + std::u16string(1, 0x0B) + u"\""},
      {std::u16string(1, 0x00), std::u16string(u"\"") + char16_t{0} + u"\""},
      {u"\u00e9\u4e2d\xD83D\xDE00\x7F", u"\"\u00e9\u4e2d\xD83D\xDE00\x7F\""},
      // Units whose low byte is that of an escaped one stay as they are.
      {u"\u015C\u0122\u012F\u0108\u220A", u"\"\u015C\u0122\u012F\u0108\u220A\""},
      {u"key \"q\" end\\", u"\"key \\\"q\\\" end\\\\\""},
      {u"", u"\"\""},
  };
  for (const Case& c : cases) {
    std::basic_ostringstream<char16_t> stream;
    WriteString(c.text, stream);
    EXPECT_EQ(stream.str(), c.written);
  }
}

TEST(JsonWriterTest, ScalarForms) {
  struct Case {
    JsonValue value;
    std::u16string written;
  };
  // Reals keep six significant digits: 1234567.0 becomes 1.23457e+06, and 15.0 loses its point and
  // reads like an integer. 0.0001 stays in fixed form while 0.00001 turns to an exponent.
  const Case cases[] = {
      {JsonValue(), u"null"},
      {JsonValue::MakeBool(true), u"true"},
      {JsonValue::MakeBool(false), u"false"},
      {JsonValue::MakeInteger(0), u"0"},
      {JsonValue::MakeInteger(-42), u"-42"},
      {JsonValue::MakeInteger(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808"},
      {JsonValue::MakeInteger(std::numeric_limits<std::int64_t>::max()), u"9223372036854775807"},
      {JsonValue::MakeReal(1.5), u"1.5"},
      {JsonValue::MakeReal(15.0), u"15"},
      {JsonValue::MakeReal(1234567.0), u"1.23457e+06"},
      {JsonValue::MakeReal(0.0001), u"0.0001"},
      {JsonValue::MakeReal(0.00001), u"1e-05"},
      {JsonValue::MakeReal(-2.5e20), u"-2.5e+20"},
      {JsonValue::MakeReal(std::numeric_limits<double>::infinity()), u"inf"},
      {JsonValue(JsonArray()), u"[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.value), c.written);
}

TEST(JsonWriterTest, ArrayElementsAreSeparatedByCommasOnly) {
  JsonArray array;
  array.Append(std::make_unique<JsonValue>(JsonValue::MakeInteger(1)));
  array.Append(std::make_unique<JsonValue>(JsonValue()));
  array.Append(std::make_unique<JsonValue>(JsonArray()));
  array.Append(std::make_unique<JsonValue>(JsonObject()));
  // The array puts no line break around its elements, yet the object inside it has its line break
  // extended by two tabs. Being empty, that object prints the extended break twice.
  EXPECT_EQ(Written(JsonValue(std::move(array)), u"\n", u"\t"), u"[1,null,[],{\n\t\t\n\t\t}]");
}

}  // namespace
}  // namespace querylib
