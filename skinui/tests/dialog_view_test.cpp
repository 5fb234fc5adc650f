// The dialog view on the headless screen: sections from a layout, placing, painting through
// the back buffer, and injected mouse input turned into element states and notifications.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <skinui/bk_font_pool.h>
#include <skinui/bk_real_wnd.h>
#include <skinui/bk_rich_text.h>
#include <skinui/bk_string.h>
#include <tinyxml.h>
#include <skinui/bk_style.h>
#include <skinui/bk_window_registry.h>

#include "test_canvas.h"
#include "view_owner.h"

namespace {

namespace headless = platform::headless;

// Drives a dialog view as an owner window would: a layout is read, the view is created over the
// owner's client area, and messages or injected mouse input are then sent to it. Results are read
// in three places: the element states, the calls recorded by the owner and the view, and pixels
// printed to a canvas or read from the screen. The owner's client area starts at (kLeft, kTop) on
// the screen, and the mouse helpers add that offset, so tests use view coordinates throughout. A
// few tests use a view without any window.
constexpr int kLeft = 100;
constexpr int kTop = 100;

// At 320 by 200 the header takes rows 0 to 31, the footer 165 to 199 and the body those between.
// Body children therefore appear 32 lower than written: button 20 with y 10 to 40 covers 42 to 72.
// Each section has a pure colour of its own, so one pixel tells which section was painted there.
constexpr const char* kLayout =
    "<layer title=\"Checker\" width=\"320\" height=\"200\" resize=\"1\">"
    "<header height=\"32\" crbg=\"FF0000\">"
    "<text id=\"10\" pos=\"0,0,100,32\">Title</text>"
    "<imgbtn id=\"11\" pos=\"200,0,232,32\"/>"
    "</header>"
    "<body crbg=\"00FF00\">"
    "<button id=\"20\" pos=\"10,10,60,40\" tip=\"first tip\">A</button>"
    "<button id=\"21\" pos=\"100,10,150,40\">B</button>"
    "<link id=\"22\" pos=\"10,60,60,80\" href=\"https://example.org/a b\">L</link>"
    "<text id=\"24\" pos=\"200,100,260,120\" class=\"lit\"/>"
    "<text id=\"23\" pos=\"200,60,260,80\" class=\"handy\" crbg=\"FFFFFF\">x</text>"
    "</body>"
    "<footer height=\"35\" crbg=\"0000FF\"/>"
    "</layer>";

class DialogView : public ::testing::Test {
 protected:
  void SetUp() override {
    BkFontPool::ResetDefaultFont();
    ASSERT_TRUE(BkStylePool::LoadXmlText(
        "<style><class name=\"handy\" cursor=\"hand\"/>"
        "<class name=\"lit\" crbg=\"FFFFFF\" crbghover=\"FF00FF\"/></style>"));
    owner_ = std::make_unique<ViewOwner>(kLeft, kTop, 320, 200);
  }

  // The style classes go back to none, as other suites expect to find them.
  void TearDown() override { BkStylePool::LoadXmlText(""); }

  // Loads `layout` and shows the view over the owner's whole client area.
  void Open(const char* layout, int width = 320, int height = 200) {
    // The layout is read before the window exists, so the first size message already finds
    // sections to place. Pumping at the end lets the queued paint run before the test looks at
    // anything.
    ASSERT_TRUE(view_.LoadLayoutXml(layout));
    ASSERT_NE(view_.Create(owner_->hwnd()), nullptr);
    view_.MoveWindow(0, 0, width, height, TRUE);
    PumpMessages();
  }

  // Printing also works off any pending repaint, so some tests call it only to bring the buffer up
  // to date. The fill colour shows through wherever the view painted nothing.
  std::unique_ptr<TestCanvas> Print() {
    auto canvas = std::make_unique<TestCanvas>(320, 200, RGB(1, 2, 3));
    view_.SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(canvas->dc()), PRF_CLIENT);
    return canvas;
  }

  CBkWindow* Element(int id) { return view_.FindElement(id); }

  // Presses far enough apart in time never pair into a double click.
  static void Press(int x, int y) {
    headless::AdvanceInputClock(1000);
    headless::MouseMove(kLeft + x, kTop + y);
    headless::MouseDown(kLeft + x, kTop + y);
    PumpMessages();
  }
  static void MoveTo(int x, int y) {
    headless::MouseMove(kLeft + x, kTop + y);
    PumpMessages();
  }
  static void Release(int x, int y) {
    headless::MouseUp(kLeft + x, kTop + y);
    PumpMessages();
  }

