// An element's configuration from XML: attributes and their order, "pos", sizes, "show"
// and numbered strings in the inner text.
#include <gtest/gtest.h>

#include <skinui/bk_font_pool.h>
#include <skinui/bk_string.h>
#include <skinui/bk_text_elements.h>

#include "element_fixture.h"

namespace {

// Each test feeds an element markup through LoadElement, or single attributes through
// ApplyAttribute, then reads the result back through getters without running a layout pass. Rows
// of a case table normally get a fresh element, so that nothing carries over between them. Tests
// that use style classes or numbered strings fill BkStylePool or BkString first, because loading
// an element already resolves those references.
TEST(ElementConfig, SharedAttributesSetTheirFields) {
  auto element = LoadElement(
      "<text id=\"42\" crbg=\"FF0000\" crtext=\"00FF00\" font=\"0004\" href=\"http://x/口\" "
      "tip=\"提示\" valign=\"bottom\" align=\"right\" transparent=\"1\" limitlength=\"7\"/>");
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->GetId(), 42);
  EXPECT_EQ(element->GetStyle().crBg, 0x0000FFu);
  EXPECT_EQ(element->GetStyle().crText, 0x00FF00u);
  EXPECT_EQ(element->GetStyle().font, BkFontPool::GetFont(4));
  EXPECT_EQ(element->GetLinkTarget(), u"http://x/口");
  EXPECT_EQ(std::u16string(element->GetToolTipText()), u"提示");
  EXPECT_EQ(element->GetVAlign(), static_cast<DWORD>(BKALIGN_BOTTOM));
  EXPECT_EQ(element->GetHAlign(), static_cast<DWORD>(BKALIGN_RIGHT));
  EXPECT_EQ(element->GetTransparent(), 1);
  EXPECT_EQ(element->GetLimitLength(), 7);
}

// One element serves all the rows, so each expectation includes what earlier rows left behind. A
// rejected word returns E_FAIL and keeps the old alignment: "center" is refused for valign, which
// stays at the middle set one row before. The two attributes don't share their word for the
// centre, and matching is case-sensitive.
TEST(ElementConfig, AlignmentWordsAndUnknownNames) {
  CBkStatic element;
  const std::tuple<const char*, const char*, HRESULT, DWORD, DWORD> cases[] = {
      {"valign", "middle", S_OK, BKALIGN_MIDDLE, 0},
      {"valign", "center", E_FAIL, BKALIGN_MIDDLE, 0},
      {"valign", "top", S_OK, BKALIGN_TOP, 0},
      {"align", "center", S_OK, BKALIGN_TOP, BKALIGN_CENTER},
      {"align", "middle", E_FAIL, BKALIGN_TOP, BKALIGN_CENTER},
      {"align", "Left", E_FAIL, BKALIGN_TOP, BKALIGN_CENTER},
      {"align", "left", S_OK, BKALIGN_TOP, BKALIGN_LEFT},
  };
  for (const auto& [name, value, result, valign, halign] : cases) {
    EXPECT_EQ(element.ApplyAttribute(name, value, TRUE), result) << name << "=" << value;
    EXPECT_EQ(element.GetVAlign(), valign) << name << "=" << value;
    EXPECT_EQ(element.GetHAlign(), halign) << name << "=" << value;
  }
  // "margin" and "skin" are accepted inside a style class but not as attributes of the element
  // itself.
  for (const char* name : {"Id", "margin", "skin", "onlydrawchild", "textmode", ""}) {
    EXPECT_EQ(element.ApplyAttribute(name, "1", TRUE), E_FAIL) << name;
  }
}

