// Progress bar, horizontal line, check box and radio box.
#include <gtest/gtest.h>

#include <skinui/bk_check_box.h>
#include <skinui/bk_image_wnd.h>
#include <skinui/bk_line.h>
#include <skinui/bk_progress.h>
#include <skinui/bk_radio_box.h>
#include <skinui/bk_skins.h>
#include <skinui/bk_style.h>
#include <skinui/bk_values.h>

#include "element_fixture.h"
#include "test_canvas.h"

namespace {

constexpr std::uint32_t kBar = 0x426190;  // the default bar fill as 0xRRGGBB
// The same colour in two byte orders: this one compares with what the canvas reads back, the next
// one fills it.
constexpr std::uint32_t kBackdrop = 0x010203;
constexpr COLORREF kBackdropFill = RGB(1, 2, 3);

CBkProgress& AsProgress(std::unique_ptr<CBkWindow>& element) {
  // The cast is unchecked, so the element must be non-null and come from a progress tag.
  return *static_cast<CBkProgress*>(element.get());
}

// min, max and value are what the getters give after painting, not what the attributes say.
struct RangeCase {
  const char* attributes;
  DWORD min, max, value;
  int percent;
};

TEST(CBkProgress, RangeIsOrderedAndTheValueClampedWhenPainted) {
  ASSERT_TRUE(BkStylePool::LoadXmlText("<style/>"));
  // An empty range gives 0 percent without dividing by zero and leaves the value 5 as it is.
  // Reversed limits are swapped, and values outside are moved to the nearer limit. In the last row
  // 3000000000 × 100 does not fit in 32 bits and the value exceeds a signed int, so the ratio
  // needs unsigned limits and wider arithmetic to reach 75.
  const RangeCase cases[] = {
      {R"(min="0" max="0" value="5")", 0, 0, 5, 0},
      {R"(min="100" max="0" value="30")", 0, 100, 30, 30},
      {R"(min="0" max="100" value="150")", 0, 100, 100, 100},
      {R"(min="10" max="20" value="2")", 10, 20, 10, 0},
      {R"(min="0" max="4000000000" value="3000000000")", 0, 4000000000u, 3000000000u, 75},
  };
  for (const RangeCase& c : cases) {
    auto element = LoadElement(std::string(R"(<progress pos="0,0,104,10" showpercent="1" )") +
                               c.attributes + "/>");
    ASSERT_NE(element, nullptr);
    Place(*element, 0, 0, 104, 10);
    TestCanvas canvas(110, 12, kBackdropFill);
    // Painting comes before the getters are read, because it is what orders the range and clamps
    // the value.
    element->PaintInRegion(canvas.dc(), nullptr);
    CBkProgress& progress = AsProgress(element);
    EXPECT_EQ(progress.GetMin(), c.min) << c.attributes;
    EXPECT_EQ(progress.GetMax(), c.max) << c.attributes;
    EXPECT_EQ(progress.GetValue(), c.value) << c.attributes;
    const std::u16string expected = BkUtf8ToUtf16((std::to_string(c.percent) + "%").c_str());
    EXPECT_EQ(progress.PercentText(progress.NormaliseAndRatio()), expected) << c.attributes;
  }
}

TEST(CBkProgress, BarWidthFollowsTheRatioInsideTheFrame) {
  struct BarCase {
    int value;
    int filled;  // pixels of bar from x = 2
  };
  // The frame takes 2 pixels on each side, so a width of 104 leaves 100 and one percent is one
  // pixel. The value 150 fills no more than 100 does.
  const BarCase cases[] = {{0, 0}, {42, 42}, {100, 100}, {150, 100}};
  for (const BarCase& c : cases) {
    auto element = LoadElement(R"(<progress pos="0,0,104,10" max="100" value=")" +
                               std::to_string(c.value) + "\"/>");
    Place(*element, 0, 0, 104, 10);
    TestCanvas canvas(110, 12, kBackdropFill);
    element->PaintInRegion(canvas.dc(), nullptr);
    // With nothing filled there is no bar pixel to look for; the check at x = 2 below then shows
    // that the bar is absent.
    if (c.filled > 0) {
      EXPECT_EQ(canvas.Rgb(2, 5), kBar) << c.value;
      // The last filled column: 42 pixels from x = 2 end at 43, and 44 must already be free.
      EXPECT_EQ(canvas.Rgb(1 + c.filled, 5), kBar) << c.value;
      EXPECT_EQ(canvas.Rgb(2, 2), kBar) << c.value;
    }
    EXPECT_NE(canvas.Rgb(2 + c.filled, 5), kBar) << c.value;
    // The height of 10 loses 2 pixels at the top and bottom as well, so the bar covers rows 2 to 7
    // and rows 1 and 8 must be free of it.
    EXPECT_NE(canvas.Rgb(2, 1), kBar) << c.value;
    EXPECT_NE(canvas.Rgb(2, 8), kBar) << c.value;
    // The rounded frame's outline, and nothing drawn outside the element.
    EXPECT_EQ(canvas.Rgb(50, 0), 0x707070u) << c.value;
    EXPECT_EQ(canvas.Rgb(106, 5), kBackdrop) << c.value;
  }
}