  // Declared before view_, and so destroyed after it: the owner window outlives the view placed in
  // it.
  std::unique_ptr<ViewOwner> owner_;
  RecordingView view_;
};

TEST(DialogViewLayout, ReadsTheLayerAttributesIntoTheDialogStyles) {
  struct Case {
    const char* layer;
    DWORD style;
    DWORD ex_style;
    BOOL resizable;
  };
  // The last row writes both attributes out as 0 and expects the same styles as the empty layer,
  // so a zero counts like a missing attribute. noborder replaces the edge bits 0x300 but leaves
  // the plain style alone.
  const Case cases[] = {
      {"<layer/>", WS_POPUP | WS_SYSMENU, WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, FALSE},
      {"<layer resize=\"1\"/>", WS_POPUP | WS_SYSMENU | 0x70000, 0x300, TRUE},
      {R"(<layer appwin="1" noborder="1"/>)", WS_POPUP | WS_SYSMENU, 0x40000 | 0x88, FALSE},
      {R"(<layer noborder="0" resize="0"/>)", WS_POPUP | WS_SYSMENU, 0x300, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    CBkDialogView view;
    ASSERT_TRUE(view.LoadLayoutXml(c.layer));
    EXPECT_EQ(view.GetDlgStyle(), c.style);
    EXPECT_EQ(view.GetDlgExStyle(), c.ex_style);
    EXPECT_EQ(view.IsResizable(), c.resizable);
    EXPECT_FALSE(view.HasHeader());
    EXPECT_FALSE(view.HasBody());
    EXPECT_FALSE(view.HasFooter());
  }
  CBkDialogView view;
  // The three escaped bytes are the UTF-8 form of U+5BC6, so this checks that the title is decoded
  // to UTF-16. The unit after 321 is ignored.
  ASSERT_TRUE(view.LoadLayoutXml("<layer title=\"\xE5\xAF\x86 t\" width=\"321px\" height=\"7\"/>"));
  EXPECT_EQ(view.GetTitle(), u"\u5BC6 t");
  EXPECT_EQ(view.GetLayoutWidth(), 321);
  EXPECT_EQ(view.GetLayoutHeight(), 7);
  // The title takes string-table markers as inner texts do.
  ASSERT_TRUE(BkString::LoadXmlText("<string><s id=\"41\">Checker</s></string>"));
  ASSERT_TRUE(view.LoadLayoutXml("<layer title=\"[%str41%] %str42%.\"/>"));
  // Marker 41 is replaced by its text. Id 42 is not in the table and becomes empty, which leaves
  // just the space and the full stop.
  EXPECT_EQ(view.GetTitle(), u"[Checker] .");
}

TEST(DialogViewLayout, RefusesBrokenDocumentsAndDropsTheOldTree) {
  CBkDialogView view;
  // A good layout comes first so that the failing loads have a tree to lose: an unclosed tag, a
  // wrong root, empty text and plain text must each leave the view without a layout, not with the
  // old one.
  ASSERT_TRUE(view.LoadLayoutXml("<layer><body><text id=\"5\"/></body></layer>"));
  ASSERT_NE(view.FindElement(5), nullptr);
  for (const char* bad : {"<layer><body>", "<dlg><body/></dlg>", "", "plain text"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(view.LoadLayoutXml(bad));
    EXPECT_FALSE(view.IsLayoutLoaded());
    EXPECT_EQ(view.FindElement(5), nullptr);
    EXPECT_FALSE(view.HasBody());
  }
  EXPECT_FALSE(view.LoadLayoutXml(nullptr));
}

TEST(DialogViewLayout, FindsElementsHeaderFirstThenBodyThenFooter) {
  CBkDialogView view;
  // The sections are written in reverse order to show that document order does not matter. Id 7
  // exists in both body and footer, and the body's text is the one found.
  ASSERT_TRUE(view.LoadLayoutXml(
      "<layer><footer><text id=\"7\">f</text><text id=\"8\">f8</text></footer>"
      "<body><text id=\"7\">b</text></body><header height=\"3\"><text id=\"9\">h</text>"
      "</header></layer>"));
  ASSERT_NE(view.FindElement(7), nullptr);
  EXPECT_EQ(std::u16string(view.FindElement(7)->GetInnerText()), u"b");
  EXPECT_EQ(std::u16string(view.FindElement(8)->GetInnerText()), u"f8");
  EXPECT_EQ(std::u16string(view.FindElement(9)->GetInnerText()), u"h");
  EXPECT_EQ(view.FindElement(99), nullptr);
  // Operations on an unknown id must do nothing, and the query answers FALSE.
  view.SetItemText(99, u"nothing");
  view.SetItemAttribute(99, "show", "0");
  EXPECT_FALSE(view.IsItemChecked(99));
}

TEST(DialogViewRendering, PaintsIntoAGivenDcAndAreaWithoutAWindow) {
  BkFontPool::ResetDefaultFont();
  CBkDialogView view;
  ASSERT_TRUE(view.LoadLayoutXml(kLayout));
  TestCanvas canvas(400, 300, RGB(1, 2, 3));
  HDC dc = canvas.dc();
  SetBkMode(dc, OPAQUE);
  SetTextColor(dc, RGB(9, 9, 9));
  HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  // The area is 320 by 200, the layout's own size, but moved by (40, 50). Each sample below is
  // written as that offset plus a point in the layout.
  const RECT area{40, 50, 360, 250};
  view.RenderInto(dc, area);
  EXPECT_EQ(view.Header().GetRect().top, 50);
  EXPECT_EQ(view.Footer().GetRect().bottom, 250);
  EXPECT_EQ(view.Body().GetRect().left, 40);
  EXPECT_EQ(canvas.Rgb(40 + 150, 50 + 20), 0xFF0000u) << "header";
  EXPECT_EQ(canvas.Rgb(40 + 300, 50 + 100), 0x00FF00u) << "body";
  EXPECT_EQ(canvas.Rgb(40 + 300, 50 + 190), 0x0000FFu) << "footer";
  // Picks out pixels that no longer have the fill colour. The four strips around the area must
  // hold none of them.
  const auto outside = [](std::uint32_t rgb) { return rgb != 0x010203u; };
  EXPECT_EQ(canvas.CountPixels(RECT{0, 0, 400, 50}, outside), 0);
  EXPECT_EQ(canvas.CountPixels(RECT{0, 250, 400, 300}, outside), 0);
  EXPECT_EQ(canvas.CountPixels(RECT{0, 0, 40, 300}, outside), 0);
  EXPECT_EQ(canvas.CountPixels(RECT{360, 0, 400, 300}, outside), 0);
  EXPECT_EQ(GetBkMode(dc), OPAQUE) << "the DC's state is left as it was";
  EXPECT_EQ(GetTextColor(dc), RGB(9, 9, 9));
  // Drawing selects its own font and a transparent background mode, so the three values saved
  // above would differ if the DC were not restored.
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);

  // With an update region only that part is painted again, and nothing is placed anew.
  view.Body().ApplyAttribute("crbg", "FFFF00", FALSE);
  HRGN update = CreateRectRgn(300, 120, 320, 140);
  view.RenderInto(dc, area, update);
  DeleteObject(update);
  // The region ends before x = 320 and y = 140. The samples at x = 299 and y = 140 lie just
  // outside and keep the old green, although the body's colour has already changed.
  EXPECT_EQ(canvas.Rgb(310, 130), 0xFFFF00u);
  EXPECT_EQ(canvas.Rgb(299, 130), 0x00FF00u);
  EXPECT_EQ(canvas.Rgb(310, 140), 0x00FF00u);

  // A layout read again is placed again.
  ASSERT_TRUE(view.LoadLayoutXml("<layer><body crbg=\"0000FF\"/></layer>"));
  // RenderInto places the sections only when the area differs from the remembered one, and this
  // area is the same as before. The new body gets its rectangle only if reading a layout makes the
  // remembered area stale.
  view.RenderInto(dc, area);
  EXPECT_EQ(view.Body().GetRect().top, 50);
  EXPECT_EQ(canvas.Rgb(40 + 150, 50 + 20), 0x0000FFu);
}

TEST(DialogViewRendering, RepaintingALinkLeavesTheTextAroundItAsItWas) {
  BkFontPool::ResetDefaultFont();
  CBkDialogView view;
  // A large font, so that the text is antialiased: text drawn again over itself darkens.
  ASSERT_TRUE(view.LoadLayoutXml(
      "<layer><body crbg=\"FFFFFF\"><richtext id=\"9\" pos=\"0,0,-0,-0\" defaultfont=\"0800\">"
      "Some words before <a id=\"7\">the link</a> and more words after it, on two lines"
      "</richtext></body></layer>"));
  TestCanvas canvas(320, 200, RGB(1, 2, 3));
  const RECT area{0, 0, 320, 200};
  view.RenderInto(canvas.dc(), area);
  auto* rich = dynamic_cast<CBkRichText*>(view.FindElement(9));
  ASSERT_NE(rich, nullptr);
  ASSERT_EQ(rich->GetLinks().size(), 1u);
  const RECT link = rich->GetLinks()[0].rect;
  std::vector<std::uint32_t> before;
  // Taken row by row, so pixel (x, y) is found again at y * 320 + x.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) before.push_back(canvas.Rgb(x, y));
  }
  const POINT on{(link.left + link.right) / 2, (link.top + link.bottom) / 2};
  // Hovering the link and leaving it, as the view repaints the link's rectangle each time.
  for (int i = 0; i < 6; ++i) {
    rich->SendElementMessage(i % 2 ? WM_MOUSELEAVE : WM_MOUSEMOVE, 0, MAKELPARAM(on.x, on.y));
    HRGN update = CreateRectRgn(link.left, link.top, link.right, link.bottom);
    view.RenderInto(canvas.dc(), area, update);
    DeleteObject(update);
  }
  int changed_outside = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // The link may change its look while hovered, so only pixels outside its rectangle are
      // compared.
      if (PtInRect(&link, POINT{x, y})) continue;
      if (canvas.Rgb(x, y) != before[static_cast<std::size_t>(y) * 320 + x]) ++changed_outside;
    }
  }
  EXPECT_EQ(changed_outside, 0) << "text outside the repainted link was drawn again";
}

