// The rich-text element: markup, layout, links and their mouse handling, and replacing the
// content from markup text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tinyxml.h>

#include <skinui/bk_font_pool.h>
#include <skinui/bk_notify.h>
#include <skinui/bk_rich_text.h>
#include <skinui/bk_style.h>

#include "element_fixture.h"
#include "owner_and_host.h"
#include "test_canvas.h"

namespace {

constexpr int kHostId = 55;
// A colour that none of the test texts uses, so any other value counts as ink. The pixel
// predicates see it as 0x010203, with red in the high byte, whereas a COLORREF keeps red in the
// low byte.
constexpr COLORREF kBackdropFill = RGB(1, 2, 3);

// Records what the windows hosting the elements receive: the child the repaint requests,
// the owner the click notifications.
class HostRecorder {
 public:
  // A copy of one click notification. The tag is turned into a string, with null becoming empty,
  // so that tests can read it after the message is over.
  struct Click {
    HWND from;
    UINT_PTR from_id;
    UINT code;
    UINT id;
    std::string tag;
    WPARAM wparam;
  };

  HWND host() const { return windows_.host(); }
  std::vector<Click> clicks;
  std::vector<RECT> redraws;

 private:
  // The code is checked before the host's message is read as a redraw, since only that code
  // promises the larger structure; other codes sent to the host are dropped. Whatever reaches the
  // owner is taken as a click with its code recorded, so the tests have to compare the code
  // themselves.
  void Record(HWND to, WPARAM wparam, LPARAM lparam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    if (to == windows_.host() && header->code == NOTIFY_REDRAWRECT) {
      redraws.push_back(reinterpret_cast<const BkRedrawNotify*>(lparam)->rect);
    } else if (to == windows_.owner()) {
      const auto* click = reinterpret_cast<const BkClickNotify*>(lparam);
      clicks.push_back(Click{header->hwndFrom, header->idFrom, header->code, click->id,
                             click->tag ? click->tag : "", wparam});
    }
  }

  // Declared last, so it is built after the vectors the callback writes to and destroyed before
  // them. Notifications sent while the windows go away still find both vectors alive.
  OwnerAndHost windows_{
      kHostId, [this](HWND to, WPARAM wparam, LPARAM lparam) { Record(to, wparam, lparam); }};
};

// A rich text from layout XML, hosted and placed at `rect`, painted once.
class RichTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These numbers are behind the positions expected below: with "rt" the text starts at 3,2 and
    // each line is 20 lower, while "spaced" adds 5 after each run and has no margins.
    ASSERT_TRUE(BkStylePool::LoadXmlText(
        "<style><class name=\"rt\" x-margin=\"3\" y-margin=\"2\" linespacing=\"20\"/>"
        "<class name=\"spaced\" spacing=\"5\"/></style>"));
  }

  // The steps build on each other: repaint requests need a host, the layout needs a rectangle, and
  // the links exist only after a paint has laid out the text. The returned reference is valid
  // until the next Load replaces the element.
  CBkRichText& Load(const std::string& xml, RECT rect = RECT{0, 0, 200, 100}) {
    element_ = LoadElement(xml);
    EXPECT_NE(element_, nullptr);
    element_->SetHostWindow(windows_.host());
    const std::string pos = std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                            std::to_string(rect.right) + "," + std::to_string(rect.bottom);
    element_->ApplyAttribute("pos", pos.c_str(), FALSE);
    Place(*element_, rect.left, rect.top, 320, 200);
    Paint();
    return Rich();
  }
  // The cast is unchecked, so the loaded XML must have a richtext as its root.
  CBkRichText& Rich() { return *static_cast<CBkRichText*>(element_.get()); }
  void Paint() {
    // A new canvas for each paint, so pixel counts never include what an earlier content drew.
    canvas_ = std::make_unique<TestCanvas>(320, 200, kBackdropFill);
    element_->PaintInRegion(canvas_->dc(), nullptr);
  }
  // Reads element_ at the time of the call, so one finder would follow a later Load; an id other
  // than the element's gives null.
  BkElementFinder Finder() {
    return [this](int id) { return id == element_->GetId() ? element_.get() : nullptr; };
  }
  BOOL Set(std::string_view markup) { return BkSetRichText(Finder(), element_->GetId(), markup); }
  BOOL Set(std::u16string_view markup) {
    return BkSetRichText(Finder(), element_->GetId(), markup);
  }
  void Mouse(UINT message, POINT point) {
    element_->SendElementMessage(message, 0, MAKELPARAM(point.x, point.y));
  }
  static POINT Centre(const RECT& rect) {
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  // Measures with the same font pool the elements draw from, so expected positions follow whatever
  // font the machine provides instead of fixed numbers. The old font goes back into the context
  // before it is deleted, because a context must not be deleted while it holds a font that is
  // still in use elsewhere.
  static LONG Advance(const std::u16string& text, WORD font_key = 0) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, BkFontPool::GetFont(font_key));
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
  }
  // Pixels within the rectangle matching the predicate.
  template <typename Predicate>
  int Count(RECT area, Predicate predicate) const {
    return canvas_->CountPixels(area, predicate);
  }

  // Declared before the element, and so destroyed after it: the element can still reach its host
  // window while it is being torn down.
  HostRecorder windows_;
  std::unique_ptr<CBkWindow> element_;
  std::unique_ptr<TestCanvas> canvas_;
};

