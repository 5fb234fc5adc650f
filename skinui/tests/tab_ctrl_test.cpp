// The tab control: tab geometry, pages, switching with the host's consent, the strip's
// drawing and the routing of painting, hit testing and lookup to the current page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <skinui/bk_real_wnd.h>
#include <skinui/bk_skins.h>
#include <skinui/bk_style.h>
#include <skinui/bk_tab_ctrl.h>

#include "element_fixture.h"
#include "owner_and_host.h"
#include "test_canvas.h"

namespace {

// The child-window id of the host. It comes back as idFrom and wParam in the notices, apart from
// the control's own id, 30.
constexpr int kHostId = 77;
constexpr COLORREF kBackdropFill = RGB(1, 2, 3);
// The same colour as kBackdropFill, but in the 0xRRGGBB order that TestCanvas returns.
constexpr std::uint32_t kBackdrop = 0x010203;

// A child window that hosts the control and answers the tab-switch notices.
class TabHost {
 public:
  // A copy of the notice's values, because the structure behind lparam belongs to the sender and
  // should not be kept after the message is handled.
  struct Switch {
    UINT_PTR from_id;
    UINT id;
    int new_tab;
    int old_tab;
    WPARAM wparam;
  };

  HWND host() const { return windows_.host(); }
  std::vector<Switch> switches;
  int repaint_requests = 0;
  // Set by a test to make the host turn down the switches that follow.
  bool refuse = false;

 private:
  void Answer(HWND to, WPARAM wparam, LPARAM lparam) {
    auto* header = reinterpret_cast<NMHDR*>(lparam);
    // The callback is given the receiving window, so the target is checked to count only notices
    // that reach the host itself.
    if (to == windows_.host() && header->code == NOTIFY_TAB_SWITCH) {
      auto* notice = reinterpret_cast<BkTabSwitchNotify*>(lparam);
      switches.push_back(
          Switch{header->idFrom, notice->id, notice->newTab, notice->oldTab, wparam});
      // The answer travels back in the sender's own structure, and the control looks at it before
      // it changes the tab.
      if (refuse) notice->cancel = 1;
    }
    if (to == windows_.host() && header->code == NOTIFY_REDRAWRECT) ++repaint_requests;
  }

  // Declared last on purpose: members are built in order and destroyed in reverse, so the list and
  // counters the callback writes to exist for as long as the windows do.
  OwnerAndHost windows_{
      kHostId, [this](HWND to, WPARAM wparam, LPARAM lparam) { Answer(to, wparam, lparam); }};
};

class TabCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The style and skin tables are static, so every test fills them again and does not depend on
    // what ran before. The grey skin has equal end colours, so each pixel it draws is exactly
    // 0x808080.
    ASSERT_TRUE(BkStylePool::LoadXmlText(
        "<style><class name=\"tabs\" crtext=\"00FF00\" crhover=\"0000FF\"/></style>"));
    ASSERT_TRUE(BkSkinPool::LoadXmlText(
        "<skins><gradation name=\"tab\" from=\"808080\" to=\"808080\"/></skins>"));
  }

  CBkTabCtrl& Load(const std::string& attributes, const std::string& pages,
                   POINT at = POINT{0, 0}) {
    // Assigning here destroys the control from an earlier call, so references returned by a
    // previous Load are dead from this point.
    element_ =
        LoadElement(R"(<tabctrl id="30" pos=")" + std::to_string(at.x) + "," +
                    std::to_string(at.y) + ",-0,-0\" " + attributes + ">" + pages + "</tabctrl>");
    EXPECT_NE(element_, nullptr);
    element_->SetHostWindow(host_.host());
    // The size shrinks by the origin, so the control ends at (300, 150) wherever it starts and
    // stays inside the 320 by 200 canvas.
    Place(*element_, at.x, at.y, 300 - at.x, 150 - at.y);
    return Tabs();
  }
  // The cast is unchecked and holds because Load always builds a tabctrl as the root element.
  CBkTabCtrl& Tabs() { return *static_cast<CBkTabCtrl*>(element_.get()); }
  void Paint() {
    // A new canvas each time, so nothing from the previous painting can be mistaken for the
    // current one.
    canvas_ = std::make_unique<TestCanvas>(320, 200, kBackdropFill);
    element_->PaintInRegion(canvas_->dc(), nullptr);
  }
  void Press(POINT point) {
    element_->SendElementMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(point.x, point.y));
  }
  RECT TabRect(int index) {
    RECT rect{};
    EXPECT_TRUE(Tabs().GetTabRect(index, rect));
    return rect;
  }
  static POINT Centre(const RECT& rect) {
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  template <typename Predicate>
  int Count(RECT area, Predicate predicate) const {
    // Looks at the most recent Paint, so a test has to paint before it counts.
    return canvas_->CountPixels(area, predicate);
  }

  // Declared before element_ and therefore destroyed after it: the host window outlives the
  // control that sends notices to it.
  TabHost host_;
  std::unique_ptr<CBkWindow> element_;
  std::unique_ptr<TestCanvas> canvas_;
};

