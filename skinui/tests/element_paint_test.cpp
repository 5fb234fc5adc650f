// Painting an element: background, text colours by state, the ellipsis, repaint requests.
#include <gtest/gtest.h>

#include <skinui/bk_skins.h>
#include <skinui/bk_text_elements.h>

#include "element_fixture.h"
#include "host_window.h"
#include "test_canvas.h"

namespace {

// A COLORREF keeps red in its lowest byte, while TestCanvas::Rgb gives 0xRRGGBB, so this colour
// reads back as 0x010203.
constexpr COLORREF kBackdrop = RGB(1, 2, 3);

// How many pixels of the canvas inside `rect` have exactly the colour.
int CountColour(const TestCanvas& canvas, const RECT& rect, std::uint32_t rgb) {
  // Right and bottom are exclusive, as in GDI rectangles. The match is exact, so blended pixels at
  // the edges of antialiased text are not counted.
  int count = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) count += canvas.Rgb(x, y) == rgb;
  return count;
}

TEST(ElementPaint, BackgroundIsTheStyleColourOrTheHoverColourOrTheSkin) {
  // Both ends of the gradation are the same green, so any pixel of it can be compared with one
  // value.
  ASSERT_TRUE(BkSkinPool::LoadXmlText(
      "<skins><gradation name=\"solid\" from=\"00FF00\" to=\"00FF00\"/></skins>"));
  ASSERT_TRUE(BkStylePool::LoadXmlText(
      "<style><class name=\"h\" crbg=\"FF0000\" crbghover=\"0000FF\"/>"
      "<class name=\"s\" crbg=\"FF0000\" skin=\"solid\"/><class name=\"m\" crbg=\"FF0000\" "
      "skin=\"missing\"/></style>"));
  struct Case {
    const char* element_class;
    DWORD state;
    std::uint32_t expected;
  };
  // A skin takes precedence over both colours, even while hovered. A skin name that is not in the
  // pool still suppresses crbg: the background stays unpainted instead of falling back to red.
  const Case cases[] = {
      {"h", 0, 0xFF0000},
      {"h", ELEM_HOVER, 0x0000FF},
      {"s", ELEM_HOVER, 0x00FF00},
      {"m", 0, 0x010203},
  };
  for (const Case& c : cases) {
    auto element =
        LoadElement(std::string("<text class=\"") + c.element_class + R"(" pos="2,2,8,8"/>)");
    Place(*element, 2, 2, 20, 20);
    element->ChangeState(c.state, 0);
    TestCanvas canvas(12, 12, kBackdrop);
    element->DrawBackground(canvas.dc());
    // The element covers 2 up to but not including 8 on both axes, so (4, 4) is inside, while (1,
    // 1) and (8, 8) are the nearest diagonal pixels outside.
    EXPECT_EQ(canvas.Rgb(4, 4), c.expected) << c.element_class << " " << c.state;
    EXPECT_EQ(canvas.Rgb(1, 1), 0x010203u) << c.element_class;
    EXPECT_EQ(canvas.Rgb(8, 8), 0x010203u) << c.element_class;
  }
}

TEST(ElementPaint, PaintInRegionSkipsElementsOutsideTheRegion) {
  auto element = LoadElement(R"(<text crbg="FF0000" pos="2,2,8,8"/>)");
  Place(*element, 2, 2, 20, 20);
  TestCanvas canvas(12, 12, kBackdrop);
  // The element's last pixel is (7, 7), so a region starting at (8, 8) touches its corner without
  // sharing a pixel. The later region starting at (7, 7) shares exactly one.
  HRGN away = CreateRectRgn(8, 8, 12, 12);
  EXPECT_FALSE(element->PaintInRegion(canvas.dc(), away));
  EXPECT_EQ(canvas.Rgb(4, 4), 0x010203u);
  HRGN touching = CreateRectRgn(7, 7, 12, 12);
  EXPECT_TRUE(element->PaintInRegion(canvas.dc(), touching));
  // This pixel lies outside the region and is painted all the same: the region decides whether the
  // element paints, and does not clip what it paints.
  EXPECT_EQ(canvas.Rgb(4, 4), 0xFF0000u);
  // The regions still belong to the test after PaintInRegion and must be deleted here.
  DeleteObject(away);
  DeleteObject(touching);
}

// parent_state is set on the dialog and own_state on the text inside it, so a row can show a state
// working down from the parent.
struct TextColourCase {
  DWORD own_state;
  DWORD parent_state;
  std::uint32_t expected;
};