// Attributes apply in written order. A class after crtext discards the colour, while a crtext
// after the class overrides just that field. The id survives because it isn't part of the style.
// An unknown class still resets the style, so the earlier crbg ends as CLR_INVALID.
TEST(ElementConfig, ClassReplacesTheWholeStyleWhereItStands) {
  ASSERT_TRUE(
      BkStylePool::LoadXmlText("<style><class name=\"c\" crtext=\"111111\" crbg=\"222222\" "
                               "margin=\"3\" skin=\"k\"/></style>"));
  auto before = LoadElement(R"(<text crtext="FF0000" id="5" class="c"/>)");
  EXPECT_EQ(before->GetStyle().crText, 0x111111u);
  EXPECT_EQ(before->GetStyle().xMargin, 3);
  EXPECT_EQ(before->GetId(), 5);
  auto after = LoadElement(R"(<text class="c" crtext="FF0000"/>)");
  EXPECT_EQ(after->GetStyle().crText, 0x0000FFu);
  EXPECT_EQ(after->GetStyle().crBg, 0x222222u);
  EXPECT_EQ(after->GetStyle().skinName, "k");
  auto missing = LoadElement(R"(<text crbg="FF0000" class="nosuch"/>)");
  EXPECT_EQ(missing->GetStyle().crBg, CLR_INVALID);
}

struct PosCase {
  const char* pos;
  int count;
  // Slots 0 and 1 as parsed, compared even when count is 0.
  BkPosItem first, second;
};

// A leading "|" marks a centred coordinate and "-" one measured from the far edge, with the value
// stored unsigned: "|-5" gives true, true, 5. The sign is kept apart from the value so that "-0",
// the far edge itself, differs from "0". One or three coordinates give count 0 although their
// slots are filled, a fifth is ignored, and non-numbers read as 0.
TEST(ElementConfig, PosParsesUpToFourCoordinates) {
  const PosCase cases[] = {
      {"5,7", 2, {false, false, 5}, {false, false, 7}},
      {"-33,2", 2, {false, true, 33}, {false, false, 2}},
      {"-0,0", 2, {false, true, 0}, {false, false, 0}},
      {"|-5,|5", 2, {true, true, 5}, {true, false, 5}},
      {"1,2,3", 0, {false, false, 1}, {false, false, 2}},
      {"1,2,3,4,5", 4, {false, false, 1}, {false, false, 2}},
      {"7", 0, {false, false, 7}, {false, false, 0}},
      {"a,b", 2, {false, false, 0}, {false, false, 0}},
  };
  for (const PosCase& c : cases) {
    CBkStatic element;
    element.ApplyAttribute("pos", c.pos, TRUE);
    const BkPosSpec& spec = element.GetPosSpec();
    EXPECT_EQ(spec.count, c.count) << c.pos;
    EXPECT_EQ(spec.items[0].centred, c.first.centred) << c.pos;
    EXPECT_EQ(spec.items[0].fromFarEdge, c.first.fromFarEdge) << c.pos;
    EXPECT_EQ(spec.items[0].value, c.first.value) << c.pos;
    EXPECT_EQ(spec.items[1].centred, c.second.centred) << c.pos;
    EXPECT_EQ(spec.items[1].fromFarEdge, c.second.fromFarEdge) << c.pos;
    EXPECT_EQ(spec.items[1].value, c.second.value) << c.pos;
  }
}

// Only count tells which slots are in force; after "8,9" the old 3 and 4 are still stored behind
// it.
TEST(ElementConfig, ShortPosKeepsLaterSlotsAndEmptyPosChangesNothing) {
  CBkStatic element;
  element.ApplyAttribute("pos", "1,2,3,4", TRUE);
  element.ApplyAttribute("pos", "8,9", TRUE);
  EXPECT_EQ(element.GetPosSpec().count, 2);
  EXPECT_EQ(element.GetPosSpec().items[2].value, 3);
  EXPECT_EQ(element.GetPosSpec().items[3].value, 4);
  element.ApplyAttribute("pos", "", TRUE);
  EXPECT_EQ(element.GetPosSpec().count, 2);
  EXPECT_EQ(element.GetPosSpec().items[0].value, 8);
}