// The first page shows a red block and the second a blue one at the same spot, so one pixel tells
// which page was painted. The third has no content, only an id.
const char* const kThreePages =
    "<tab title=\"One\"><text id=\"101\" pos=\"0,0,20,10\" crbg=\"FF0000\"/></tab>"
    "<tab title=\"Two\"><text id=\"102\" pos=\"0,0,20,10\" crbg=\"0000FF\"/></tab>"
    "<tab title=\"Three\" id=\"3\"/>";

TEST_F(TabCtrlTest, TabRectanglesStepByWidthAndSpacingAfterTheOffset) {
  struct GeometryCase {
    const char* attributes;
    POINT origin;
    LONG starts[3];
    bool left;
  };
  // Along the top, tabs start at 5 + 10 = 15 and step by 60 + 2. Down the left side they start at
  // 4 + 10 = 14 and step by 20 + 2, so the tab height takes the place of the width.
  const GeometryCase cases[] = {
      {R"(tabwidth="60" tabheight="20" tabspacing="2" tabpos="10")", {5, 4}, {15, 77, 139}, false},
      {R"(tabwidth="60" tabheight="20" tabspacing="2" tabpos="10" tabalign="left")",
       {5, 4},
       {14, 36, 58},
       true},
  };
  for (const GeometryCase& c : cases) {
    CBkTabCtrl& tabs = Load(c.attributes, kThreePages, c.origin);
    ASSERT_EQ(tabs.GetPageCount(), 3u);
    for (int i = 0; i < 3; ++i) {
      const RECT rect = TabRect(i);
      EXPECT_EQ(c.left ? rect.top : rect.left, c.starts[i]) << c.attributes << " " << i;
      EXPECT_EQ(Width(rect), 60);
      EXPECT_EQ(Height(rect), 20);
    }
    RECT none;
    // Indexes on either side of the valid range are refused by the return value.
    EXPECT_FALSE(tabs.GetTabRect(3, none));
    EXPECT_FALSE(tabs.GetTabRect(-1, none));
    // The frame lies beside the strip, and every page fills it.
    const RECT& frame = tabs.GetFrame();
    if (c.left) {
      // The strip is one tab wide here, so the pages begin at x = 5 + 60 = 65; in the other case
      // they begin below it, at y = 4 + 20 = 24.
      EXPECT_EQ(frame.left, c.origin.x + 60);
      EXPECT_EQ(frame.top, c.origin.y);
    } else {
      EXPECT_EQ(frame.top, c.origin.y + 20);
      EXPECT_EQ(frame.left, c.origin.x);
    }
    for (std::size_t i = 0; i < 3; ++i) {
      // Hidden pages are laid out too, so switching needs no new layout.
      EXPECT_TRUE(EqualRect(&tabs.GetPage(i)->GetRect(), &frame)) << i;
    }
  }
  EXPECT_EQ(Tabs().ApplyAttribute("tabalign", "bottom", FALSE), E_FAIL);
  // The last case loaded was the left-aligned one, and the refused word must not have changed it.
  EXPECT_EQ(Tabs().GetAlign(), BKTAB_ALIGN_LEFT);
}