TEST_F(DialogView, PlacesHeaderFooterAndBodyInTheClientArea) {
  Open(kLayout);
  EXPECT_EQ(view_.Header().GetRect().top, 0);
  EXPECT_EQ(view_.Header().GetRect().bottom, 32);
  // The footer's top is the client height less its own, 200 - 35 = 165, and the body ends exactly
  // there. The two samples at y = 164 and 165 check that no row is left over or covered twice.
  EXPECT_EQ(view_.Footer().GetRect().top, 165);
  EXPECT_EQ(view_.Footer().GetRect().bottom, 200);
  EXPECT_EQ(view_.Body().GetRect().top, 32);
  EXPECT_EQ(view_.Body().GetRect().bottom, 165);
  EXPECT_EQ(view_.Body().GetRect().right, 320);

  const auto canvas_ptr = Print();
  const TestCanvas& canvas = *canvas_ptr;
  EXPECT_EQ(canvas.Rgb(150, 20), 0xFF0000u) << HexRgb(canvas.Rgb(150, 20));
  EXPECT_EQ(canvas.Rgb(300, 100), 0x00FF00u) << HexRgb(canvas.Rgb(300, 100));
  EXPECT_EQ(canvas.Rgb(300, 190), 0x0000FFu) << HexRgb(canvas.Rgb(300, 190));
  EXPECT_EQ(canvas.Rgb(300, 164), 0x00FF00u);
  EXPECT_EQ(canvas.Rgb(300, 165), 0x0000FFu);
}

