// Style classes: attributes, defaults, duplicate classes and failed loads.
#include <gtest/gtest.h>

#include <skinui/bk_font_pool.h>
#include <skinui/bk_style.h>

namespace {

TEST(BkStyle, DefaultsMatchAnUnconfiguredClass) {
  BkStyle style;
  // CLR_INVALID marks a colour as not set, which keeps it distinct from black, whose value is 0.
  // Only the disabled text has a real default colour.
  EXPECT_EQ(style.crBg, CLR_INVALID);
  EXPECT_EQ(style.crBgHover, CLR_INVALID);
  EXPECT_EQ(style.crText, CLR_INVALID);
  EXPECT_EQ(style.crHoverText, CLR_INVALID);
  EXPECT_EQ(style.crDisabledText, 0xCCCCCCu);
  EXPECT_EQ(style.crCheckedText, CLR_INVALID);
  EXPECT_EQ(style.textMode, 0x28u);
  EXPECT_EQ(style.font, nullptr);
  EXPECT_EQ(style.lineSpacing, 20);
  // The numeric value of IDC_ARROW.
  EXPECT_EQ(style.cursor, 32512);
  EXPECT_TRUE(style.skinName.empty());
}

TEST(BkStyle, EachAttributeSetsItsField) {
  struct Case {
    const char* name;
    const char* value;
    // A plain function pointer is enough because none of the lambdas below captures anything.
    bool (*check)(const BkStyle&);
  };
  // Colours are written as RRGGBB but stored as a COLORREF with red in the low byte, so "FF0000"
  // becomes 0x0000FF. The text mode is read as hexadecimal without a prefix: "25" gives 0x25,
  // while "0x25" stops at the x and gives 0, still with S_OK.
  const Case cases[] = {
      {"crbg", "FDFDFD", [](const BkStyle& s) { return s.crBg == 0xFDFDFD; }},
      {"crbghover", "FF0000", [](const BkStyle& s) { return s.crBgHover == 0x0000FF; }},
      {"crtext", "00FF00", [](const BkStyle& s) { return s.crText == 0x00FF00; }},
      {"crhover", "0000FF", [](const BkStyle& s) { return s.crHoverText == 0xFF0000; }},
      {"crdisabled", "010203", [](const BkStyle& s) { return s.crDisabledText == 0x030201; }},
      {"crchecked", "A0B0C0", [](const BkStyle& s) { return s.crCheckedText == 0xC0B0A0; }},
      {"textmode", "25", [](const BkStyle& s) { return s.textMode == 0x25; }},
      {"textmode", "0x25", [](const BkStyle& s) { return s.textMode == 0; }},
      {"font", "0004", [](const BkStyle& s) { return s.font == BkFontPool::GetFont(4); }},
      {"hoverfont", "0002", [](const BkStyle& s) { return s.hoverFont == BkFontPool::GetFont(2); }},
      {"checkedfont", "0001",
       [](const BkStyle& s) { return s.checkedFont == BkFontPool::GetFont(1); }},
      {"x-margin", "5", [](const BkStyle& s) { return s.xMargin == 5 && s.yMargin == 0; }},
      {"y-margin", "6", [](const BkStyle& s) { return s.yMargin == 6 && s.xMargin == 0; }},
      {"margin", "3", [](const BkStyle& s) { return s.xMargin == 3 && s.yMargin == 3; }},
      {"spacing", "4", [](const BkStyle& s) { return s.spacing == 4; }},
      {"linespacing", "18", [](const BkStyle& s) { return s.lineSpacing == 18; }},
      {"cursor", "hand", [](const BkStyle& s) { return s.cursor == 32649; }},
      {"skin", "panel", [](const BkStyle& s) { return s.skinName == "panel"; }},
      {"name", "x", [](const BkStyle& s) { return s.className == "x"; }},
  };
  for (const Case& c : cases) {
    // A fresh style for each case, since the margin checks also require the other axis to be at 0.
    BkStyle style;
    EXPECT_EQ(style.ApplyAttribute(c.name, c.value, TRUE), S_OK) << c.name;
    EXPECT_TRUE(c.check(style)) << c.name << "=" << c.value;
  }
}

TEST(BkStyle, UnknownNamesAndCursorWordsChangeNothing) {
  BkStyle style;
  // Starts from a value other than the default, so a refused word that reset the cursor would be
  // noticed.
  style.ApplyAttribute("cursor", "hand", TRUE);
  EXPECT_EQ(style.ApplyAttribute("cursor", "Hand", TRUE), E_FAIL);
  EXPECT_EQ(style.ApplyAttribute("cursor", "ibeam", TRUE), E_FAIL);
  EXPECT_EQ(style.cursor, 32649);
  // Attribute names are case-sensitive, as are the cursor words above and the tag below.
  EXPECT_EQ(style.ApplyAttribute("crBg", "FFFFFF", TRUE), E_FAIL);
  EXPECT_EQ(style.ApplyAttribute("class", "x", TRUE), E_FAIL);
  EXPECT_EQ(style.crBg, CLR_INVALID);
  EXPECT_TRUE(style.MatchesTag("style"));
  EXPECT_FALSE(style.MatchesTag("Style"));
}

TEST(BkStylePool, SecondDefinitionOfAClassAppliesOverTheFirst) {
  ASSERT_TRUE(BkStylePool::LoadXmlText(
      "<style><class name=\"a\" crtext=\"FF0000\" margin=\"2\"/>"
      "<class name=\"a\" crtext=\"00FF00\"/><other name=\"b\" crbg=\"111111\"/>"
      "<class crbg=\"222222\"/></style>"));
  const BkStyle& a = BkStylePool::Get("a");
  // The second definition overwrites only what it names: the text colour changes, while the margin
  // of 2 from the first one stays.
  EXPECT_EQ(a.crText, 0x00FF00u);
  EXPECT_EQ(a.xMargin, 2);
  // An unknown name gives the default style itself, not a copy, so comparing addresses is enough
  // to show that "b" was never stored.
  EXPECT_EQ(&BkStylePool::Get("b"), &BkStylePool::Get(""));
  // A class without a name attribute is dropped. It does not count as the empty name, which would
  // have changed the default.
  EXPECT_EQ(BkStylePool::Get("").crBg, CLR_INVALID);
}

TEST(BkStylePool, AClassWithAnEmptyNameChangesTheDefaultStyle) {
  ASSERT_TRUE(BkStylePool::LoadXmlText("<style><class name=\"\" crtext=\"123456\"/></style>"));
  // The default answers for each unknown name, so a class with an empty name reaches all of them.
  // The bytes of 123456 are swapped into COLORREF order.
  EXPECT_EQ(BkStylePool::Get("missing").crText, 0x563412u);
}

TEST(BkStylePool, ReloadingRebuildsAndFailuresLeaveOnlyTheDefault) {
  ASSERT_TRUE(BkStylePool::LoadXmlText("<style><class name=\"a\" crtext=\"FF0000\"/></style>"));
  // The class element is never closed, so parsing fails, and the class from the load before is
  // lost with it.
  EXPECT_FALSE(BkStylePool::LoadXmlText("<style><class name=\"a\"></style>"));
  EXPECT_EQ(&BkStylePool::Get("a"), &BkStylePool::Get(""));
  // The default style is rebuilt by a load as well; colours given to it earlier do not linger.
  EXPECT_EQ(BkStylePool::Get("").crText, CLR_INVALID);

  ASSERT_TRUE(BkStylePool::LoadXmlText("<style><class name=\"a\" crtext=\"FF0000\"/></style>"));
  // As with the skins, a wrong root returns true but leaves nothing except the default style.
  EXPECT_TRUE(BkStylePool::LoadXmlText("<styles><class name=\"b\" crtext=\"FF0000\"/></styles>"));
  EXPECT_EQ(&BkStylePool::Get("a"), &BkStylePool::Get(""));
  EXPECT_EQ(&BkStylePool::Get("b"), &BkStylePool::Get(""));
}

TEST(BkStylePool, LoadsTheProgramsStyleResource) {
  ASSERT_TRUE(BkStylePool::Load());
  // The reference points into the pool, which the next load rebuilds, so it should be used only
  // until then.
  const BkStyle& button = BkStylePool::Get("normalbtn");
  EXPECT_EQ(button.skinName, "normalbtn");
  EXPECT_EQ(button.textMode, 0x25u);
  EXPECT_EQ(button.cursor, 32649);
  EXPECT_EQ(button.xMargin, 5);
  EXPECT_EQ(BkStylePool::Get("panel").yMargin, 1);
  // White is the same in either byte order, so no swap shows here.
  EXPECT_EQ(BkStylePool::Get("dlgtitle").crText, 0xFFFFFFu);
}

}  // namespace