TEST_F(RichTextTest, ColourTagsPaintTheirTextInTheirColour) {
  // The margin of 40 leaves out faint edge pixels and the backdrop, whose channels differ by no
  // more than 2. Full text colour 008000 has green 128 against 0 and passes easily.
  auto greenish = [](std::uint32_t rgb) {
    const int r = rgb >> 16, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    return g > r + 40 && g > b + 40;
  };
  auto reddish = [](std::uint32_t rgb) {
    const int r = rgb >> 16, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    return r > g + 40 && r > b + 40;
  };
  const RECT all{0, 0, 320, 200};
  Load("<richtext id=\"1010\" crtext=\"000000\"/>");
  // The colour value is written without quotes here and with them further down; both forms must
  // parse.
  ASSERT_TRUE(Set("<c color=008000>abc</c>"));
  Paint();
  EXPECT_GT(Count(all, greenish), 0);
  EXPECT_EQ(Count(all, reddish), 0);
  // The element is 200 wide, so nothing may be painted to the right of that column.
  EXPECT_EQ(Count(RECT{200, 0, 320, 200}, [](std::uint32_t rgb) { return rgb != 0x010203u; }), 0);
  ASSERT_TRUE(Set(u"<c color=\"FF0000\">abc</c>"));
  Paint();
  EXPECT_GT(Count(all, reddish), 0);
  EXPECT_EQ(Count(all, greenish), 0);
  // After the element the previous colour is back.
  ASSERT_TRUE(Set("<c color=FF0000>a</c><c>b</c>"));
  Paint();
  EXPECT_GT(Count(all, reddish), 0);
}

TEST_F(RichTextTest, TagsIgnoreCaseAndBoldDiffersFromPlain) {
  auto ink = [](std::uint32_t rgb) { return rgb != 0x010203u; };
  const RECT all{0, 0, 320, 200};
  Load("<richtext id=\"3\" crtext=\"FFFFFF\"><b>Word</b></richtext>");
  // The ink count of the bold word serves as the yardstick: the upper-case tag must match it
  // exactly, and plain text must stay below it.
  const int bold = Count(all, ink);
  ASSERT_TRUE(Set("<B>Word</B>"));
  Paint();
  EXPECT_EQ(Count(all, ink), bold);
  ASSERT_TRUE(Set("Word"));
  Paint();
  EXPECT_LT(Count(all, ink), bold);
  ASSERT_TRUE(Set("<unknown>Word</unknown><!-- note -->"));
  Paint();
  // An unknown tag must not change the style but must not swallow its text either, hence the two
  // bounds. The plain weight of the word also leaves no room for the comment being drawn.
  EXPECT_LT(Count(all, ink), bold);
  EXPECT_GT(Count(all, ink), 0);
}