TEST(CBkProgress, PercentTextComesFromTheInnerTextWithoutPrintf) {
  struct TextCase {
    const char* inner;
    int value;
    const char16_t* text;
  };
  // With max="100" the value equals the percentage. Empty inner text gives the number and a
  // percent sign, %d becomes the number, %% becomes one sign, and a lone % at the end stays.
  const TextCase cases[] = {
      {"", 42, u"42%"},
      {"done %d of 100", 42, u"done 42 of 100"},
      {"%d%%", 7, u"7%"},
      // Conversions other than %d are shown as written, never read as arguments.
      {"%s %n %x %d", 5, u"%s %n %x 5"},
      {"trailing %", 1, u"trailing %"},
  };
  for (const TextCase& c : cases) {
    auto element = LoadElement(std::string("<progress pos=\"0,0,104,20\" max=\"100\" "
                                           "showpercent=\"1\" value=\"") +
                               std::to_string(c.value) + "\">" + c.inner + "</progress>");
    CBkProgress& progress = AsProgress(element);
    EXPECT_EQ(progress.PercentText(progress.NormaliseAndRatio()), c.text) << c.inner;
    Place(*element, 0, 0, 104, 20);
    TestCanvas canvas(110, 22, kBackdropFill);
    // Nothing is compared after this; it shows that painting gets through each of these texts.
    element->PaintInRegion(canvas.dc(), nullptr);
  }
}

TEST(CBkProgress, TextIsDrawnOnlyWithShowPercent) {
  ASSERT_TRUE(BkStylePool::LoadXmlText("<style><class name=\"dark\" crtext=\"000000\"/></style>"));
  for (int show : {0, 1}) {
    auto element = LoadElement(
        "<progress class=\"dark\" pos=\"0,0,104,20\" max=\"100\" "
        "value=\"0\" showpercent=\"" +
        std::to_string(show) + "\"/>");
    // The value is 0, so no bar can cover the black text, and the scan below starts 3 pixels in to
    // leave out the frame.
    Place(*element, 0, 0, 104, 20);
    TestCanvas canvas(110, 22, kBackdropFill);
    element->PaintInRegion(canvas.dc(), nullptr);
    int dark = 0;
    for (int y = 3; y < 17; ++y) {
      for (int x = 3; x < 101; ++x) dark += canvas.Rgb(x, y) == 0x000000u;
    }
    if (show) {
      EXPECT_GT(dark, 0);
    } else {
      EXPECT_EQ(dark, 0);
    }
  }
}

