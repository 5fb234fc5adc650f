// The reader's state tables: whitespace, objects, arrays, strings, literals, numbers, and the
// limits that keep hostile texts from crashing it.
#include <widejson/json_reader.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include <widejson/json_writer.h>

namespace querylib {
namespace {

// Feeds texts to the JSON reader and checks whether each is accepted, what value comes out and
// often how many units were used. Most tests loop over a table of cases, with the text as trace
// label so that a failure names its row. Whole documents go through Parse and single values
// through MemberValue; other tests call the reader for one kind directly, because some results
// depend on whether the text ends right after the value. The last tests cover the nesting cap,
// long flat texts and a round trip through the writer.
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The unit count is copied out on failure as well as on success.
std::unique_ptr<JsonObject> Parse(std::u16string_view text, std::size_t* consumed = nullptr) {
  std::size_t used = 0;
  auto object = ParseObject(text.data(), text.size(), used);
  if (consumed) *consumed = used;
  return object;
}

// The member "v" of {"v":<value>} parsed, or null when the document fails.
std::unique_ptr<JsonValue> MemberValue(std::u16string_view value_text) {
  // The closing brace makes the object reader judge whatever the value reader left over. For 01
  // the text is {"v":01}: the number ends after 0, the 1 is neither a comma nor a brace, and the
  // whole document fails.
  std::u16string text = u"{\"v\":" + std::u16string(value_text) + u"}";
  auto object = Parse(text);
  if (!object || !object->Find(u"v")) return nullptr;
  // The found value belongs to object, which is destroyed on return, so the caller gets a copy of
  // its own.
  return Clone(*object->Find(u"v"));
}

TEST(JsonReaderTest, ObjectsSucceedOrFailAsAWhole) {
  struct Case {
    std::u16string text;
    bool parses;
    std::size_t members;
  };
  // The member count covers the top level only, so {"a":{"b":{}}} counts 1. A failure at any depth
  // fails the whole text, as the repeated "c" and the bare x inside an array show.
  const Case cases[] = {
      {u"{}", true, 0},
      {u"{\"a\":\"1\"}", true, 1},
      {u"{\"a\" : 1 ,\t\"b\"\n:\r[] }", true, 2},
      {u"{\b\f\"a\":1\b}", true, 1},  // backspace and form feed are whitespace
      {u"{}garbage after the brace", true, 0},
      {u"{\"a\":{\"b\":{}}}", true, 1},
      {u" {}", false, 0},  // nothing is skipped before the brace
      {u"\uFEFF{}", false, 0},
      {u"\n{}", false, 0},
      {u"{\v\"a\":1}", false, 0},  // vertical tab is not whitespace
      {u"{\"a\":1,\"a\":2}", false, 0},
      {u"{\"a\":1,\"b\":{\"c\":1,\"c\":1}}", false, 0},
      {u"", false, 0},
      {u"{", false, 0},
      {u"{\"a\":1", false, 0},
      {u"{\"a\":1 ", false, 0},
      {u"{\"a\"", false, 0},
      {u"{\"a\":", false, 0},
      {u"{\"a\":1,}", false, 0},
      {u"{,}", false, 0},
      {u"{\"a\"}", false, 0},
      {u"{\"a\":}", false, 0},
      {u"{\"a\" 1}", false, 0},
      {u"{\"a\":1 \"b\":2}", false, 0},
      {u"{a:1}", false, 0},
      {u"{\"a\":1}}", true, 1},
      {u"{\"a\":[1,{\"b\":x}]}", false, 0},
      {u"[]", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    auto object = Parse(c.text);
    EXPECT_EQ(object != nullptr, c.parses);
    if (object) {
      EXPECT_EQ(object->size(), c.members);
    }
  }
}

TEST(JsonReaderTest, ObjectReportsTheUnitsItUsed) {
  std::size_t consumed = 0;
  ASSERT_NE(Parse(u"{\"a\":1} tail", &consumed), nullptr);
  // Counting stops after the closing brace: {"a":1} is seven units, and the tail is left to the
  // caller.
  EXPECT_EQ(consumed, 7u);
  ASSERT_NE(Parse(u"{ }", &consumed), nullptr);
  EXPECT_EQ(consumed, 3u);
}

TEST(JsonReaderTest, LiteralsMustMatchInFull) {
  struct Case {
    std::u16string text;
    bool parses;
    JsonType type;
    bool flag;
  };
  // The word falsy shares its first four units with false, so a reader that compared only a prefix
  // would let it through.
  const Case cases[] = {
      {u"true", true, JsonType::Bool, true},   {u"false", true, JsonType::Bool, false},
      {u"null", true, JsonType::Null, false},  {u"trux", false, JsonType::Null, false},
      {u"truE", false, JsonType::Null, false}, {u"tru", false, JsonType::Null, false},
      {u"fals", false, JsonType::Null, false}, {u"falsy", false, JsonType::Null, false},
      {u"nul", false, JsonType::Null, false},  {u"nill", false, JsonType::Null, false},
      {u"True", false, JsonType::Null, false}, {u"undefined", false, JsonType::Null, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    auto value = MemberValue(c.text);
    ASSERT_EQ(value != nullptr, c.parses);
    if (!value) continue;
    EXPECT_EQ(value->type(), c.type);
    if (c.type == JsonType::Bool) {
      EXPECT_EQ(value->GetBool(), c.flag);
    }
  }

  // A literal cut off by the end of the text fails; an exact one reports its length.
  std::size_t consumed = 0;
  // Called without the object wrapper so that the text really ends after tru. Through MemberValue
  // the next unit would be a brace, which is a mismatch rather than a run-out.
  EXPECT_EQ(ParseValue(u"tru", 3, consumed), nullptr);
  auto exact = ParseValue(u"false", 5, consumed);
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(consumed, 5u);
}

TEST(JsonReaderTest, NumbersSplitIntoIntegersAndReals) {
  struct Case {
    std::u16string text;
    bool parses;
    JsonType type;
    double number;
  };
  // A point or an exponent makes a number Real even when the result is whole, so 2E2 is Real 200
  // while 12 is Integer. Each minus flips the sign, which is why --7 reads as 7.
  const Case cases[] = {
      {u"12", true, JsonType::Integer, 12}, {u"-0", true, JsonType::Integer, 0},
      {u"-7", true, JsonType::Integer, -7}, {u"--7", true, JsonType::Integer, 7},
      {u"1.5e1", true, JsonType::Real, 15}, {u"0.25", true, JsonType::Real, 0.25},
      {u"2E2", true, JsonType::Real, 200},  {u"2e-2", true, JsonType::Real, 0.02},
      {u"2e+2", true, JsonType::Real, 200}, {u"-1.5", true, JsonType::Real, -1.5},
      {u"3.", true, JsonType::Real, 3},    // a point followed by "}" ends the real
      {u"0e5", false, JsonType::Null, 0},  // the real stops after 0, "e" then breaks the object
      {u"01", false, JsonType::Null, 0},   // a digit after a leading zero ends the number
      {u"1e", false, JsonType::Null, 0},   // no exponent digit
      {u"1.5.5", false, JsonType::Null, 0}, {u"-", false, JsonType::Null, 0},
      {u"-x", false, JsonType::Null, 0},    {u".5", false, JsonType::Null, 0},
      {u"+1", false, JsonType::Null, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    auto value = MemberValue(c.text);
    ASSERT_EQ(value != nullptr, c.parses);
    if (!value) continue;
    ASSERT_EQ(value->type(), c.type);
    if (c.type == JsonType::Integer) {
      EXPECT_EQ(*value->GetInteger(), static_cast<std::int64_t>(c.number));
    }
    if (c.type == JsonType::Real) {
      EXPECT_DOUBLE_EQ(*value->GetReal(), c.number);
    }
  }
}

TEST(JsonReaderTest, IntegerRunOutAndWrapAround) {
  struct Case {
    std::u16string text;
    bool parses;
    std::int64_t value;
    std::size_t consumed;
  };
  // Digits wrap modulo 2^64 and the result is read as signed: 9223372036854775808 is 2^63 and
  // becomes the minimum, 18446744073709551616 is 2^64 and becomes 0. The 38 nines are 10^38 - 1,
  // of which only the low 64 bits remain. A point or "e" after the digits makes the integer reader
  // give up, with consumed at the index of that unit, 2 for "12.".
  const Case cases[] = {
      {u"5", true, 5, 1},
      {u"123", true, 123, 3},
      {u"0", false, 0, 1},  // a lone zero at the very end fails
      {u"-", false, 0, 1},
      {u"", false, 0, 0},
      {u"0,", true, 0, 1},
      {u"007", true, 0, 1},
      {u"12a", true, 12, 2},
      {u"12.", false, 0, 2},
      {u"12e", false, 0, 2},
      {u"0.", false, 0, 1},
      {u"9223372036854775807", true, std::numeric_limits<std::int64_t>::max(), 19},
      {u"9223372036854775808", true, kInt64Min, 19},
      {u"-9223372036854775808", true, kInt64Min, 20},
      {u"18446744073709551616", true, 0, 20},
      {u"18446744073709551617", true, 1, 20},
      {u"99999999999999999999999999999999999999", true,
       static_cast<std::int64_t>(0x98a223fffffffffull), 38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    // No row expects 99, so the empty text passes only if the reader itself sets consumed to 0.
    std::size_t consumed = 99;
    auto value = ParseInteger(c.text.data(), c.text.size(), consumed);
    EXPECT_EQ(value.has_value(), c.parses);
    if (value) {
      EXPECT_EQ(*value, c.value);
    }
    EXPECT_EQ(consumed, c.consumed);
  }
}

TEST(JsonReaderTest, RealStatesAndRunOut) {
  struct Case {
    std::u16string text;
    bool parses;
    double value;
    std::size_t consumed;
  };
  // Exponents beyond the range of a double saturate to infinity or 0 instead of failing. The
  // longest one has 32 digits, more than a 64-bit integer holds, so it must not wrap while being
  // read. A leading zero without a point ends the number, so 0e5 and 0x use one unit.
  const Case cases[] = {
      {u"1.5", true, 1.5, 3},
      {u"15", true, 15, 2},
      {u"1.", false, 0, 2},  // bare point at the end
      {u"1e", false, 0, 2},  // bare "e" at the end
      {u"1e+", true, 1, 3},  // a sign at the end reads with exponent 0
      {u"1e-", true, 1, 3},
      {u"1e5", true, 1e5, 3},
      {u"1.5e1x", true, 15, 5},
      {u"0", false, 0, 1},
      {u"0.5", true, 0.5, 3},
      {u"0e5", true, 0, 1},
      {u"0x", true, 0, 1},
      {u"2.5E-1", true, 0.25, 6},
      {u"-2.5", true, -2.5, 4},
      {u"--2.5", true, 2.5, 5},
      {u"1ex", false, 0, 2},
      {u"", false, 0, 0},
      {u"-", false, 0, 1},
      {u"1e999999999999", true, kInfinity, 14},
      {u"-1e400", true, -kInfinity, 6},
      {u"1e-999999999999", true, 0, 15},
      {u"0.0e999999999999", true, 0, 16},  // zero stays zero, not 0 * inf
      {u"1e99999999999999999999999999999999", true, kInfinity, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    std::size_t consumed = 99;
    auto value = ParseReal(c.text.data(), c.text.size(), consumed);
    EXPECT_EQ(value.has_value(), c.parses);
    if (value) {
      // Infinity needs the exact comparison: EXPECT_DOUBLE_EQ accepts values within four units in
      // the last place, which would let the largest finite double pass as infinity.
      if (std::isinf(c.value))
        EXPECT_EQ(*value, c.value);
      else
        EXPECT_DOUBLE_EQ(*value, c.value);
    }
    EXPECT_EQ(consumed, c.consumed);
  }
}

TEST(JsonReaderTest, StringEscapes) {
  struct Case {
    std::u16string text;
    bool parses;
    std::u16string value;
  };
  // Two layers of escapes meet here: a doubled backslash reaches the reader as an escape to
  // decode, while a single one is already resolved in the text. Each decoded u escape yields one
  // UTF-16 unit, so D83D and DE00 stay two units. The zero row builds its expected value by count
  // because a string made from a plain literal would end at the zero.
  const Case cases[] = {
      {u"\"plain\"", true, u"plain"},
      {u"\"\"", true, u""},
      {u"\"\\\"\\/\\\\\\b\\f\\n\\r\\t\"", true, u"\"/\\\b\f\n\r\t"},
      {u"\"\\u00e9\"", true, std::u16string(1, 0xE9)},
      {u"\"\\u00E9\\uABcd\"", true, u"\u00e9\uabcd"},
      {u"\"\\uD83D\\uDE00\"", true, u"\xD83D\xDE00"},
      {u"\"\\u0000\"", true, std::u16string(1, 0)},
      {u"\"tab\tand\x01 kept\"", true, u"tab\tand\x01 kept"},
      {u"\"\u4e2d\"", true, u"\u4e2d"},
      {u"\"\\u00g9\"", false, u""},
      {u"\"\\u00e", false, u""},  // fewer than four units before the end
      {u"\"\\u", false, u""},
      {u"\"\\x\"", false, u""},
      {u"\"\\", false, u""},
      {u"\"unterminated", false, u""},
      {u"\"run\\nrun\\\"run\\\\\"", true, u"run\nrun\"run\\"},
      {u"\"run then \\", false, u""},
      {u"'single'", false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    std::size_t consumed = 0;
    auto value = ParseString(c.text.data(), c.text.size(), consumed);
    ASSERT_EQ(value.has_value(), c.parses);
    if (value) {
      EXPECT_EQ(*value, c.value);
      // The count includes both quotes, so the empty string uses 2 units.
      EXPECT_EQ(consumed, c.text.size());
    }
  }
}

TEST(JsonReaderTest, ArrayCommasAreNeitherRequiredNorCounted) {
  struct Case {
    std::u16string text;
    bool parses;
    std::size_t elements;
  };
  // Commas are passed over between elements, so [1,,2,,,3] has three elements and [,] has none.
  // The closing bracket is still required, and a space before the opening one is an error.
  const Case cases[] = {
      {u"[1,2,3]", true, 3},  {u"[1 2 3]", true, 3},  {u"[1,,2,,,3]", true, 3},
      {u"[1,2,3,]", true, 3}, {u"[,1,2,3]", true, 3}, {u"[,]", true, 0},
      {u"[]", true, 0},       {u"[ ]", true, 0},      {u"[\"a\"\"b\"]", true, 2},
      {u"[[][]]", true, 2},   {u"[", false, 0},       {u"[1", false, 0},
      {u"[1,", false, 0},     {u"[x]", false, 0},     {u" []", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    std::size_t consumed = 0;
    auto array = ParseArray(c.text.data(), c.text.size(), consumed);
    ASSERT_EQ(array != nullptr, c.parses);
    if (array) {
      EXPECT_EQ(array->size(), c.elements);
    }
  }
  // The same leniency holds for an array inside an object, although the object's own commas are
  // strict.
  auto spaced = MemberValue(u"[1 2]");
  ASSERT_NE(spaced, nullptr);
  EXPECT_EQ(spaced->GetArray()->At(1)->GetInteger(), 2);
}

TEST(JsonReaderTest, ValueRejectsUnknownFirstCharacterWithoutUsingIt) {
  // Skipping whitespace is up to the caller: a leading space fails just as a stray bracket does.
  for (std::u16string text : {u" 1", u"+1", u"}", u"]", u":", u"\uFEFF\"a\""}) {
    std::size_t consumed = 99;
    EXPECT_EQ(ParseValue(text.data(), text.size(), consumed), nullptr);
    EXPECT_EQ(consumed, 0u);
  }
}

// All openers come before all closers, so the innermost position lies at depth * open.size(),
// where a caller can insert the core of the nest.
std::u16string Nested(std::size_t depth, std::u16string_view open, std::u16string_view close) {
  std::u16string text;
  text.reserve(depth * (open.size() + close.size()));
  for (std::size_t i = 0; i < depth; ++i) text += open;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(JsonReaderTest, NestingIsCappedSoDeepTextsFailInsteadOfOverflowingTheStack) {
  struct Case {
    std::size_t depth;  // containers, the outermost included
    bool parses;
  };
  // The cap is inclusive: exactly kMaxJsonNesting containers parse and one more fails, whether
  // they are objects or arrays.
  for (Case c : {Case{kMaxJsonNesting, true}, Case{kMaxJsonNesting + 1, false}}) {
    // Objects inside an object: {"a":{"a":...{}...}}
    std::u16string objects = Nested(c.depth - 1, u"{\"a\":", u"}");
    // The opener {"a": is five units long, so the innermost slot is at 5 * (depth - 1). For depth
    // 2, {"a":} gets {} at offset 5 and becomes {"a":{}}. Without the insertion the innermost
    // member would have no value and the text would fail at any depth.
    objects.insert(c.depth * 5 - 5, u"{}");
    EXPECT_EQ(Parse(objects) != nullptr, c.parses) << c.depth;
    // Arrays inside an object member.
    std::u16string arrays = u"{\"a\":" + Nested(c.depth - 1, u"[", u"]") + u"}";
    EXPECT_EQ(Parse(arrays) != nullptr, c.parses) << c.depth;
  }

  const auto start = std::chrono::steady_clock::now();
  // These texts are never closed, so a null result alone proves little. What counts is that the
  // calls return at all, since recursing through a million levels could exhaust the stack.
  std::u16string hostile = u"{\"a\":" + std::u16string(1'000'000, u'[');
  EXPECT_EQ(Parse(hostile), nullptr);
  std::u16string hostile_objects;
  for (int i = 0; i < 1'000'000; ++i) hostile_objects += u"{\"a\":";
  EXPECT_EQ(Parse(hostile_objects), nullptr);
  std::size_t consumed = 0;
  std::u16string hostile_arrays(1'000'000, u'[');
  // ParseArray and ParseValue are entered directly here, so the cap has to hold without an
  // enclosing object.
  EXPECT_EQ(ParseArray(hostile_arrays.data(), hostile_arrays.size(), consumed), nullptr);
  EXPECT_EQ(ParseValue(hostile_arrays.data(), hostile_arrays.size(), consumed), nullptr);
  // Failing at the cap leaves the rest of the text unread.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(JsonReaderTest, LongFlatTextsParse) {
  // Long runs that are not nesting are fine: many members, many elements, many signs.
  std::u16string many = u"{\"list\":[";
  // The list ends in "1,]", and the trailing comma adds no element, so the size is exactly
  // 100,000.
  for (int i = 0; i < 100'000; ++i) many += u"1,";
  many += u"]}";
  auto object = Parse(many);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Find(u"list")->GetArray()->size(), 100'000u);

  // The number of signs is odd on purpose: 200,001 flips leave -5, while 200,000 would give 5.
  std::u16string signs(200'001, u'-');
  signs += u"5}";
  std::size_t consumed = 0;
  auto value = ParseInteger(signs.data(), signs.size(), consumed);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(*value, -5);
}

TEST(JsonReaderTest, WrittenDocumentsReadBack) {
  JsonObject document;
  document.SetMember(u"text", u"quote \" slash / back \\ tab \t line \n \u00e9");
  document.SetMember(u"list", JsonArray());
  JsonArray* list = document.Find(u"list")->GetArray();
  list->Append(std::make_unique<JsonValue>(JsonValue::MakeInteger(-12)));
  list->Append(std::make_unique<JsonValue>(JsonValue::MakeReal(0.25)));
  list->Append(std::make_unique<JsonValue>(JsonValue::MakeBool(true)));
  list->Append(std::make_unique<JsonValue>(JsonValue()));
  list->Append(std::make_unique<JsonValue>(JsonObject()));
  document.SetMember(u"nested", JsonObject());
  document.Find(u"nested")->GetObject()->SetMember(u"k", u"v");

  for (std::u16string_view indent : {u"", u"\t", u"  "}) {
    std::u16string text = WriteObjectText(document, u"\r\n", indent);
    auto read = Parse(text);
    ASSERT_NE(read, nullptr);
    // Both models are compared through their compact text, so the line ends and indents of the
    // first writing drop out.
    EXPECT_EQ(WriteObjectText(*read, u"\n", u""), WriteObjectText(document, u"\n", u""));
  }
}

}  // namespace
}  // namespace querylib