TEST(ElementPaint, TextColourFollowsDisabledCheckedAndHoverInThatOrder) {
  // Font key 1404 is bold and 20 pixels larger than the base. Antialiasing blends the edges of
  // glyphs, and thick strokes leave pixels in the full text colour for the exact count.
  ASSERT_TRUE(BkStylePool::LoadXmlText(
      "<style><class name=\"t\" font=\"1404\" crtext=\"101010\" crhover=\"00FF00\" "
      "crchecked=\"0000FF\" crdisabled=\"FF0000\" textmode=\"20\"/></style>"));
  // Each row with two states on the text shows which one wins: checked over hover, then disabled
  // over checked. In the last row the text itself is not disabled, but its parent is, and that
  // still outranks the text's hover and checked states.
  const TextColourCase cases[] = {
      {0, 0, 0x101010},
      {ELEM_HOVER, 0, 0x00FF00},
      {ELEM_CHECKED | ELEM_HOVER, 0, 0x0000FF},
      {ELEM_DISABLED | ELEM_CHECKED, 0, 0xFF0000},
      {ELEM_HOVER | ELEM_CHECKED, ELEM_DISABLED, 0xFF0000},
  };
  // Looking for all four colours, not just the expected one, also catches text painted a second
  // time in another state's colour.
  const std::uint32_t all[] = {0x101010, 0x00FF00, 0x0000FF, 0xFF0000};
  for (const TextColourCase& c : cases) {
    auto dialog =
        LoadDialog(R"(<dlg pos="0,0,-0,-0"><text class="t" pos="0,0,-0,-0">HHH</text></dlg>)");
    ASSERT_NE(dialog, nullptr);
    Place(*dialog, 0, 0, 60, 40);
    dialog->ChangeState(c.parent_state, 0);
    CBkWindow* text = dialog->GetChild(0);
    text->ChangeState(c.own_state, 0);
    TestCanvas canvas(60, 40, RGB(255, 255, 255));
    SetBkMode(canvas.dc(), TRANSPARENT);
    // A null region means no restriction, so the dialog paints and takes its child with it.
    dialog->PaintInRegion(canvas.dc(), nullptr);
    const RECT whole{0, 0, 60, 40};
    for (std::uint32_t colour : all) {
      if (colour == c.expected)
        EXPECT_GT(CountColour(canvas, whole, colour), 0) << HexRgb(colour);
      else
        EXPECT_EQ(CountColour(canvas, whole, colour), 0)
            << HexRgb(colour) << " state " << c.own_state;
    }
  }
}

TEST(ElementPaint, PaintingRestoresTheDeviceContext) {
  ASSERT_TRUE(
      BkStylePool::LoadXmlText("<style><class name=\"t\" font=\"0004\" crtext=\"101010\" "
                               "crbg=\"202020\" skin=\"x\"/></style>"));
  auto element = LoadElement(R"(<text class="t" pos="0,0,-0,-0">text</text>)");
  Place(*element, 0, 0, 40, 20);
  TestCanvas canvas(40, 20);
  // The colours set below differ both from those of the style and from a new device context's
  // black on white. Painting therefore has to put back the values it found; resetting to the
  // defaults would not pass.
  HGDIOBJ font = GetCurrentObject(canvas.dc(), OBJ_FONT);
  SetTextColor(canvas.dc(), RGB(9, 9, 9));
  SetBkColor(canvas.dc(), RGB(8, 8, 8));
  SetBkMode(canvas.dc(), OPAQUE);
  element->PaintInRegion(canvas.dc(), nullptr);
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), font);
  EXPECT_EQ(GetTextColor(canvas.dc()), RGB(9, 9, 9));
  EXPECT_EQ(GetBkColor(canvas.dc()), RGB(8, 8, 8));
  EXPECT_EQ(GetBkMode(canvas.dc()), OPAQUE);
}

TEST(ElementPaint, LimitLengthFitsTheElementToItsTextAndShortensLongText) {
  const std::u16string fitting = u"short";
  auto fits = LoadElement(R"(<text limitlength="1" pos="0,0,200,20">short</text>)");
  Place(*fits, 0, 0, 300, 30);
  TestCanvas canvas(300, 30);
  // The extent below is measured with whatever font the canvas has selected, so it must be the
  // default font that the element uses.
  HGDIOBJ old = SelectObject(canvas.dc(), BkFontPool::GetFont(0));
  fits->PaintInRegion(canvas.dc(), nullptr);
  SIZE extent{};
  GetTextExtentPoint32W(canvas.dc(), fitting.c_str(), static_cast<int>(fitting.size()), &extent);
  // Painting itself changes the rectangle: the width shrinks from 200 to the text's extent plus 5
  // pixels. GetRect therefore gives another answer before the first paint than after it.
  EXPECT_EQ(Width(fits->GetRect()), extent.cx + 5);

  auto longer = LoadElement(
      R"(<text limitlength="1" pos="0,0,60,20">a rather long text that cannot fit here</text>)");
  Place(*longer, 0, 0, 300, 30);
  longer->PaintInRegion(canvas.dc(), nullptr);
  const LONG shortened = Width(longer->GetRect());
  // The text is cut to the 60 pixels of pos and the same 5 are added. A width above 5 shows that
  // some text is left.
  EXPECT_LE(shortened, 60 + 5);
  EXPECT_GT(shortened, 5);
  // The cached text is reused while the width stays.
  longer->PaintInRegion(canvas.dc(), nullptr);
  EXPECT_EQ(Width(longer->GetRect()), shortened);
  // Shortening affects what is drawn; the inner text stays complete.
  EXPECT_EQ(longer->GetInnerText(), u"a rather long text that cannot fit here");
  SelectObject(canvas.dc(), old);
}