TEST_F(TabCtrlTest, OnlyTheCurrentPageIsShownAfterLoadingAndOtherTagsAreIgnored) {
  // The extra text element is not a page, and "Tab" differs in case, so both are dropped and never
  // enter the tree.
  CBkTabCtrl& tabs = Load(R"(tabwidth="60" tabheight="20")",
                          std::string(kThreePages) + R"(<text id="9"/><Tab title="x"/>)");
  ASSERT_EQ(tabs.GetPageCount(), 3u);
  EXPECT_FALSE(tabs.GetPage(0)->GetState() & ELEM_HIDDEN);
  EXPECT_TRUE(tabs.GetPage(1)->GetState() & ELEM_HIDDEN);
  EXPECT_TRUE(tabs.GetPage(2)->GetState() & ELEM_HIDDEN);
  EXPECT_EQ(tabs.FindChildById(9), nullptr);
  EXPECT_EQ(tabs.GetPage(2)->GetTitle(), u"Three");
}

// Page i holds a coloured text 10i+1 at the frame's corner and an edit box 20i+1 below it.
const char* const kPagesWithBoxes =
    "<tab title=\"One\"><text id=\"101\" pos=\"0,0,20,10\" crbg=\"FF0000\"/>"
    "<wtledit id=\"201\" ctrlid=\"201\" pos=\"0,20,80,40\"/></tab>"
    "<tab title=\"Two\"><text id=\"102\" pos=\"0,0,20,10\" crbg=\"0000FF\"/>"
    "<wtledit id=\"202\" ctrlid=\"202\" pos=\"0,20,80,40\"/></tab>"
    "<tab title=\"Three\"><text id=\"103\" pos=\"0,0,20,10\" crbg=\"00FF00\"/>"
    "<wtledit id=\"203\" ctrlid=\"203\" pos=\"0,20,80,40\"/></tab>";

TEST_F(TabCtrlTest, TheCurrentPageFollowsCurselAtLoadingAndAtRunTime) {
  const std::uint32_t colours[] = {0xFF0000, 0x0000FF, 0x00FF00};
  // Checks everything that has to agree on the current page: the index, the hidden flags, the edit
  // boxes, the pixels, the hit test and repaint requests. An ASSERT inside it leaves only the
  // lambda, not the test.
  auto expect_current = [&](CBkTabCtrl& tabs, int current, const std::string& when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(tabs.GetCurrentTab(), current);
    for (int i = 0; i < 3; ++i) {
      const bool shown = i == current;
      EXPECT_EQ((tabs.GetPage(static_cast<std::size_t>(i))->GetState() & ELEM_HIDDEN) == 0, shown)
          << "page " << i;
      auto* box = dynamic_cast<CBkWtlEditWapper*>(tabs.FindChildById(201 + i));
      ASSERT_NE(box, nullptr);
      // The edit box is a real child window that would stay on screen when its page is only
      // flagged as hidden. The style bit is read because IsWindowVisible also depends on the
      // parent windows.
      const LONG style = GetWindowLongW(*box->GetControlHwnd(), GWL_STYLE);
      EXPECT_EQ((style & WS_VISIBLE) != 0, shown) << "box of page " << i;
    }
    Paint();
    const RECT text = tabs.FindChildById(101 + current)->GetRect();
    EXPECT_EQ(canvas_->Rgb(text.left + 1, text.top + 1), colours[current]);
    EXPECT_EQ(tabs.HitTest(POINT{text.left + 1, text.top + 1}),
              tabs.FindChildById(101 + current)->GetHandle());
    // The counter is compared with its value just before the request, since loading and switching
    // may already have asked for repaints.
    const int before = host_.repaint_requests;
    tabs.FindChildById(101 + current)->RequestRepaint(text);
    EXPECT_EQ(host_.repaint_requests, before + 1) << "the current page's repaint is dropped";
  };
  for (int at_load : {0, 1, 2}) {
    CBkTabCtrl& tabs =
        Load(R"(tabwidth="60" tabheight="20" cursel=")" + std::to_string(at_load) + "\"",
             kPagesWithBoxes);
    expect_current(tabs, at_load, "cursel " + std::to_string(at_load) + " at loading");
    // Moves on by one and wraps around, so 2 is followed by 0 and each page is reached both ways.
    const int later = (at_load + 1) % 3;
    tabs.ApplyAttribute("cursel", std::to_string(later).c_str(), FALSE);
    expect_current(tabs, later, "cursel " + std::to_string(later) + " set later");
    // Setting cursel switches without a notice; consent is asked only on the path used by clicks.
    EXPECT_TRUE(host_.switches.empty()) << "the owner's own choice is not put to the host";
  }
}

