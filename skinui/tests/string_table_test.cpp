// The numbered string table.
#include <gtest/gtest.h>

#include <skinui/bk_string.h>

namespace {

TEST(BkString, LoadsAddsAndReplacesWithoutEmptying) {
  ASSERT_TRUE(BkString::LoadXmlText(
      "<string><s id=\"1\">one</s><s id=\"2\"/><s>no id</s><t id=\"5003\">x</t>"
      "<s id=\"4\"><b/>later</s><s id=\"5\">口令</s></string>"));
  EXPECT_EQ(std::u16string(BkString::Get(1)), u"one");
  EXPECT_EQ(std::u16string(BkString::Get(2)), u"");
  EXPECT_EQ(BkString::Get(5003), nullptr);
  EXPECT_EQ(std::u16string(BkString::Get(4)), u"");
  EXPECT_EQ(std::u16string(BkString::Get(5)), u"口令");

  ASSERT_TRUE(BkString::LoadXmlText("<string><s id=\"1\">uno</s></string>"));
  EXPECT_EQ(std::u16string(BkString::Get(1)), u"uno");
  EXPECT_EQ(std::u16string(BkString::Get(5)), u"口令");
}

TEST(BkString, WrongRootAndBadXmlFailAndChangeNothing) {
  ASSERT_TRUE(BkString::LoadXmlText("<string><s id=\"7\">seven</s></string>"));
  EXPECT_FALSE(BkString::LoadXmlText("<strings><s id=\"7\">x</s></strings>"));
  EXPECT_FALSE(BkString::LoadXmlText("<string><s id=\"7\">x</string>"));
  EXPECT_EQ(std::u16string(BkString::Get(7)), u"seven");
}

TEST(BkString, TheProgramsStringResourceIsEmpty) {
  EXPECT_TRUE(BkString::Load());
}

}  // namespace