TEST_F(DialogView, BodyReachesTheBottomWithoutAFooter) {
  Open(R"(<layer><header height="20" crbg="FF0000"/><body crbg="00FF00"/></layer>)");
  EXPECT_EQ(view_.Body().GetRect().top, 20);
  // With no footer its height counts as 0, so the body runs from the header's bottom to the last
  // row.
  EXPECT_EQ(view_.Body().GetRect().bottom, 200);
  EXPECT_FALSE(view_.HasFooter());
  const auto canvas_ptr = Print();
  const TestCanvas& canvas = *canvas_ptr;
  EXPECT_EQ(canvas.Rgb(5, 199), 0x00FF00u);
}

TEST_F(DialogView, RedrawRequestRepaintsOnlyThatRectangle) {
  Open(kLayout);
  // Uses up the full repaint still pending from opening. Otherwise the next print would draw the
  // whole body in the new colour and prove nothing about the rectangle.
  Print();
  // The colour changes without a repaint request; only the requested area picks it up.
  view_.Body().ApplyAttribute("crbg", "FFFF00", FALSE);
  BkRedrawNotify notify{};
  notify.hdr = {view_.m_hWnd, 0, NOTIFY_REDRAWRECT};
  notify.rect = {280, 100, 300, 120};
  view_.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
  const auto canvas_ptr = Print();
  const TestCanvas& canvas = *canvas_ptr;
  EXPECT_EQ(canvas.Rgb(290, 110), 0xFFFF00u) << HexRgb(canvas.Rgb(290, 110));
  EXPECT_EQ(canvas.Rgb(279, 110), 0x00FF00u);
  EXPECT_EQ(canvas.Rgb(300, 110), 0x00FF00u);
  // Right and bottom are exclusive, so x = 300 and y = 120 keep the old colour, as does x = 279 on
  // the other side.
  EXPECT_EQ(canvas.Rgb(290, 120), 0x00FF00u);
  // The view handles the redraw request itself and must not pass it on to the owner.
  EXPECT_TRUE(owner_->passed_notify_codes.empty());
}