// Links show where the pen stands: each case's last link is placed where the text before
// it left the pen.
TEST_F(RichTextTest, PenMovesByRunsSpacingLineBreaksAndWrapping) {
  // In the widths below, 6 is the left and right margin of 3 each, and the 1 is a spare pixel so
  // that the measured text just fits.
  const LONG a4 = Advance(u"aaaa");
  struct PenCase {
    const char* style;
    std::string markup;
    int width;  // of the element; 0 for 200
    LONG left, top;
  };
  // Each <br/> moves the pen to the left margin and 20 down, so two of them give 2 + 40 = 42. In
  // the "spaced" case the blanks around the words add no width of their own; the gaps come from
  // the spacing of 5 after each run. The key 0x4 there measures the bold run.
  const PenCase cases[] = {
      {"rt", "<a>x</a>", 0, 3, 2},
      {"rt", "<br/><a>x</a>", 0, 3, 22},
      {"rt", "ab<br/><br/><a>x</a>", 0, 3, 42},
      {"spaced", "ab <b> cd </b> ef<a>x</a>", 0,
       Advance(u"ab") + 5 + Advance(u"cd", 0x4) + 5 + Advance(u"ef") + 5, 0},
      // Ten characters in a content box four wide: lines of 4, 4 and 2.
      {"rt", "aaaaaaaaaa<a>x</a>", static_cast<int>(a4) + 6 + 1, 3 + Advance(u"aa"), 42},
      // A link that does not fit goes to the next line.
      {"rt", "aaaa<a>xx</a>", static_cast<int>(a4) + 6 + 1, 3, 22},
      // Text with spaces breaks at the last space that fits, not inside a word...
      {"rt", "aa aa aa<a>x</a>", static_cast<int>(Advance(u"aa aa")) + 6 + 1, 3 + Advance(u"aa"),
       22},
      // ... and the first word of a run that does not fit after the run before moves to
      // the next line whole: "aa" / "aaaa" / "aa".
      {"rt", "aa<c>aaaa aa</c><a>x</a>", static_cast<int>(Advance(u"aa aa")) + 6 + 1,
       3 + Advance(u"aa"), 42},
  };
  for (const PenCase& c : cases) {
    Load(std::string("<richtext class=\"") + c.style + "\">" + c.markup + "</richtext>",
         RECT{0, 0, c.width ? c.width : 200, 100});
    ASSERT_FALSE(Rich().GetLinks().empty()) << c.markup;
    // The rectangle of the last link shows where the pen stood after all the text before it.
    const RECT& link = Rich().GetLinks().back().rect;
    EXPECT_EQ(link.left, c.left) << c.markup;
    EXPECT_EQ(link.top, c.top) << c.markup;
  }
}

TEST_F(RichTextTest, TextWiderThanTheBoxContinuesAtTheLeftMarginOneLineLower) {
  auto ink = [](std::uint32_t rgb) { return rgb != 0x010203u; };
  // Room for three characters, so seven of them break into lines of 3, 3 and 1.
  const int width = static_cast<int>(Advance(u"mmm")) + 6 + 1;
  Load("<richtext class=\"rt\" crtext=\"FFFFFF\">mmmmmmm</richtext>",
       RECT{10, 10, 10 + width, 100});
  // The element starts at 10,10, so with the margins the text begins at 13,12. The three lines
  // have their tops at 12, 32 and 52, and each must show ink at the left margin; a fourth would
  // start at 72.
  EXPECT_GT(Count(RECT{13, 12, 13 + 3, 30}, ink), 0);
  EXPECT_GT(Count(RECT{13, 32, 13 + 3, 50}, ink), 0);
  EXPECT_GT(Count(RECT{13, 52, 13 + 3, 70}, ink), 0);
  EXPECT_EQ(Count(RECT{13, 72, 10 + width, 100}, ink), 0);
  // Nothing drawn outside the content box.
  EXPECT_EQ(Count(RECT{10 + width - 3, 0, 320, 200}, ink), 0);
}

