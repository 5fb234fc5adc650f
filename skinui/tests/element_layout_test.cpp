// Measuring and placing elements.
#include <gtest/gtest.h>

#include <skinui/bk_text_elements.h>

#include "element_fixture.h"

namespace {

// One row for BkPosItem::Resolve. The item's members are, in order, centred, fromFarEdge and
// value; lo and hi bound the span.
struct ResolveCase {
  BkPosItem item;
  int lo, hi, expected;
};

TEST(ElementLayout, PositionItemsResolveAgainstASpan) {
  // A plain item counts from lo (10 + 5 = 15), a far-edge item back from hi (320 - 33 = 287), so
  // far-edge 0 is hi itself. A centred item starts at lo + (hi - lo) / 2 and adds the value, or
  // subtracts it with fromFarEdge: in 0..101 the middle is 50, giving 55 and 45. The span -21..0
  // pins the rounding: -21 + 10 = -11, while halving the sum would truncate to -10. The last row
  // shows that a result may lie outside the span.
  const ResolveCase cases[] = {
      {{false, false, 5}, 10, 100, 15}, {{false, true, 33}, 0, 320, 287},
      {{false, true, 0}, 0, 320, 320},  {{false, false, 0}, 0, 320, 0},
      {{true, true, 5}, 0, 101, 45},    {{true, false, 5}, 0, 101, 55},
      {{true, false, 0}, 10, 21, 15},   {{true, false, 0}, -21, 0, -11},
      {{false, false, -4}, 10, 20, 6},
  };
  for (const ResolveCase& c : cases) {
    EXPECT_EQ(c.item.Resolve(c.lo, c.hi), c.expected)
        << c.item.centred << c.item.fromFarEdge << c.item.value << " in " << c.lo << ".." << c.hi;
  }
}

// x, y, cx and cy go to Place; expected is the resulting rectangle in the same coordinates as x
// and y.
struct PlaceCase {
  const char* attributes;
  int x, y, cx, cy;
  RECT expected;
};

TEST(ElementLayout, PlacingSizesByPositionOrSizeMode) {
  // The origin comes from Place; pos contributes the size, resolved against the offered space. For
  // "50,12,305,32" at (60, 20) the size is 255 × 20, so the rectangle ends at (315, 40). For
  // "10,72,305,-5" in a height of 131 the bottom resolves to 126, the height to 54, and 72 + 54 =
  // 126. A negative offered size with "full" gives an empty rectangle, not an inverted one.
  const PlaceCase cases[] = {
      {"pos=\"0,0,-0,32\"", 0, 0, 320, 200, {0, 0, 320, 32}},
      {"pos=\"0,0,-0,32\"", 7, 9, 320, 200, {7, 9, 327, 41}},
      {"pos=\"0,-35,-0,-0\"", 0, 165, 320, 200, {0, 165, 320, 200}},
      {"pos=\"50,12,305,32\"", 60, 20, 318, 131, {60, 20, 315, 40}},
      {"pos=\"10,72,305,-5\"", 10, 72, 318, 131, {10, 72, 305, 126}},
      {R"(width="full" height="full")", 10, 4, 100, 50, {10, 4, 110, 54}},
      {R"(width="full" height="full")", 10, 4, -5, -1, {10, 4, 10, 4}},
      {R"(width="30" height="12")", 3, 4, 100, 100, {3, 4, 33, 16}},
  };
  for (const PlaceCase& c : cases) {
    auto element = LoadElement(std::string("<text ") + c.attributes + "/>");
    ASSERT_NE(element, nullptr);
    Place(*element, c.x, c.y, c.cx, c.cy);
    const RECT& rect = element->GetRect();
    EXPECT_EQ(rect.left, c.expected.left) << c.attributes;
    EXPECT_EQ(rect.top, c.expected.top) << c.attributes;
    EXPECT_EQ(rect.right, c.expected.right) << c.attributes;
    EXPECT_EQ(rect.bottom, c.expected.bottom) << c.attributes;
  }
}

TEST(ElementLayout, TwoCoordinateElementsTakeTheSizeOfTheirText) {
  auto element = LoadElement("<text pos=\"25,10\">口令：</text>");
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(Width(element->GetRect()), 0);  // not measured while loading
  // Two coordinates fix a corner and no size, so the text's own size is expected instead of the
  // 300 × 100 offered.
  Place(*element, 25, 10, 300, 100);
  const SIZE text = TextSize(u"口令：");
  EXPECT_EQ(element->GetRect().left, 25);
  EXPECT_EQ(Width(element->GetRect()), text.cx);
  EXPECT_EQ(Height(element->GetRect()), text.cy);
}

TEST(ElementLayout, MarginsAddToBothSidesOfTheText) {
  ASSERT_TRUE(BkStylePool::LoadXmlText(
      "<style><class name=\"m\" margin=\"5\"/><class name=\"x\" x-margin=\"3\"/></style>"));
  auto plain = LoadElement("<text>Margins</text>");
  auto margined = LoadElement("<text class=\"m\">Margins</text>");
  auto wide = LoadElement("<text class=\"x\">Margins</text>");
  // A margin of 5 counts on both sides of both axes, hence 10; x-margin="3" adds 6 to the width
  // and leaves the height alone.
  EXPECT_EQ(Measure(*margined).cx, Measure(*plain).cx + 10);
  EXPECT_EQ(Measure(*margined).cy, Measure(*plain).cy + 10);
  EXPECT_EQ(Measure(*wide).cx, Measure(*plain).cx + 6);
  EXPECT_EQ(Measure(*wide).cy, Measure(*plain).cy);
}

TEST(ElementLayout, MeasuringDropsAlignmentButKeepsSingleLineAndWordBreak) {
  // The textmode values are hexadecimal DrawText flags: 25 is DT_SINGLELINE | DT_VCENTER |
  // DT_CENTER, 20 is DT_SINGLELINE alone and 10 is DT_WORDBREAK.
  ASSERT_TRUE(BkStylePool::LoadXmlText(
      "<style><class name=\"centred\" textmode=\"25\"/><class name=\"left\" textmode=\"20\"/>"
      "<class name=\"wrap\" textmode=\"10\"/></style>"));
  auto centred = LoadElement("<text class=\"centred\">a b</text>");
  auto left = LoadElement("<text class=\"left\">a b</text>");
  SIZE space{200, 100};
  EXPECT_EQ(Measure(*centred, &space).cx, Measure(*left, &space).cx);
  EXPECT_EQ(Measure(*centred, &space).cy, Measure(*left, &space).cy);

  auto wrapped = LoadElement("<text class=\"wrap\">word word word word word word</text>");
  // The width of 40 forces the six words onto several lines; the height of 10 does not limit the
  // result. Measure works on a copy, so both calls below start from the same space.
  SIZE narrow{40, 10};
  SIZE one_line = TextSize(u"word");
  EXPECT_GT(Measure(*wrapped, &narrow).cy, 2 * one_line.cy);
  EXPECT_LE(Measure(*wrapped, &narrow).cx, 40);
}

TEST(ElementLayout, SetTextRemeasuresAutomaticSizesOnly) {
  // The height is given and the width is not, so SetText must update the width at once, without
  // another Place, and keep the 9.
  auto automatic = LoadElement("<text height=\"9\">a</text>");
  automatic->SetText(u"a longer text");
  EXPECT_EQ(Width(automatic->GetRect()), TextSize(u"a longer text").cx);
  EXPECT_EQ(Height(automatic->GetRect()), 9);
  automatic->SetText(nullptr);
  EXPECT_EQ(automatic->GetInnerText(), u"");

  auto positioned = LoadElement("<text pos=\"0,0,50,20\">a</text>");
  Place(*positioned, 0, 0, 100, 100);
  // All four coordinates are given, so the text has no say in the size.
  positioned->SetText(u"a much much longer text than before");
  EXPECT_EQ(Width(positioned->GetRect()), 50);
  EXPECT_EQ(Height(positioned->GetRect()), 20);
}

TEST(ElementLayout, AnElementWithoutFontMeasuresWithItsNearestAncestorsFont) {
  // The key's high byte enlarges the font, here by 0x10 = 16 pixels. The second child's
  // font="0000" still counts as a font of its own, so it stops the lookup before the dialog's
  // larger one.
  auto dialog = LoadDialog(
      "<dlg font=\"1000\"><text pos=\"0,0\">Inherited</text><text pos=\"0,0\" font=\"0000\">"
      "Inherited</text></dlg>");
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->GetChildCount(), 2u);
  EXPECT_GT(Measure(*dialog->GetChild(0)).cy, Measure(*dialog->GetChild(1)).cy);
}

