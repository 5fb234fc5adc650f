// The wide JSON model: key order, replacement in place, deep copies and clearing.
#include <widejson/json_value.h>

#include <gtest/gtest.h>

#include <vector>

namespace querylib {
namespace {

// Checks the in-memory JSON model that the reader fills: objects, arrays and values built by hand,
// without parsing. An object visits its members in key order, which KeysOf records for comparison.
// Containers passed to SetMember are stored as copies, so the tests fill a stored container by
// finding it again through its owner. The value tests cover the kinds and their accessors,
// construction in place, deep cloning and clearing.
std::vector<std::u16string> KeysOf(const JsonObject& object) {
  std::vector<std::u16string> keys;
  for (const auto& [key, value] : object.members()) keys.push_back(key);
  return keys;
}

TEST(JsonObjectTest, MembersAreVisitedInCodeUnitOrderWithPrefixesFirst) {
  JsonObject object;
  for (const char16_t* key : {u"b", u"ab", u"a", u"\uFF01", u"\u00e9", u"B", u"\xD83D\xDE00", u""})
    object.SetMember(key, u"x");
  // Keys sort by 16-bit unit, not by code point: the surrogate pair starts with D83D and so
  // precedes FF01, although the character it encodes has the higher code point. The empty key is
  // allowed and comes first.
  const std::vector<std::u16string> expected = {
      u"", u"B", u"a", u"ab", u"b", u"\u00e9", u"\xD83D\xDE00", u"\uFF01"};
  EXPECT_EQ(KeysOf(object), expected);
}

TEST(JsonObjectTest, SetMemberReplacesAnExistingKeyWithoutAddingOne) {
  JsonObject object;
  object.SetMember(u"k", u"first");
  object.SetMember(u"k", std::u16string(u"second"));
  ASSERT_EQ(object.size(), 1u);
  EXPECT_EQ(*object.Find(u"k")->GetString(), u"second");

  JsonArray array;
  array.Append(std::make_unique<JsonValue>(u"element"));
  object.SetMember(u"k", array);  // a string replaced by an array
  ASSERT_EQ(object.size(), 1u);
  ASSERT_NE(object.Find(u"k")->GetArray(), nullptr);
  EXPECT_EQ(object.Find(u"k")->GetArray()->size(), 1u);
}

TEST(JsonObjectTest, ContainerFormsOfSetMemberStoreCopies) {
  JsonObject inner;
  JsonObject outer;
  outer.SetMember(u"inner", inner);
  inner.SetMember(u"late", u"not seen");
  // The copy was taken while inner was still empty, so the member added to inner afterwards must
  // not show up in it.
  EXPECT_TRUE(outer.Find(u"inner")->GetObject()->empty());

  // Filling goes through the member found again.
  outer.Find(u"inner")->GetObject()->SetMember(u"seen", u"yes");
  EXPECT_NE(outer.Find(std::u16string(u"inner"))->GetObject()->Find(u"seen"), nullptr);
  EXPECT_EQ(inner.Find(u"seen"), nullptr);
}

TEST(JsonObjectTest, SetMemberFromItselfCopiesTheOldState) {
  JsonObject object;
  object.SetMember(u"a", u"1");
  // The copy has to be complete before the key "self" is added, or the stored object would contain
  // a "self" member too.
  object.SetMember(u"self", object);
  const JsonObject* copy = object.Find(u"self")->GetObject();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(KeysOf(*copy), std::vector<std::u16string>{u"a"});
}

TEST(JsonObjectTest, FindGivesNothingForMissingKeys) {
  JsonObject object;
  object.SetMember(u"abc", u"1");
  // A lookup needs the whole key: neither a prefix of "abc" nor a longer key starting with it
  // matches.
  EXPECT_EQ(object.Find(u"ab"), nullptr);
  EXPECT_EQ(object.Find(u"abcd"), nullptr);
  // The cast selects the pointer form of Find, where null counts as a key that is not there.
  EXPECT_EQ(object.Find(static_cast<const char16_t*>(nullptr)), nullptr);
  EXPECT_NE(object.Find(u"abc"), nullptr);
}

TEST(JsonObjectTest, InsertRefusesADuplicateKey) {
  JsonObject object;
  // Unlike SetMember, Insert keeps the first value and reports the refusal by returning false. A
  // null value is refused as well, so the size stays 1.
  EXPECT_TRUE(object.Insert(u"k", std::make_unique<JsonValue>(u"one")));
  EXPECT_FALSE(object.Insert(u"k", std::make_unique<JsonValue>(u"two")));
  EXPECT_FALSE(object.Insert(u"null", nullptr));
  EXPECT_EQ(*object.Find(u"k")->GetString(), u"one");
  EXPECT_EQ(object.size(), 1u);
}

TEST(JsonArrayTest, KeepsAppendOrderAndIgnoresNull) {
  JsonArray array;
  array.Append(std::make_unique<JsonValue>(JsonValue::MakeInteger(1)));
  array.Append(nullptr);
  array.Append(std::make_unique<JsonValue>(JsonValue::MakeInteger(2)));
  ASSERT_EQ(array.size(), 2u);
  EXPECT_EQ(array.At(0)->GetInteger(), 1);
  EXPECT_EQ(array.At(1)->GetInteger(), 2);
  // An index past the end gives null. The dropped null took no slot, so index 2 is already out of
  // range.
  EXPECT_EQ(array.At(2), nullptr);
}

TEST(JsonValueTest, KindsAndAccessors) {
  struct Case {
    JsonValue value;
    JsonType type;
  };
  const Case cases[] = {
      {JsonValue(), JsonType::Null},
      {JsonValue::MakeBool(false), JsonType::Bool},
      {JsonValue(std::u16string(u"s")), JsonType::String},
      {JsonValue::MakeInteger(-3), JsonType::Integer},
      {JsonValue::MakeReal(0.5), JsonType::Real},
      {JsonValue(JsonObject()), JsonType::Object},
      {JsonValue(JsonArray()), JsonType::Array},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(c.value.type(), c.type);
    // Accessors do not convert: an Integer gives nothing through GetReal, nor a Real through
    // GetInteger. Each kind answers only its own accessor, and Null answers none of them.
    EXPECT_EQ(c.value.GetBool().has_value(), c.type == JsonType::Bool);
    EXPECT_EQ(c.value.GetString() != nullptr, c.type == JsonType::String);
    EXPECT_EQ(c.value.GetInteger().has_value(), c.type == JsonType::Integer);
    EXPECT_EQ(c.value.GetReal().has_value(), c.type == JsonType::Real);
    EXPECT_EQ(c.value.GetObject() != nullptr, c.type == JsonType::Object);
    EXPECT_EQ(c.value.GetArray() != nullptr, c.type == JsonType::Array);
  }
  // Pins the numeric value of the enumerator, so adding a kind ahead of Array without fixing the
  // numbers fails here.
  EXPECT_EQ(static_cast<int>(JsonType::Array), 6);
}

TEST(JsonValueTest, EmptyValueOfAKindIsMadeInPlaceAndFilledThere) {
  for (JsonType kind : {JsonType::Null, JsonType::Bool, JsonType::String, JsonType::Integer,
                        JsonType::Real, JsonType::Object, JsonType::Array}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const JsonValue value(kind);
    EXPECT_EQ(value.type(), kind);
  }
  // A value made from its kind alone starts at false, an empty string, zero or an empty container.
  EXPECT_EQ(JsonValue(JsonType::Bool).GetBool(), false);
  EXPECT_EQ(*JsonValue(JsonType::String).GetString(), u"");
  EXPECT_EQ(JsonValue(JsonType::Integer).GetInteger(), 0);
  EXPECT_EQ(JsonValue(JsonType::Real).GetReal(), 0.0);
  EXPECT_TRUE(JsonValue(JsonType::Object).GetObject()->empty());

  auto array = std::make_unique<JsonValue>(JsonType::Array);
  ASSERT_TRUE(array->GetArray()->empty());
  array->GetArray()->Append(std::make_unique<JsonValue>(JsonValue::MakeInteger(7)));
  JsonObject holder;
  // Moving hands the value to holder and leaves array null, so the element 7 must be read back
  // through holder.
  holder.SetMember(u"list", std::move(array));
  ASSERT_EQ(holder.Find(u"list")->GetArray()->size(), 1u);
  EXPECT_EQ(holder.Find(u"list")->GetArray()->At(0)->GetInteger(), 7);
}

TEST(JsonValueTest, CloneIsDeep) {
  JsonObject object;
  object.SetMember(u"list", JsonArray());
  object.Find(u"list")->GetArray()->Append(std::make_unique<JsonValue>(u"kept"));
  JsonValue original{std::move(object)};

  std::unique_ptr<JsonValue> copy = Clone(original);
  // The copy is changed at two depths, in the nested list and at the top level. A shallow copy
  // would share the list, and the original's count would rise to 2 as well.
  copy->GetObject()->Find(u"list")->GetArray()->Append(std::make_unique<JsonValue>(u"added"));
  copy->GetObject()->SetMember(u"new", u"member");

  EXPECT_EQ(original.GetObject()->size(), 1u);
  EXPECT_EQ(original.GetObject()->Find(u"list")->GetArray()->size(), 1u);
  EXPECT_EQ(copy->GetObject()->Find(u"list")->GetArray()->size(), 2u);

  for (const JsonValue& scalar : {JsonValue(), JsonValue::MakeBool(true)}) {
    auto scalar_copy = Clone(scalar);
    EXPECT_EQ(scalar_copy->type(), scalar.type());
    // For the null value both sides are empty optionals, which compare equal.
    EXPECT_EQ(scalar_copy->GetBool(), scalar.GetBool());
  }
}

TEST(JsonValueTest, ClearReleasesTheSubtreeAndMakesNull) {
  JsonObject object;
  object.SetMember(u"child", JsonObject());
  object.Find(u"child")->GetObject()->SetMember(u"leaf", u"v");
  JsonValue value{std::move(object)};
  Clear(value);
  EXPECT_EQ(value.type(), JsonType::Null);
  // Clearing a value that is already null must leave it null.
  Clear(value);
  EXPECT_TRUE(value.IsNull());
}

}  // namespace
}  // namespace querylib