TEST_F(RichTextTest, ACharacterWiderThanTheBoxStillEndsTheLayout) {
  // A width of 8 less the two margins leaves 2 pixels, too few for any W. Each line must still
  // take at least one character, or the layout would never advance.
  Load("<richtext class=\"rt\">WWWW<a id=\"2\">W</a></richtext>", RECT{0, 0, 8, 100});
  ASSERT_EQ(Rich().GetLinks().size(), 1u);
  EXPECT_GE(Rich().GetLinks()[0].rect.top, 2 + 3 * 20);
}

TEST_F(RichTextTest, ClickOnALinkNotifiesTheOwnerOnce) {
  Load("<richtext id=\"9\">go <a id=\"7\">here</a> or <a>there</a> <a id=\"x1\">x</a></richtext>");
  ASSERT_EQ(Rich().GetLinks().size(), 3u);
  const POINT here = Centre(Rich().GetLinks()[0].rect);
  Mouse(WM_MOUSEMOVE, here);
  EXPECT_EQ(Rich().GetHoverLink(), 0);
  Rich().ApplyCursor();
  // System cursors are shared, so loading one again gives the same handle and the two can be
  // compared.
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
  Mouse(WM_LBUTTONDOWN, here);
  Mouse(WM_LBUTTONUP, here);
  ASSERT_EQ(windows_.clicks.size(), 1u);
  const HostRecorder::Click& click = windows_.clicks[0];
  // The id is that of the link, not the 9 of the element. The message goes to the owner, but its
  // sender fields name the host window and the host's control id.
  EXPECT_EQ(click.id, 7u);
  EXPECT_EQ(click.tag, "richtext");
  EXPECT_EQ(click.code, static_cast<UINT>(NOTIFY_CLICK));
  EXPECT_EQ(click.from, windows_.host());
  EXPECT_EQ(click.from_id, static_cast<UINT_PTR>(kHostId));
  EXPECT_EQ(click.wparam, static_cast<WPARAM>(kHostId));
  EXPECT_EQ(Rich().GetPressedLink(), -1);

  // Pressed on the link, released elsewhere: nothing, and the press is forgotten.
  Mouse(WM_LBUTTONDOWN, here);
  // The far corner of the element, away from the links. Coming back and releasing on the link
  // without a new press must not count as a click.
  Mouse(WM_MOUSEMOVE, POINT{199, 99});
  Mouse(WM_LBUTTONUP, POINT{199, 99});
  Mouse(WM_MOUSEMOVE, here);
  Mouse(WM_LBUTTONUP, here);
  EXPECT_EQ(windows_.clicks.size(), 1u);

  // Without an id, or with one that is not a number, the link reports 0.
  for (std::size_t link : {1u, 2u}) {
    const POINT point = Centre(Rich().GetLinks()[link].rect);
    Mouse(WM_MOUSEMOVE, point);
    Mouse(WM_LBUTTONDOWN, point);
    Mouse(WM_LBUTTONUP, point);
  }
  ASSERT_EQ(windows_.clicks.size(), 3u);
  EXPECT_EQ(windows_.clicks[1].id, 0u);
  EXPECT_EQ(windows_.clicks[2].id, 0u);
}