struct SizeCase {
  const char* attributes;
  DWORD size_mode;
  LONG right, bottom;  // -1: measured from the text
};

// A usable pos wins over width, height and float wherever it stands among the attributes, and no
// float bit is set. "1,2,3" has count 0, so there the sizes still apply. Zero, negative or
// unrecognised widths fall back to measuring the text, while "12px" reads as 12. Full sizes leave
// their side of the rectangle at 0 after loading.
TEST(ElementConfig, SizeAttributesSetTheSizeMode) {
  const SizeCase cases[] = {
      {R"(width="full" height="32")", 0x4 | 0x10 | 0x100, 0, 32},
      {R"(width="40" height="full" float="1")", 0x1 | 0x40 | 0x200, 40, 0},
      {R"(width="0" height="7")", 0x2 | 0x10 | 0x100, -1, 7},
      {R"(width="-5" height="7" float="0")", 0x2 | 0x10 | 0x100, -1, 7},
      {R"(width="Full" height="7")", 0x2 | 0x10 | 0x100, -1, 7},
      {R"(width="12px" height="3" float="yes")", 0x1 | 0x10 | 0x100, 12, 3},
      {R"(pos="25,10" width="40" float="1")", 0x2 | 0x20, 0, 0},
      {R"(width="full" height="32" pos="0,0,-0,32")", 0x2 | 0x20, 0, 0},
      {R"(pos="1,2,3" width="9" height="8")", 0x1 | 0x10 | 0x100, 9, 8},
  };
  for (const SizeCase& c : cases) {
    auto element = LoadElement(std::string("<text ") + c.attributes + ">abc</text>");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetSizeMode(), c.size_mode) << c.attributes;
    const SIZE text = TextSize(u"abc");
    EXPECT_EQ(element->GetRect().right, c.right < 0 ? text.cx : c.right) << c.attributes;
    EXPECT_EQ(element->GetRect().bottom, c.bottom < 0 ? text.cy : c.bottom) << c.attributes;
  }
}

TEST(ElementConfig, AutomaticSizesAreMeasuredWhileLoading) {
  auto element = LoadElement("<text height=\"5\">some text</text>");
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->GetSizeMode(), 0x2u | 0x10u | 0x100u);
  EXPECT_EQ(element->GetRect().right, TextSize(u"some text").cx);
  // Keeps the comparison above from passing on two zero widths.
  EXPECT_GT(element->GetRect().right, 0);
  EXPECT_EQ(element->GetRect().bottom, 5);
}

// Unlike a pos read together with the sizes, one applied afterwards leaves 0x100 set: 0x4 | 0x10 |
// 0x100 becomes 0x2 | 0x20 | 0x100. The fixed height of 32 stays stored though the mode no longer
// uses it, and a three-coordinate pos changes nothing.
TEST(ElementConfig, ALaterPosTurnsFixedAndFullSizesAutomaticAndKeepsTheFloatBits) {
  const std::pair<const char*, DWORD> cases[] = {
      {"0,0,-0,32", 0x2 | 0x20 | 0x100},
      {"4,5", 0x2 | 0x20 | 0x100},
      {"1,2,3", 0x4 | 0x10 | 0x100},
  };
  for (const auto& [pos, size_mode] : cases) {
    auto element = LoadElement(R"(<text width="full" height="32"/>)");
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(element->GetSizeMode(), 0x4u | 0x10u | 0x100u);
    element->ApplyAttribute("pos", pos, FALSE);
    EXPECT_EQ(element->GetSizeMode(), size_mode) << pos;
    EXPECT_EQ(element->GetFixedHeight(), 32) << pos;
  }
}