TEST_F(TabCtrlTest, ClicksSwitchWithTheHostsConsent) {
  CBkTabCtrl& tabs = Load(R"(tabwidth="60" tabheight="20" tabspacing="2")", kThreePages);
  Press(Centre(TabRect(0)));
  // Pressing the tab that is already current is no switch, so the host is not asked.
  EXPECT_TRUE(host_.switches.empty());
  Press(Centre(TabRect(1)));
  ASSERT_EQ(host_.switches.size(), 1u);
  EXPECT_EQ(host_.switches[0].new_tab, 1);
  EXPECT_EQ(host_.switches[0].old_tab, 0);
  EXPECT_EQ(host_.switches[0].id, 30u);
  // The header carries the host's window id, while the id field of the notice names the control.
  EXPECT_EQ(host_.switches[0].from_id, static_cast<UINT_PTR>(kHostId));
  EXPECT_EQ(host_.switches[0].wparam, static_cast<WPARAM>(kHostId));
  EXPECT_EQ(tabs.GetCurrentTab(), 1);
  EXPECT_TRUE(tabs.GetPage(0)->GetState() & ELEM_HIDDEN);
  EXPECT_FALSE(tabs.GetPage(1)->GetState() & ELEM_HIDDEN);

  host_.refuse = true;
  Press(Centre(TabRect(2)));
  // The host was asked, which makes the second entry, but its refusal keeps tab 1 current and page
  // 2 hidden.
  EXPECT_EQ(host_.switches.size(), 2u);
  EXPECT_EQ(tabs.GetCurrentTab(), 1);
  EXPECT_TRUE(tabs.GetPage(2)->GetState() & ELEM_HIDDEN);
  host_.refuse = false;
  EXPECT_FALSE(tabs.SelectTab(7));
  EXPECT_EQ(tabs.GetCurrentTab(), 1);
  // Choosing the current tab again counts as success, unlike an index past the last page.
  EXPECT_TRUE(tabs.SelectTab(1));
  // Outside the tabs a press does nothing.
  const std::size_t before = host_.switches.size();
  // This point lies in the page area, well below the 20-pixel strip.
  Press(POINT{250, 100});
  EXPECT_EQ(host_.switches.size(), before);
}

TEST_F(TabCtrlTest, HiddenTabIsNeitherDrawnNorClickable) {
  CBkTabCtrl& tabs = Load(R"(tabwidth="60" tabheight="20" tabskin="tab")",
                          R"(<tab title="a"/><tab title="b" hide="1"/><tab title="c"/>)");
  Paint();
  auto grey = [](std::uint32_t rgb) { return rgb == 0x808080u; };
  EXPECT_GT(Count(TabRect(0), grey), 0);
  EXPECT_EQ(Count(TabRect(1), grey), 0);
  // The third tab still starts at x = 120: a hidden tab keeps its place in the strip and leaves a
  // gap.
  EXPECT_GT(Count(RECT{120, 0, 180, 20}, grey), 0);
  Press(Centre(TabRect(1)));
  EXPECT_TRUE(host_.switches.empty());
  EXPECT_EQ(tabs.GetCurrentTab(), 0);
  // The point (90, 10) is the middle of the hidden tab, which must not become the hover tab
  // either.
  element_->SendElementMessage(WM_MOUSEMOVE, 0, MAKELPARAM(90, 10));
  EXPECT_EQ(tabs.GetHoverTab(), -1);
}

TEST_F(TabCtrlTest, TitleColoursFromTheStyleOrOwnLook) {
  // Only exact matches count, so pixels where the title's edges blend into the background are left
  // out.
  auto colour_in = [this](const RECT& rect, std::uint32_t rgb) {
    return Count(rect, [rgb](std::uint32_t pixel) { return pixel == rgb; });
  };
  const std::string pages = R"(<tab title="MMMM"/><tab title="MMMM"/>)";
  Load(R"(class="tabs" tabwidth="60" tabheight="20")", pages);
  Paint();
  // With the style, ordinary titles take crtext and the current tab takes crhover.
  EXPECT_GT(colour_in(TabRect(1), 0x00FF00), 0);
  EXPECT_GT(colour_in(TabRect(0), 0x0000FF), 0);
  EXPECT_EQ(colour_in(TabRect(0), 0x00FF00), 0);

  // With sel="1" the control uses its own black and white title colours, and those of the style
  // class are ignored.
  Load(R"(class="tabs" sel="1" tabwidth="60" tabheight="20")", pages);
  Paint();
  EXPECT_GT(colour_in(TabRect(1), 0xFFFFFF), 0);
  EXPECT_GT(colour_in(TabRect(0), 0x000000), 0);
  EXPECT_EQ(colour_in(TabRect(0), 0x0000FF), 0);
}