TEST_F(DialogView, OwnerOperationsChangeElementsAndRepaint) {
  Open(kLayout);
  Print();
  view_.SetItemAttribute(23, "crbg", "000000");
  // Element 23 covers x 200 to 260 and, with the header's 32 added, y 92 to 112. Setting the
  // attribute through the view must request the repaint by itself, as nothing else does here.
  EXPECT_EQ(Print()->Rgb(230, 100), 0x000000u);
  view_.SetItemAttribute(23, "crbg", "0000FF");
  EXPECT_EQ(Print()->Rgb(230, 100), 0x0000FFu);
  view_.SetItemText(21, u"changed");
  EXPECT_EQ(std::u16string(Element(21)->GetInnerText()), u"changed");
  EXPECT_FALSE(view_.IsItemChecked(21));
  Element(21)->ChangeState(ELEM_CHECKED, 0);
  EXPECT_TRUE(view_.IsItemChecked(21));
}

TEST_F(DialogView, RichTextOfTheOwnerReplacesOnlyARichTextElementsContent) {
  Open(
      "<layer width=\"320\" height=\"200\"><body crbg=\"FFFFFF\">"
      "<richtext id=\"30\" pos=\"0,0,-0,-0\"><b>old</b></richtext>"
      "<text id=\"31\" pos=\"0,0,10,10\">t</text></body></layer>");
  auto* rich = static_cast<CBkRichText*>(Element(30));
  // The wide literal takes the UTF-16 overload and the narrow one below takes the UTF-8 overload;
  // both replace the content.
  ASSERT_TRUE(view_.SetRichText(30, u"<c color=008000>abc</c>"));
  EXPECT_STREQ(rich->GetMarkup().FirstChildElement()->Value(), "c");
  EXPECT_TRUE(view_.SetRichText(30, "<b>utf-8</b>"));
  EXPECT_STREQ(rich->GetMarkup().FirstChildElement()->Value(), "b");
  EXPECT_FALSE(view_.SetRichText(30, u"<c color=FF0000>never closed"));
  // Markup that does not parse is refused as a whole, so the element still shows what the last
  // good call gave it.
  EXPECT_STREQ(rich->GetMarkup().FirstChildElement()->Value(), "b");
  // Id 31 is a plain text element and id 99 does not exist; both answer FALSE.
  EXPECT_FALSE(view_.SetRichText(31, u"<b>x</b>"));
  EXPECT_FALSE(view_.SetRichText(99, u"<b>x</b>"));
}

TEST_F(DialogView, PressOnHeaderTextMovesTheWindowAndOnAHeaderButtonPushesIt) {
  Open(kLayout);
  // The point lies on the header's title text. The owner gets one system command, the text is not
  // pushed, and the release that follows makes no click.
  Press(20, 10);
  ASSERT_EQ(owner_->system_commands.size(), 1u);
  EXPECT_EQ(owner_->system_commands[0], 0xF012u);
  EXPECT_FALSE(Element(10)->GetState() & ELEM_PUSHED);
  Release(20, 10);
  EXPECT_TRUE(owner_->clicks.empty());

  Press(210, 10);
  EXPECT_EQ(owner_->system_commands.size(), 1u);
  EXPECT_TRUE(Element(11)->GetState() & ELEM_PUSHED);
  // The button keeps the mouse captured from press to release, so the view also hears of a release
  // outside its area.
  EXPECT_EQ(GetCapture(), view_.m_hWnd);
  Release(210, 10);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(Element(11)->GetState() & ELEM_PUSHED);
  ASSERT_EQ(owner_->clicks.size(), 1u);
  EXPECT_EQ(owner_->clicks[0].id, 11u);
  EXPECT_EQ(owner_->clicks[0].tag, "imgbtn");
  EXPECT_EQ(owner_->clicks[0].from_id, static_cast<UINT_PTR>(BKVIEW_CTRL_ID));
}