TEST(ElementLayout, AHoveredElementMeasuresWithTheNearestHoverFont) {
  ASSERT_TRUE(BkStylePool::LoadXmlText(
      "<style><class name=\"big\" hoverfont=\"1000\"/><class name=\"small\" "
      "hoverfont=\"FE00\"/></style>"));
  auto dialog = LoadDialog(
      "<dlg class=\"big\"><text pos=\"0,0\">Hover</text><text class=\"small\" pos=\"0,0\">"
      "Hover</text></dlg>");
  ASSERT_NE(dialog, nullptr);
  CBkWindow* inheriting = dialog->GetChild(0);
  CBkWindow* own = dialog->GetChild(1);
  // Taken before the hover state is set, as the height in the normal font.
  const LONG plain = Measure(*inheriting).cy;
  inheriting->ChangeState(ELEM_HOVER, 0);
  own->ChangeState(ELEM_HOVER, 0);
  // The first child has no hover font and takes the dialog's, 16 pixels larger, although the
  // dialog itself is not hovered. The second child's FE00 is nearer and wins; its high byte is -2
  // as a signed number.
  EXPECT_GT(Measure(*inheriting).cy, plain);
  EXPECT_LT(Measure(*own).cy, Measure(*inheriting).cy);
}

}  // namespace