TEST(CBkProgress, HeightIsTheBackgroundSkinsAndAnUnknownSkinFallsBack) {
  ASSERT_TRUE(
      BkSkinPool::LoadXmlText("<skins><imglst name=\"strip\" src=\"202\" "
                              "subwidth=\"4\"/></skins>"));
  auto skinned = LoadElement("<progress bgskin=\"strip\">x</progress>");
  auto* skin = BkSkinPool::Get("strip");
  ASSERT_NE(skin, nullptr);
  // The height comes from the skin's image, whatever the inner text needs.
  EXPECT_EQ(Measure(*skinned).cy, skin->GetSkinSize().cy);
  auto unknown = LoadElement(R"(<progress bgskin="nosuch" pos="0,0,20,10"/>)");
  Place(*unknown, 0, 0, 20, 10);
  TestCanvas canvas(22, 12, kBackdropFill);
  unknown->PaintInRegion(canvas.dc(), nullptr);
  // The same outline colour as with no skin named at all: an unknown name brings back the default
  // frame.
  EXPECT_EQ(canvas.Rgb(10, 0), 0x707070u);
}

TEST(CBkLine, PenStyleWordsAndAnUnknownWordKeepsTheStyle) {
  const std::pair<const char*, int> words[] = {
      {"solid", PS_SOLID},           {"dash", PS_DASH}, {"dot", PS_DOT}, {"dashdot", PS_DASHDOT},
      {"dashdotdot", PS_DASHDOTDOT},
  };
  for (const auto& [word, style] : words) {
    auto element = LoadElement(std::string("<hr style=\"") + word + "\"/>");
    EXPECT_EQ(static_cast<CBkLine*>(element.get())->GetPenStyle(), style) << word;
  }
  auto element = LoadElement(R"(<hr style="dot" size="3"/>)");
  auto* line = static_cast<CBkLine*>(element.get());
  EXPECT_EQ(line->GetPenWidth(), 3);
  // The words are case-sensitive, so "Dash" fails just as "wavy" does. A failed attribute leaves
  // the earlier "dot" in force.
  EXPECT_EQ(line->ApplyAttribute("style", "Dash", FALSE), E_FAIL);
  EXPECT_EQ(line->ApplyAttribute("style", "wavy", FALSE), E_FAIL);
  EXPECT_EQ(line->GetPenStyle(), PS_DOT);
  EXPECT_EQ(line->ApplyAttribute("colour", "1", FALSE), E_FAIL);
  EXPECT_EQ(LoadElement("<hr/>")->ApplyAttribute("size", "2", FALSE), S_OK);
}

TEST(CBkLine, DrawsOneLineInTheBackgroundColour) {
  // Top and bottom are both 4, so the rectangle has no height, but the line is still drawn one
  // pixel thick along its top edge. The background colour serves as the pen's colour.
  auto element = LoadElement(R"(<hr pos="2,4,30,4" crbg="FF0000"/>)");
  Place(*element, 2, 4, 40, 10);
  ASSERT_EQ(element->GetRect().top, 4);
  TestCanvas canvas(40, 10, kBackdropFill);
  element->PaintInRegion(canvas.dc(), nullptr);
  EXPECT_EQ(canvas.Rgb(10, 4), 0xFF0000u);
  EXPECT_EQ(canvas.Rgb(10, 5), kBackdrop);
  EXPECT_EQ(canvas.Rgb(1, 4), kBackdrop);
}

// Whether any pixel of the rectangle differs from the backdrop.
bool Drawn(const TestCanvas& canvas, RECT area) {
  // Any other colour counts as drawn, so what is painted must not use the backdrop's colour
  // itself.
  return canvas.CountPixels(area, [](std::uint32_t rgb) { return rgb != kBackdrop; }) > 0;
}