TEST_F(DialogView, ClickNeedsTheReleaseOverThePressedElement) {
  Open(kLayout);
  Press(20, 45);  // button 20 at body (10..60, 42..72)
  EXPECT_TRUE(Element(20)->GetState() & ELEM_PUSHED);
  // The hover moves on to button 21 while 20 is the pressed one, so the release here belongs to
  // neither and no click is sent.
  MoveTo(120, 45);  // over button 21
  EXPECT_TRUE(Element(21)->GetState() & ELEM_HOVER);
  Release(120, 45);
  EXPECT_TRUE(owner_->clicks.empty());
  EXPECT_FALSE(Element(20)->GetState() & ELEM_PUSHED);

  Press(20, 45);
  MoveTo(120, 45);
  // Returning to the pressed button before the release is enough: leaving it for a while does not
  // cancel the click.
  MoveTo(25, 50);
  Release(25, 50);
  ASSERT_EQ(owner_->clicks.size(), 1u);
  EXPECT_EQ(owner_->clicks[0].id, 20u);
  EXPECT_EQ(owner_->clicks[0].tag, "button");
}

TEST_F(DialogView, ReleaseAfterTheMouseLeftTheViewClicksNothing) {
  Open(kLayout);
  // The messages are sent directly instead of through the injected mouse, so that the leave comes
  // between press and release with no move after it. The release is at the pressed point, yet the
  // push was already dropped and nothing may be clicked.
  view_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 45));
  view_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 45));
  ASSERT_TRUE(Element(20)->GetState() & ELEM_PUSHED);
  view_.SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(Element(20)->GetState() & (ELEM_PUSHED | ELEM_HOVER));
  view_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 45));
  EXPECT_TRUE(owner_->clicks.empty());
  EXPECT_EQ(owner_->mouse_leaves, 1);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DialogView, ReleaseOverALinkOpensItWithoutAClick) {
  Open(kLayout);
  Press(20, 100);  // link 22 at body (10..60, 92..112)
  Release(20, 100);
  ASSERT_EQ(view_.opened_links.size(), 1u);
  // The address reaches the view with its space unchanged, and the owner hears of no click because
  // opening the link takes its place.
  EXPECT_EQ(view_.opened_links[0], u"https://example.org/a b");
  EXPECT_TRUE(owner_->clicks.empty());
}

TEST_F(DialogView, DisabledElementTakesNoPushAndNoClick) {
  Open(kLayout);
  // Disabled before the press, so the element must never pick up the states in the first place,
  // and the view must not capture the mouse for it.
  Element(20)->ChangeState(ELEM_DISABLED, 0);
  Press(20, 45);
  Release(20, 45);
  EXPECT_FALSE(Element(20)->GetState() & (ELEM_PUSHED | ELEM_HOVER));
  EXPECT_TRUE(owner_->clicks.empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DialogView, LeavingTheViewClearsHoverAndPushAndTellsTheOwner) {
  Open(kLayout);
  // A second window gives the mouse somewhere to go: MoveTo(520, 320) is screen point (620, 420),
  // inside its area from (600, 400) to (650, 450).
  ViewOwner elsewhere(600, 400, 50, 50);
  MoveTo(20, 45);
  EXPECT_EQ(owner_->mouse_enters, 1);
  EXPECT_TRUE(Element(20)->GetState() & ELEM_HOVER);
  MoveTo(25, 45);
  // Moving within the view is not a new entry; the count rises only after the mouse has been away.
  EXPECT_EQ(owner_->mouse_enters, 1);
  MoveTo(520, 320);
  EXPECT_EQ(owner_->mouse_leaves, 1);
  EXPECT_FALSE(Element(20)->GetState() & ELEM_HOVER);
  MoveTo(20, 45);
  EXPECT_EQ(owner_->mouse_enters, 2);
}

TEST_F(DialogView, DoubleClickOnTheHeaderMaximisesOnlyAResizableLayer) {
  Open(kLayout);
  // The point (150, 10) lies between the title text, which ends at 100, and the image button,
  // which starts at 200, so it hits the bare header. The two double clicks after it hit the button
  // and the body and must add no command.
  view_.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(150, 10));
  ASSERT_EQ(owner_->system_commands.size(), 1u);
  EXPECT_EQ(owner_->system_commands[0], static_cast<WPARAM>(SC_MAXIMIZE));
  view_.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(210, 10));   // the image button
  view_.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(150, 100));  // the body
  EXPECT_EQ(owner_->system_commands.size(), 1u);

  ASSERT_TRUE(view_.LoadLayoutXml("<layer><header height=\"32\"/><body/></layer>"));
  // The height differs from the 200 set before so that the view gets a real size change and places
  // the new sections. The layer has no resize attribute, so the same double click now sends
  // nothing.
  view_.MoveWindow(0, 0, 320, 199, TRUE);
  view_.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(150, 10));
  EXPECT_EQ(owner_->system_commands.size(), 1u);
}