TEST_F(RichTextTest, HoverRepaintsTheOldAndTheNewLink) {
  Load("<richtext><a id=\"1\">one</a><a id=\"2\">two</a></richtext>");
  const RECT one = Rich().GetLinks()[0].rect;
  const RECT two = Rich().GetLinks()[1].rect;
  Mouse(WM_MOUSEMOVE, Centre(one));
  Mouse(WM_MOUSEMOVE, Centre(one));
  Mouse(WM_MOUSEMOVE, Centre(two));
  Mouse(WM_MOUSELEAVE, POINT{0, 0});
  // Entering the first link asks for one repaint and the second move over it for none. Going on to
  // the other link repaints both, the old one first, and leaving repaints the last: 1 + 0 + 2 + 1
  // = 4.
  ASSERT_EQ(windows_.redraws.size(), 4u);
  EXPECT_TRUE(EqualRect(&windows_.redraws[0], &one));
  EXPECT_TRUE(EqualRect(&windows_.redraws[1], &one));
  EXPECT_TRUE(EqualRect(&windows_.redraws[2], &two));
  EXPECT_TRUE(EqualRect(&windows_.redraws[3], &two));
  EXPECT_EQ(Rich().GetHoverLink(), -1);
  Rich().ApplyCursor();
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(RichTextTest, NewContentForgetsTheOldLinksAndBadMarkupKeepsTheOld) {
  Load("<richtext id=\"4\"><a id=\"1\">old</a></richtext>");
  // Hovers and presses the link first, so that the new content has both indexes to reset; they
  // refer to a list of links that no longer exists.
  Mouse(WM_MOUSEMOVE, Centre(Rich().GetLinks()[0].rect));
  Mouse(WM_LBUTTONDOWN, Centre(Rich().GetLinks()[0].rect));
  // Drops the repaint caused by hovering, so the single request counted below is the one from Set.
  windows_.redraws.clear();
  ASSERT_TRUE(Set("plain"));
  EXPECT_TRUE(Rich().GetLinks().empty());
  EXPECT_EQ(Rich().GetHoverLink(), -1);
  EXPECT_EQ(Rich().GetPressedLink(), -1);
  // Set only stores the content. The layout and the new links wait for the next paint.
  EXPECT_FALSE(Rich().IsLaidOut());
  ASSERT_EQ(windows_.redraws.size(), 1u);
  EXPECT_TRUE(EqualRect(&windows_.redraws[0], &element_->GetRect()));
  Rich().ApplyCursor();
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  // The press was made on the old link, so releasing now must not report it.
  Mouse(WM_LBUTTONUP, POINT{5, 5});
  EXPECT_TRUE(windows_.clicks.empty());

  // An unclosed tag, a wrong closing tag and a stray angle bracket. Each must fail as a whole,
  // with the content shown before left in place.
  for (const char* bad : {"<c color=FF0000>never closed", "<b>a</i>", "a < b"}) {
    EXPECT_FALSE(Set(bad)) << bad;
    ASSERT_NE(Rich().GetMarkup().FirstChild(), nullptr);
    EXPECT_STREQ(Rich().GetMarkup().FirstChild()->Value(), "plain") << bad;
  }
  // Three ways to have no target: a finder that returns null, one that returns another kind of
  // element, and an empty finder. The last has to be tested before it is called, since calling an
  // empty std::function throws.
  EXPECT_FALSE(BkSetRichText([](int) { return nullptr; }, 4, std::string_view("x")));
  auto text = LoadElement("<text id=\"4\"/>");
  EXPECT_FALSE(BkSetRichText([&](int) { return text.get(); }, 4, std::string_view("x")));
  EXPECT_FALSE(BkSetRichText(BkElementFinder(), 4, std::string_view("x")));
}

// Setting what is shown already (the same markup, or text that parses to it) keeps the
// layout, the links and their hover and asks for no repaint; any other content does.
TEST_F(RichTextTest, TheContentShownAlreadyRepaintsNothing) {
  Load("<richtext id=\"6\">start</richtext>");
  const std::string markup = "Digest <c color=\"FF0000\">ab</c><br/><a id=\"1\">more</a>";
  ASSERT_TRUE(Set(markup));
  Paint();
  ASSERT_TRUE(Rich().IsLaidOut());
  ASSERT_EQ(Rich().GetLinks().size(), 1u);
  Mouse(WM_MOUSEMOVE, Centre(Rich().GetLinks()[0].rect));
  windows_.redraws.clear();
  // The second text differs in its quotes and in how the break is closed, but parses to the same
  // tree, so the comparison can't be one of raw text. The UTF-16 overload must recognise it too.
  for (std::string_view same :
       {std::string_view(markup), std::string_view("Digest <c color='FF0000'>ab</c><br></br>"
                                                   "<a id=\"1\">more</a>")}) {
    EXPECT_TRUE(Set(same)) << same;
    EXPECT_TRUE(Set(u"Digest <c color=\"FF0000\">ab</c><br/><a id=\"1\">more</a>"));
    EXPECT_TRUE(windows_.redraws.empty()) << same;
    EXPECT_TRUE(Rich().IsLaidOut());
    EXPECT_EQ(Rich().GetLinks().size(), 1u);
    // The link is still hovered, as a new layout would have reset this to -1.
    EXPECT_EQ(Rich().GetHoverLink(), 0);
  }
  // Each text differs from the original in one respect: a single colour digit, the link's id, or
  // the missing link. The id alone leaves the picture the same, yet it still has to count as new
  // content.
  for (std::string_view changed : {"Digest <c color=\"FF0001\">ab</c><br/><a id=\"1\">more</a>",
                                   "Digest <c color=\"FF0000\">ab</c><br/><a id=\"2\">more</a>",
                                   "Digest <c color=\"FF0000\">ab</c><br/>"}) {
    windows_.redraws.clear();
    EXPECT_TRUE(Set(changed));
    EXPECT_EQ(windows_.redraws.size(), 1u) << changed;
    EXPECT_FALSE(Rich().IsLaidOut()) << changed;
    // Lays the text out again, so that the next pass can show that Set itself cleared the layout.
    Paint();
  }
}

TEST_F(RichTextTest, HiddenTextIsNotRepaintedNorShown) {
  Load("<richtext id=\"5\">a</richtext>");
  element_->SendElementMessage(WM_SHOWWINDOW, FALSE);
  // Cleared after hiding, because hiding may ask for a repaint of its own.
  windows_.redraws.clear();
  ASSERT_TRUE(Set("b"));
  EXPECT_TRUE(windows_.redraws.empty());
  EXPECT_TRUE(element_->GetState() & ELEM_HIDDEN);
}

TEST_F(RichTextTest, MovingTheElementPlacesTheLinksAgain) {
  Load("<richtext><a id=\"1\">one</a></richtext>");
  ASSERT_EQ(Rich().GetLinks().size(), 1u);
  // The link rectangles are in window coordinates, so a move makes them stale. They are dropped at
  // once, and the next paint places them at 40,30, with no margin added because the element has no
  // class.
  Place(*element_, 40, 30, 320, 200);
  EXPECT_TRUE(Rich().GetLinks().empty());
  EXPECT_FALSE(Rich().IsLaidOut());
  Paint();
  ASSERT_EQ(Rich().GetLinks().size(), 1u);
  EXPECT_EQ(Rich().GetLinks()[0].rect.left, 40);
  EXPECT_EQ(Rich().GetLinks()[0].rect.top, 30);
  // Later paints keep the links where they are.
  Paint();
  // A count of two would mean that the paint had added the links again.
  EXPECT_EQ(Rich().GetLinks().size(), 1u);
}

TEST_F(RichTextTest, AttributesAndDeepMarkup) {
  ASSERT_TRUE(BkStylePool::LoadXmlText("<style><class name=\"lk\" crtext=\"0000FF\"/></style>"));
  CBkRichText& rich = Load("<richtext defaultfont=\"4\" linkclass=\"lk\">x</richtext>");
  EXPECT_EQ(rich.GetDefaultFontKey(), 4);
  // The attribute is written as red, green, blue, so 0000FF is pure blue, although a COLORREF
  // stores that as 0xFF0000.
  EXPECT_EQ(rich.GetLinkStyle().crText, RGB(0, 0, 0xFF));
  EXPECT_EQ(rich.ApplyAttribute("nosuch", "1", FALSE), E_FAIL);
  std::string deep;
  // With 5000 nested levels, code that recurses with large stack frames would run out of stack.
  // Parsing, layout, painting and the final destruction of the tree all have to cope with this
  // depth; finishing is the whole test.
  for (int i = 0; i < 5000; ++i) deep += "<b>";
  deep += "x";
  for (int i = 0; i < 5000; ++i) deep += "</b>";
  EXPECT_TRUE(Set(deep));
  Paint();
}

}  // namespace