TEST(CBkCheckBox, MeasuresTextPlusGlyphAndTogglesOnClick) {
  ASSERT_TRUE(BkStylePool::LoadXmlText("<style/>"));
  auto element = LoadElement("<check pos=\"0,0\">Keep</check>");
  const SIZE text = TextSize(u"Keep");
  Place(*element, 0, 0, 200, 200);
  // 17 is the glyph's 13 pixels and a gap of 4. The height is the larger of text and glyph, so a
  // small font cannot cut the glyph off.
  EXPECT_EQ(Width(element->GetRect()), 17 + text.cx);
  EXPECT_EQ(Height(element->GetRect()), std::max<LONG>(text.cy, 13));
  auto empty = LoadElement("<check/>");
  EXPECT_EQ(Measure(*empty).cx, 17 + Measure(*LoadElement("<text/>")).cx);
  EXPECT_GE(Measure(*empty).cy, 13);

  EXPECT_TRUE(element->RepaintsOnStateChange());
  // Releasing the button is enough to toggle; no press has to come first.
  element->SendElementMessage(WM_LBUTTONUP);
  EXPECT_TRUE(element->GetState() & ELEM_CHECKED);
  element->SendElementMessage(WM_LBUTTONUP);
  EXPECT_FALSE(element->GetState() & ELEM_CHECKED);

  auto valued = LoadElement("<check check=\"1\"/>");
  // The check attribute is stored as a value and does not put the element into the checked state.
  EXPECT_EQ(static_cast<CBkCheckBox*>(valued.get())->GetCheckValue(), 1);
  EXPECT_FALSE(valued->GetState() & ELEM_CHECKED);
}

TEST(CBkCheckBox, GlyphAtTheLeftAndTextMovedPastIt) {
  ASSERT_TRUE(BkStylePool::LoadXmlText("<style/>"));
  auto element = LoadElement(R"(<check pos="0,0,60,20" crtext="FFFFFF">W</check>)");
  Place(*element, 0, 0, 60, 20);
  for (DWORD state : {0u, static_cast<DWORD>(ELEM_CHECKED)}) {
    element->ChangeState(state, ELEM_CHECKED);
    TestCanvas canvas(64, 22, kBackdropFill);
    element->PaintInRegion(canvas.dc(), nullptr);
    // Columns 0 to 12 hold the glyph, 13 to 16 the gap, and the text starts at 17. The layout must
    // be the same with and without the check mark.
    EXPECT_TRUE(Drawn(canvas, RECT{0, 0, 13, 20})) << state;
    EXPECT_FALSE(Drawn(canvas, RECT{13, 0, 17, 20})) << state;
    EXPECT_TRUE(Drawn(canvas, RECT{17, 0, 60, 20})) << state;
    EXPECT_FALSE(Drawn(canvas, RECT{60, 0, 64, 22})) << state;
  }
  // The text is centred vertically: the style's bottom alignment is replaced.
  EXPECT_TRUE(element->GetStyle().textMode & DT_VCENTER);
  EXPECT_FALSE(element->GetStyle().textMode & DT_BOTTOM);
}

TEST(CBkRadioBox, GlyphIsCentredAndMeasuresTextPlusGlyph) {
  ASSERT_TRUE(BkStylePool::LoadXmlText("<style/>"));
  auto element = LoadElement("<radio pos=\"0,0,60,30\"/>");
  Place(*element, 0, 0, 60, 30);
  TestCanvas canvas(64, 32, kBackdropFill);
  element->PaintInRegion(canvas.dc(), nullptr);
  // The glyph is 12 pixels square and centred in the height of 30: (30 - 12) / 2 = 9, so it covers
  // rows 9 to 20. There is no text, so everything right of column 12 stays empty.
  EXPECT_TRUE(Drawn(canvas, RECT{0, 9, 12, 21}));
  EXPECT_FALSE(Drawn(canvas, RECT{0, 0, 64, 9}));
  EXPECT_FALSE(Drawn(canvas, RECT{0, 21, 64, 32}));
  EXPECT_FALSE(Drawn(canvas, RECT{12, 0, 64, 32}));

  auto text = LoadElement("<radio>Own</radio>");
  const SIZE size = Measure(*text);
  // 12 pixels of glyph and a gap of 2, less than the 4 of a check box.
  EXPECT_EQ(size.cx, 14 + TextSize(u"Own").cx);
  EXPECT_GE(size.cy, 12);
}