TEST_F(TabCtrlTest, OnlyTheCurrentPageIsPaintedAndHitButAllAreFound) {
  CBkTabCtrl& tabs = Load(R"(tabwidth="60" tabheight="20")", kThreePages);
  // Lookup by id reaches into hidden pages, unlike painting and hit testing.
  CBkWindow* second = tabs.FindChildById(102);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(tabs.FindChildById(3), tabs.GetPage(2));
  Paint();
  const RECT at = tabs.FindChildById(101)->GetRect();
  EXPECT_EQ(canvas_->Rgb(at.left + 1, at.top + 1), 0xFF0000u);
  const POINT inside{at.left + 1, at.top + 1};
  EXPECT_EQ(tabs.HitTest(inside), tabs.FindChildById(101)->GetHandle());
  // A point on the strip belongs to the control itself, while one outside the control gives 0.
  EXPECT_EQ(tabs.HitTest(POINT{5, 5}), tabs.GetHandle());
  EXPECT_EQ(tabs.HitTest(POINT{310, 190}), 0u);

  ASSERT_TRUE(tabs.SelectTab(1));
  Paint();
  // Both texts occupy the same place on their pages, so the old position can be reused to see that
  // the other page is now painted and hit.
  EXPECT_EQ(canvas_->Rgb(at.left + 1, at.top + 1), 0x0000FFu);
  EXPECT_EQ(tabs.HitTest(inside), second->GetHandle());

  // A current index outside the pages paints no page and answers hits itself.
  tabs.ApplyAttribute("cursel", "9", FALSE);
  Paint();
  EXPECT_EQ(canvas_->Rgb(at.left + 1, at.top + 1), kBackdrop);
  EXPECT_EQ(tabs.HitTest(inside), tabs.GetHandle());
}

TEST_F(TabCtrlTest, HoverTracksTabsOtherThanTheCurrent) {
  CBkTabCtrl& tabs = Load(R"(tabwidth="60" tabheight="20")", kThreePages);
  const POINT second = Centre(TabRect(1));
  element_->SendElementMessage(WM_MOUSEMOVE, 0, MAKELPARAM(second.x, second.y));
  EXPECT_EQ(tabs.GetHoverTab(), 1);
  // The cursor follows the hover tab recorded by the last mouse message, not the real mouse
  // position, so the move has to be sent first.
  tabs.ApplyCursor();
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
  const POINT first = Centre(TabRect(0));
  element_->SendElementMessage(WM_MOUSEMOVE, 0, MAKELPARAM(first.x, first.y));
  // The current tab never counts as hovered, and moving onto it clears the earlier hover.
  EXPECT_EQ(tabs.GetHoverTab(), -1);
  element_->SendElementMessage(WM_MOUSEMOVE, 0, MAKELPARAM(second.x, second.y));
  // The hover is set again first, so that the -1 afterwards is the work of the leave message.
  element_->SendElementMessage(WM_MOUSELEAVE);
  EXPECT_EQ(tabs.GetHoverTab(), -1);
  tabs.ApplyCursor();
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(TabCtrlTest, PagesFollowAHostGivenAfterLoading) {
  auto element = LoadElement(std::string("<tabctrl>") + kThreePages + "</tabctrl>");
  // The pages already exist when the host is set, so the control has to pass it on to them and to
  // their children, even on a hidden page.
  element->SetHostWindow(host_.host());
  auto& tabs = *static_cast<CBkTabCtrl*>(element.get());
  EXPECT_EQ(tabs.GetPage(1)->GetHostWindow(), host_.host());
  EXPECT_EQ(tabs.FindChildById(102)->GetHostWindow(), host_.host());
}

}  // namespace
