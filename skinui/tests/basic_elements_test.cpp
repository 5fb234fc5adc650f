// Text, link, button, image, image button and icon elements.
#include <gtest/gtest.h>

#include <skinui/bk_icon_wnd.h>
#include <skinui/bk_image_wnd.h>
#include <skinui/bk_skins.h>

#include "element_fixture.h"
#include "fixtures/fixture_pictures.h"
#include "test_canvas.h"

namespace {

// Loads elements from short XML strings, places and paints them, and checks their size, the
// picture they draw and how state changes affect both drawing and cursor. The skin cases first
// load a strip cut into parts four pixels wide, so part n starts at x = 4n and a pixel read back
// tells which part was drawn. Canvases start filled with RGB(1, 2, 3), which reads back as
// 0x010203 wherever nothing was painted.
void LoadStripSkins() {
  ASSERT_TRUE(
      BkSkinPool::LoadXmlText("<skins><imglst name=\"strip\" src=\"202\" subwidth=\"4\"/>"
                              "<imglst name=\"whole\" src=\"202\"/></skins>"));
}

TEST(CBkImageWnd, MeasuresAsItsSkinAndDrawsItsSubImage) {
  LoadStripSkins();
  auto image = LoadElement(R"(<img skin="strip" sub="2" pos="3,1">ignored text</img>)");
  ASSERT_NE(image, nullptr);
  // The offered 50 by 50 is ignored: the image takes the size of one part of its skin.
  Place(*image, 3, 1, 50, 50);
  EXPECT_EQ(Width(image->GetRect()), 4);
  EXPECT_EQ(Height(image->GetRect()), fixture::kStripHeight);
  TestCanvas canvas(10, 6, RGB(1, 2, 3));
  image->PaintInRegion(canvas.dc(), nullptr);
  // Canvas point (3, 1) is the image's top left corner, and part 2 begins at strip column 2 * 4 =
  // 8.
  EXPECT_EQ(canvas.Rgb(3, 1), fixture::StripPixel(8, 0));
  EXPECT_EQ(canvas.Rgb(2, 1), 0x010203u);

  auto unknown = LoadElement(R"(<img skin="nosuch" pos="0,0"/>)");
  EXPECT_EQ(static_cast<CBkImageWnd*>(unknown.get())->GetSkin(), nullptr);
  EXPECT_EQ(static_cast<CBkImageWnd*>(unknown.get())->GetSubImage(), -1);
}

struct PictureCase {
  const char* group;
  DWORD state;
  DWORD picture;
};

TEST(CBkImageBtnWnd, PictureFollowsTheState) {
  LoadStripSkins();
  // The rows fix the order of precedence: disabled beats pushed, and pushed beats hover. A checked
  // button without a group shows picture 2 only while hovered; with a group it shows picture 2
  // either way.
  const PictureCase cases[] = {
      {"", 0, 0},
      {"", ELEM_HOVER, 1},
      {"", ELEM_PUSHED | ELEM_HOVER, 2},
      {"", ELEM_DISABLED | ELEM_PUSHED, 3},
      {"", ELEM_CHECKED, 0},
      {"", ELEM_CHECKED | ELEM_HOVER, 2},
      {"g", ELEM_CHECKED, 2},
      {"g", ELEM_CHECKED | ELEM_HOVER, 2},
      {"g", 0, 0},
  };
  for (const PictureCase& c : cases) {
    // A new element for each row keeps the states of earlier rows from adding up.
    auto element = LoadElement(std::string(R"(<imgbtn skin="strip" group=")") + c.group + "\"/>");
    auto* button = static_cast<CBkImageBtnWnd*>(element.get());
    button->ChangeState(c.state, 0);
    EXPECT_EQ(button->PictureForState(), c.picture) << c.group << " " << c.state;
  }
}

TEST(CBkImageBtnWnd, DrawsThePictureOfItsStateAndDisabledShowsNothing) {
  LoadStripSkins();
  auto element = LoadElement(R"(<imgbtn skin="strip" pos="0,0"/>)");
  Place(*element, 0, 0, 20, 20);
  EXPECT_EQ(Width(element->GetRect()), 4);
  element->ChangeState(ELEM_HOVER, 0);
  TestCanvas canvas(6, 4, RGB(1, 2, 3));
  element->PaintInRegion(canvas.dc(), nullptr);
  EXPECT_EQ(canvas.Rgb(0, 0), fixture::StripPixel(4, 0));
  // The second argument holds the bits to remove, so hover is still set here; disabled wins over
  // it and the background stays untouched.
  element->ChangeState(ELEM_DISABLED, 0);
  TestCanvas disabled(6, 4, RGB(1, 2, 3));
  element->PaintInRegion(disabled.dc(), nullptr);
  EXPECT_EQ(disabled.Rgb(0, 0), 0x010203u);
  EXPECT_TRUE(element->RepaintsOnStateChange());
}

TEST(CBkWindow, BaseMessagesAndTheCursor) {
  ASSERT_TRUE(BkStylePool::LoadXmlText("<style><class name=\"h\" cursor=\"hand\"/></style>"));
  auto element = LoadElement(R"(<link class="h" tip="tip" href="x">link</link>)");
  EXPECT_EQ(element->SendElementMessage(WM_CREATE), 1);
  EXPECT_FALSE(element->HasDynamicTip());
  EXPECT_EQ(std::u16string(element->GetText()), u"link");
  element->SendElementMessage(WM_SHOWWINDOW, 0);
  EXPECT_TRUE(element->GetState() & ELEM_HIDDEN);
  element->SendElementMessage(WM_SHOWWINDOW, 1);
  EXPECT_FALSE(element->GetState() & ELEM_HIDDEN);
  EXPECT_EQ(element->SendElementMessage(WM_LBUTTONDOWN), 0);
  element->ApplyCursor();
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
  // The hand set just before makes this meaningful: an element without a style class must actively
  // put the arrow back.
  LoadElement("<text/>")->ApplyCursor();
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST(CBkIconWnd, LoadsTheProgramIconAtItsSize) {
  auto element = LoadElement(R"(<icon src="100" pos="5,7"/>)");
  auto* icon = static_cast<CBkIconWnd*>(element.get());
  ASSERT_NE(icon->GetIcon(), nullptr);
  Place(*icon, 5, 7, 100, 100);
  EXPECT_EQ(icon->GetRect().left, 5);
  EXPECT_EQ(Width(icon->GetRect()), 16);
  EXPECT_EQ(Height(icon->GetRect()), 16);
  TestCanvas canvas(30, 30, RGB(1, 2, 3));
  icon->PaintInRegion(canvas.dc(), nullptr);
  // The icon covers x 5 to 20 and y 7 to 22. The first sample is near its middle, the other two
  // lie one pixel to the left of it and one pixel below it.
  EXPECT_NE(canvas.Rgb(13, 15), 0x010203u);
  EXPECT_EQ(canvas.Rgb(4, 15), 0x010203u);
  EXPECT_EQ(canvas.Rgb(13, 23), 0x010203u);

  auto big = LoadElement(R"(<icon src="100" size="32" pos="0,0"/>)");
  EXPECT_EQ(Measure(*big).cx, 32);
  // A source that yields no icon leaves the handle null, and painting such an element draws
  // nothing.
  auto none = LoadElement(R"(<icon src="abc" pos="0,0"/>)");
  EXPECT_EQ(static_cast<CBkIconWnd*>(none.get())->GetIcon(), nullptr);
  TestCanvas blank(20, 20, RGB(1, 2, 3));
  Place(*none, 0, 0, 20, 20);
  none->PaintInRegion(blank.dc(), nullptr);
  EXPECT_EQ(blank.Rgb(8, 8), 0x010203u);
}

TEST(CBkIconWnd, ChangingTheSourceAtRunTimeReloadsBeforePainting) {
  auto element = LoadElement(R"(<icon src="100" pos="0,0"/>)");
  auto* icon = static_cast<CBkIconWnd*>(element.get());
  ASSERT_NE(icon->GetIcon(), nullptr);
  icon->ApplyAttribute("src", "none", FALSE);
  TestCanvas canvas(20, 20, RGB(1, 2, 3));
  Place(*icon, 0, 0, 20, 20);
  icon->PaintInRegion(canvas.dc(), nullptr);
  // The handle is read after painting, so the reload may be put off until the element is painted.
  EXPECT_EQ(icon->GetIcon(), nullptr);
  EXPECT_EQ(canvas.Rgb(8, 8), 0x010203u);
}

}  // namespace