TEST(CBkRadioBox, OneCheckedMemberPerGroup) {
  // The boxes are loaded separately and share no parent; the group name alone connects them.
  auto a = LoadElement("<radio group=\"g\"/>");
  auto b = LoadElement("<radio group=\"g\"/>");
  auto other = LoadElement("<radio group=\"h\"/>");
  // Clicked first, so that the clicks in group "g" would have a chance to clear it if groups were
  // mixed up.
  other->SendElementMessage(WM_LBUTTONUP);
  a->SendElementMessage(WM_LBUTTONUP);
  EXPECT_TRUE(a->GetState() & ELEM_CHECKED);
  b->SendElementMessage(WM_LBUTTONUP);
  EXPECT_FALSE(a->GetState() & ELEM_CHECKED);
  EXPECT_TRUE(b->GetState() & ELEM_CHECKED);
  EXPECT_TRUE(other->GetState() & ELEM_CHECKED);
  // A second click on the checked box leaves it checked, unlike a check box, which would toggle.
  b->SendElementMessage(WM_LBUTTONUP);
  EXPECT_TRUE(b->GetState() & ELEM_CHECKED);

  // Radio boxes without a group are one group, together with ungrouped image buttons,
  // which never change their own checked state on a click.
  auto x = LoadElement("<radio/>");
  auto y = LoadElement("<radio/>");
  auto image = LoadElement("<imgbtn/>");
  x->SendElementMessage(WM_LBUTTONUP);
  y->SendElementMessage(WM_LBUTTONUP);
  EXPECT_FALSE(x->GetState() & ELEM_CHECKED);
  EXPECT_TRUE(y->GetState() & ELEM_CHECKED);
  image->SendElementMessage(WM_LBUTTONUP);
  EXPECT_FALSE(image->GetState() & ELEM_CHECKED);
  EXPECT_TRUE(y->GetState() & ELEM_CHECKED);
  // A click does not check the image button, so its state is set directly. The click on x must
  // then clear it, which shows that it belongs to the same unnamed group.
  image->ChangeState(ELEM_CHECKED, 0);
  x->SendElementMessage(WM_LBUTTONUP);
  EXPECT_FALSE(image->GetState() & ELEM_CHECKED);
  EXPECT_FALSE(y->GetState() & ELEM_CHECKED);
}

TEST(CBkRadioBox, ChangingTheGroupMovesTheBox) {
  auto a = LoadElement("<radio group=\"g\"/>");
  auto b = LoadElement("<radio group=\"g\"/>");
  a->SendElementMessage(WM_LBUTTONUP);
  // The attribute is changed after loading, so b has to leave "g" as well as join "h"; otherwise
  // its click would clear a.
  b->ApplyAttribute("group", "h", FALSE);
  b->SendElementMessage(WM_LBUTTONUP);
  EXPECT_TRUE(a->GetState() & ELEM_CHECKED);
  EXPECT_EQ(static_cast<CBkRadioBox*>(b.get())->GetGroupName(), "h");
  // b is destroyed while a lives on, so the next click must not reach the dead box through either
  // group.
  b.reset();
  a->SendElementMessage(WM_LBUTTONUP);
  EXPECT_TRUE(a->GetState() & ELEM_CHECKED);
}

}  // namespace

namespace {

TEST(CBkCheckBox, FourPositionCoordinatesFixTheRectangle) {
  for (const char* tag : {"check", "radio"}) {
    // Unlike boxes with two coordinates, these ignore the size of glyph and text. At (10, 3) in
    // 300 × 30 the width is 170 - 10 = 160, ending at 170; the bottom resolves to 30 - 7 = 23,
    // which makes the height 20 and ends at 23.
    auto element = LoadElement(std::string("<") + tag + " pos=\"10,3,170,-7\">Show</" + tag + ">");
    Place(*element, 10, 3, 300, 30);
    EXPECT_EQ(element->GetRect().right, 170) << tag;
    EXPECT_EQ(element->GetRect().bottom, 23) << tag;
  }
}

}  // namespace