std::u16string ToolTipText(HWND tooltip, HWND owner, HWND view) {
  // Zeroed, so the function returns an empty string when the tooltip has no text to copy. The 80
  // in the message below is this buffer's size in characters.
  char16_t text[80] = {};
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  // With this flag uId holds a window handle; together with hwnd it names the tool whose text is
  // wanted.
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(view);
  tool.lpszText = text;
  SendMessageW(tooltip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
  return text;
}

TEST_F(DialogView, TooltipFollowsTheElementUnderTheMouse) {
  Open(kLayout);
  HWND tooltip = view_.GetToolTipWindow();
  ASSERT_NE(tooltip, nullptr);
  MoveTo(20, 45);
  EXPECT_EQ(ToolTipText(tooltip, owner_->hwnd(), view_.m_hWnd), u"first tip");
  MoveTo(120, 45);
  // Button 21 has no tip, so the text must be cleared when the mouse moves to it and not keep the
  // first button's tip.
  EXPECT_EQ(ToolTipText(tooltip, owner_->hwnd(), view_.m_hWnd), u"");
}

TEST_F(DialogView, ForeignNotificationsAndCommandsGoToTheOwner) {
  Open(kLayout);
  NMHDR header{view_.m_hWnd, 55, 777};
  view_.SendMessage(WM_NOTIFY, 55, reinterpret_cast<LPARAM>(&header));
  ASSERT_EQ(owner_->passed_notify_codes.size(), 1u);
  // The code is not one the view handles itself, so it arrives at the owner unchanged.
  EXPECT_EQ(owner_->passed_notify_codes[0], 777u);
  // A nonzero answer says that the background is done, so the window is not erased before each
  // paint, which would flicker.
  EXPECT_EQ(view_.SendMessage(WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(DialogView, ZeroWidthLeavesNoBufferAndPaintsNothing) {
  Open(kLayout);
  // The size change frees the old bitmap and returns before making a new one. Painting then finds
  // no bitmap and leaves the canvas as it was.
  view_.MoveWindow(0, 0, 0, 200, TRUE);
  TestCanvas canvas(8, 8, RGB(1, 2, 3));
  view_.SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  EXPECT_EQ(canvas.Rgb(3, 3), 0x010203u);
}

TEST_F(DialogView, HoverRepaintsAnElementWhoseStyleShowsIt) {
  Open(kLayout);
  Print();
  EXPECT_EQ(Print()->Rgb(230, 140), 0xFFFFFFu);
  MoveTo(230, 140);  // element 24 at body (200..260, 132..152)
  EXPECT_TRUE(Element(24)->GetState() & ELEM_HOVER);
  // The hover colour appears without any request from the test, so the state change must have
  // queued the element's rectangle itself. Moving to plain body below has to bring the normal
  // colour back.
  EXPECT_EQ(Print()->Rgb(230, 140), 0xFF00FFu) << HexRgb(Print()->Rgb(230, 140));
  MoveTo(300, 100);
  EXPECT_FALSE(Element(24)->GetState() & ELEM_HOVER);
  EXPECT_EQ(Print()->Rgb(230, 140), 0xFFFFFFu);
}

TEST_F(DialogView, PaintShowsTheBackBufferOnTheScreen) {
  Open(kLayout);
  PumpMessages();
  headless::Picture picture;
  // Reads the screen instead of printing, so this covers the ordinary paint after the messages are
  // pumped. The top byte is masked off because only red, green and blue are compared.
  ASSERT_TRUE(headless::ReadPixels(owner_->hwnd(), &picture));
  ASSERT_EQ(picture.width, 320);
  EXPECT_EQ(picture.At(150, 20) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(picture.At(300, 100) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(picture.At(300, 190) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(DialogView, CursorComesFromTheHoveredElementUnlessItIsDisabled) {
  Open(kLayout);
  MoveTo(230, 100);
  view_.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view_.m_hWnd), HTCLIENT);
  EXPECT_EQ(headless::CurrentCursorId(), 32649);
  // Disabling the element under a resting mouse must be enough to drop its cursor, with no move in
  // between. The view still answers TRUE, which stops further processing of the cursor message.
  Element(23)->ChangeState(ELEM_DISABLED, 0);
  EXPECT_EQ(view_.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view_.m_hWnd), HTCLIENT),
            TRUE);
  EXPECT_EQ(headless::CurrentCursorId(), 32512);
}

// A control hosted in the view: it records the reflected colour message it gets back.
LRESULT CALLBACK ReflectedChildProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The value is merely recognisable: if it comes back from the view, the message made the round
  // trip to the control and its answer was returned.
  if (message == OCM_CTLCOLOREDIT) return 0x5A5A;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

TEST_F(DialogView, ControlMessagesAreReflectedBackToTheControl) {
  Open(kLayout);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ReflectedChildProcedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"skinui_test_reflected_child";
  RegisterClassExW(&wc);
  // Created as a child of the view because control messages go to the parent; the view finds the
  // control to reflect to in lparam.
  HWND child = CreateWindowExW(0, wc.lpszClassName, u"", WS_CHILD, 0, 0, 5, 5, view_.m_hWnd,
                               nullptr, wc.hInstance, nullptr);
  ASSERT_NE(child, nullptr);
  HDC dc = GetDC(child);
  EXPECT_EQ(view_.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                              reinterpret_cast<LPARAM>(child)),
            0x5A5A);
  ReleaseDC(child, dc);
  DestroyWindow(child);
}

}  // namespace

namespace {

// The rectangle of a child window in its parent's client coordinates.
RECT ChildRect(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  // A null source window means screen coordinates, and the count of 2 converts the rectangle as
  // its two corner points.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

TEST_F(DialogView, HostedControlsOfALayoutReadIntoARunningViewTakeTheirAttributes) {
  Open(kLayout);
  // The view's window already exists here, so reading the layout must create the hosted controls
  // itself; no later Create call will do it.
  ASSERT_TRUE(view_.LoadLayoutXml(
      "<layer><header height=\"20\"/><body>"
      "<dlg pos=\"10,10,-10,-10\"><wtledit id=\"1005\" ctrlid=\"1005\" pos=\"5,5,105,25\" "
      "max=\"4\" password=\"1\" multiline=\"1\"/></dlg>"
      "<wtllistctrl id=\"1009\" ctrlid=\"1009\" pos=\"10,80,110,120\"/>"
      "</body></layer>"));
  struct Case {
    int ctrlid;
    RECT rect;  // the element's, in the view's client area
  };
  // The edit adds up the header's 20, the dialog's (10, 10) and its own (5, 5), which gives (15,
  // 35). The list lies directly in the body, so only the header is added to its y: 80 + 20 = 100.
  const Case cases[] = {{1005, {15, 35, 115, 55}}, {1009, {10, 100, 110, 140}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ctrlid);
    // GetDlgItem looks only at direct children, so this also shows that the edit's parent window
    // is the view, although its element sits inside a nested dialog.
    HWND control = GetDlgItem(view_.m_hWnd, c.ctrlid);
    ASSERT_NE(control, nullptr) << "created with its control id";
    auto* element = dynamic_cast<CBkRealWnd*>(view_.FindElement(c.ctrlid));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetHostedHwnd(), control);
    const RECT& rect = element->GetRect();
    // The element's rectangle and the real window's are compared separately with the same values,
    // since either could be moved without the other.
    EXPECT_TRUE(EqualRect(&rect, &c.rect)) << rect.left << "," << rect.top;
    const RECT placed = ChildRect(control);
    EXPECT_TRUE(EqualRect(&placed, &c.rect)) << placed.left << "," << placed.top;
    EXPECT_TRUE(IsWindowVisible(control));
  }
  HWND edit = GetDlgItem(view_.m_hWnd, 1005);
  const auto style = static_cast<DWORD>(GetWindowLongW(edit, GWL_STYLE));
  EXPECT_EQ(style & (ES_PASSWORD | ES_MULTILINE), static_cast<DWORD>(ES_PASSWORD | ES_MULTILINE));
  // The limit comes from the max attribute, so attributes given as window styles and those sent to
  // the control after its creation are both covered.
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 4);
}

}  // namespace