TEST(ElementPaint, RepaintsOnStateChangeWhenTheStyleShowsStates) {
  ASSERT_TRUE(
      BkSkinPool::LoadXmlText("<skins><button name=\"b\"/><gradation name=\"g\"/><imglst "
                              "name=\"l\" subwidth=\"2\"/></skins>"));
  ASSERT_TRUE(BkStylePool::LoadXmlText(
      "<style><class name=\"plain\" crtext=\"000000\"/><class name=\"hc\" crhover=\"FF0000\"/>"
      "<class name=\"hf\" hoverfont=\"0004\"/><class name=\"hb\" crbghover=\"FF0000\"/>"
      "<class name=\"sb\" skin=\"b\"/><class name=\"sg\" skin=\"g\"/><class name=\"sl\" "
      "skin=\"l\"/>"
      "<class name=\"sm\" skin=\"missing\"/><class name=\"sgh\" skin=\"g\" crhover=\"FF0000\"/>"
      "</style>"));
  // A state change needs a repaint when the style has a hover colour, hover font or hover
  // background, or a skin that can show states: the button and the image list do, the gradation
  // does not. A missing skin counts as showing none. In "sgh" the hover colour is enough although
  // the skin has no states.
  const std::pair<const char*, BOOL> cases[] = {
      {"plain", FALSE}, {"hc", TRUE}, {"hf", TRUE},  {"hb", TRUE},  {"sb", TRUE},
      {"sg", FALSE},    {"sl", TRUE}, {"sm", FALSE}, {"sgh", TRUE},
  };
  for (const auto& [name, expected] : cases) {
    auto element = LoadElement(std::string("<text class=\"") + name + "\"/>");
    EXPECT_EQ(element->RepaintsOnStateChange(), expected) << name;
  }
  // A button repaints even with the "plain" class, for which a text element answers FALSE.
  EXPECT_TRUE(LoadElement("<button class=\"plain\"/>")->RepaintsOnStateChange());
}

TEST(ElementPaint, RequestRepaintNotifiesALiveHostOfVisibleElementsOnly) {
  HostWindow host;
  ASSERT_NE(host.hwnd(), nullptr);
  auto dialog = LoadDialog(R"(<dlg><text id="77" pos="1,2,30,40"/></dlg>)");
  // The host is set on the dialog alone; the request made through its child must still reach it.
  dialog->SetHostWindow(host.hwnd());
  CBkWindow* text = dialog->GetChild(0);
  text->RequestRepaint(RECT{1, 2, 3, 4});
  ASSERT_EQ(host.redraws().size(), 1u);
  const BkRedrawNotify& notify = host.redraws()[0];
  // The receiver identifies the element by its id, repeated in the WPARAM, and by its handle.
  // hwndFrom is null because an element is not a window.
  EXPECT_EQ(notify.hdr.code, static_cast<UINT>(NOTIFY_REDRAWRECT));
  EXPECT_EQ(notify.hdr.idFrom, 77u);
  EXPECT_EQ(notify.hdr.hwndFrom, nullptr);
  EXPECT_EQ(notify.handle, text->GetHandle());
  EXPECT_EQ(notify.rect.left, 1);
  EXPECT_EQ(notify.rect.bottom, 4);
  EXPECT_EQ(host.redraw_wparams()[0], 77u);

  // Hiding the parent is enough to silence the child. The count staying at 1 also shows that the
  // state change sent no redraw notice itself.
  dialog->ChangeState(ELEM_HIDDEN, 0);
  text->RequestRepaint(RECT{1, 2, 3, 4});
  EXPECT_EQ(host.redraws().size(), 1u);

  CBkStatic orphan;
  // This number stands in a handle's place without any window having been created for it. The
  // request must come to nothing instead of being sent.
  orphan.SetHostWindow(reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x7777)));
  orphan.RequestRepaint(RECT{0, 0, 1, 1});
  EXPECT_EQ(host.redraws().size(), 1u);
}

}  // namespace