// "yes" reads as 0 and hides the element, but an empty value counts as no attribute and leaves it
// visible.
TEST(ElementConfig, ShowHidesOnZeroOrNonNumbers) {
  const std::pair<const char*, bool> cases[] = {
      {"show=\"0\"", true},   {"show=\"1\"", false}, {"", false},
      {"show=\"yes\"", true}, {"show=\"2\"", false}, {"show=\"\"", false},
  };
  for (const auto& [attribute, hidden] : cases) {
    auto element = LoadElement(std::string("<text ") + attribute + "/>");
    EXPECT_EQ((element->GetState() & ELEM_HIDDEN) != 0, hidden) << attribute;
  }
}

struct SubstitutionCase {
  const char* text;
  const char16_t* expected;
};

// An unknown positive number is replaced by nothing, while zero, negative or unterminated markers
// stay as written. The results fit a search that resumes at the marker's start plus the marker's
// own length. In "%str11%: %str3% is the %str3%" it resumes at 7, but the two-character
// replacement has pulled the next marker back to 4, so only the last one expands.
TEST(ElementConfig, NumberedStringsReplaceTheirMarkers) {
  ASSERT_TRUE(BkString::LoadXmlText(
      "<string><s id=\"3\">X</s><s id=\"8\">%str8%</s><s id=\"9\">[%str9%]</s>"
      "<s id=\"10\"></s><s id=\"11\">口令</s></string>"));
  const SubstitutionCase cases[] = {
      {"a%str3%b", u"aXb"},
      {"a%str4%b", u"ab"},
      {"a%str0%b", u"a%str0%b"},
      {"a%str3b", u"a%str3b"},
      {"a%str-3%b", u"a%str-3%b"},
      {"%str3% and then %str3%", u"X and then X"},
      {"%str11%: %str3% is the %str3%", u"口令: %str3% is the X"},
      // A replacement that holds its own marker is not expanded again.
      {"x%str8%y", u"x%str8%y"},
      {"%str9%%str9%", u"[%str9%][%str9%]"},
      // A shorter replacement can move the search past a marker that follows at once.
      {"%str10%%str3%", u"%str3%"},
      {"%str3%%str3%", u"X%str3%"},
  };
  for (const SubstitutionCase& c : cases) {
    auto element = LoadElement(std::string("<text>") + c.text + "</text>");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetInnerText(), c.expected) << c.text;
  }
}

// "%str12%" is 7 characters long and its replacement holds a second marker at offset 7, just where
// the search resumes. The exact stopping point is left open; only bounds are checked.
TEST(ElementConfig, StringsThatRepeatTheirOwnMarkerStopExpanding) {
  // Each replacement puts a fresh marker past the resumed search position, so the text
  // would grow without end.
  ASSERT_TRUE(BkString::LoadXmlText(
      "<string><s id=\"12\">%str12%%str12%</s><s id=\"13\">abcdefgh%str13%</s></string>"));
  const std::pair<const char*, std::u16string_view> cases[] = {
      {"%str12%", u"%str12%"},
      {"x%str13%y", u"abcdefgh"},
  };
  for (const auto& [text, unit] : cases) {
    auto element = LoadElement(std::string("<text>") + text + "</text>");
    ASSERT_NE(element, nullptr);
    const std::u16string& inner = element->GetInnerText();
    EXPECT_LT(inner.size(), 1u << 20) << text;
    // For "%str12%" this means more than 28 characters, which rules out passing by never
    // expanding.
    EXPECT_GT(inner.size(), 4 * unit.size()) << text << ": expanded a few times first";
    EXPECT_NE(inner.find(unit), std::u16string::npos) << text;
  }
}

// Text that follows a child element is ignored, even when no text precedes it. Surrounding spaces
// are trimmed, but the full-width colon is kept.
TEST(ElementConfig, InnerTextIsTheFirstTextChildOnly) {
  auto element = LoadElement("<text><b/>late</text>");
  EXPECT_EQ(element->GetInnerText(), u"");
  auto spaced = LoadElement("<text>  口令：  </text>");
  EXPECT_EQ(spaced->GetInnerText(), u"口令：");
}

}  // namespace
