// The numbered string table.
#include <gtest/gtest.h>

#include <skinui/bk_string.h>

namespace {

TEST(BkString, LoadsAddsAndReplacesWithoutEmptying) {
  // An s element without text gives an empty string, one without an id is skipped, and other tags
  // are ignored. Text counts only when it comes first: in id 4 a child element precedes "later",
  // so the string is empty.
  ASSERT_TRUE(BkString::LoadXmlText(
      "<string><s id=\"1\">one</s><s id=\"2\"/><s>no id</s><t id=\"5003\">x</t>"
      "<s id=\"4\"><b/>later</s><s id=\"5\">口令</s></string>"));
  EXPECT_EQ(std::u16string(BkString::Get(1)), u"one");
  EXPECT_EQ(std::u16string(BkString::Get(2)), u"");
  // An id that was never loaded gives null, which callers can tell apart from the empty string of
  // id 2.
  EXPECT_EQ(BkString::Get(5003), nullptr);
  EXPECT_EQ(std::u16string(BkString::Get(4)), u"");
  EXPECT_EQ(std::u16string(BkString::Get(5)), u"口令");

  // Loading adds to the static table. Id 1 is replaced, and id 5 from the first load survives.
  ASSERT_TRUE(BkString::LoadXmlText("<string><s id=\"1\">uno</s></string>"));
  EXPECT_EQ(std::u16string(BkString::Get(1)), u"uno");
  EXPECT_EQ(std::u16string(BkString::Get(5)), u"口令");
}

TEST(BkString, WrongRootAndBadXmlFailAndChangeNothing) {
  ASSERT_TRUE(BkString::LoadXmlText("<string><s id=\"7\">seven</s></string>"));
  // Unlike the skin pool, the string table treats a wrong root as a failure.
  EXPECT_FALSE(BkString::LoadXmlText("<strings><s id=\"7\">x</s></strings>"));
  // The bad closing tag comes after the new text for id 7, so the whole document has to be parsed
  // before any entry is changed.
  EXPECT_FALSE(BkString::LoadXmlText("<string><s id=\"7\">x</string>"));
  EXPECT_EQ(std::u16string(BkString::Get(7)), u"seven");
}

TEST(BkString, TheProgramsStringResourceLoads) {
  EXPECT_TRUE(BkString::Load());
}

// A translation is a second string resource: read without loading, or loaded over the
// table, where ids it lacks keep their text.
TEST(BkString, OtherStringResourcesReadOrLoadOverTheTable) {
  constexpr UINT kEnglish = 104, kEmpty = 110, kMissing = 4321;
  // Id 1 also exists in the English resource and id 99 does not, which lets the checks below
  // separate replaced text from kept text.
  ASSERT_TRUE(BkString::LoadXmlText("<string><s id=\"1\">kept</s><s id=\"99\">own</s></string>"));
  EXPECT_EQ(BkString::FindInResource(kEnglish, 1), u"Qelmor Online Password Check");
  EXPECT_EQ(BkString::FindInResource(kEnglish, 99), u"");
  EXPECT_EQ(BkString::FindInResource(kEmpty, 1), u"");
  EXPECT_EQ(BkString::FindInResource(kMissing, 1), u"");
  // The lookups above read the resource directly and left the table alone.
  EXPECT_EQ(std::u16string(BkString::Get(1)), u"kept");

  EXPECT_FALSE(BkString::LoadResource(kMissing));
  ASSERT_TRUE(BkString::LoadResource(kEnglish));
  EXPECT_EQ(std::u16string(BkString::Get(1)), u"Qelmor Online Password Check");
  EXPECT_EQ(std::u16string(BkString::Get(99)), u"own");
}

}  // namespace
