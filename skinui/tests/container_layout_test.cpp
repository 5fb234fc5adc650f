// Containers: placement, hit testing, mouse forwarding, hosted windows and painting order.
#include <gtest/gtest.h>

#include <string>

#include <skinui/bk_real_wnd.h>
#include <skinui/bk_text_elements.h>
#include <skinui/bk_window_registry.h>

#include "element_fixture.h"
#include "test_canvas.h"

namespace {
// Builds small container trees, places them in known rectangles and checks where the children
// land, which element a point hits, who receives mouse moves and hosted-window calls, and what is
// painted on top. Most trees come from XML; where a test must observe calls, a recording subclass
// is appended to a dialog by hand. Expected coordinates are absolute, so a child's value is the
// parent's content corner plus its own position. Right and bottom edges are exclusive in
// placement, hit testing and painting alike.
TEST(CBkDialog, PlacesChildrenInsideItsMarginsByTheirOwnPositions) {
  ASSERT_TRUE(BkStylePool::LoadXmlText("<style><class name=\"panel\" margin=\"1\"/></style>"));
  auto outer = LoadDialog(
      "<dlg><dlg id=\"1007\" class=\"panel\" pos=\"50,12,305,32\">"
      "<text id=\"1\" pos=\"0,2,250,14\"/><text id=\"2\" show=\"0\" pos=\"-10,|-3,-0,|3\"/>"
      "<text id=\"3\"/></dlg></dlg>");
  ASSERT_NE(outer, nullptr);
  Place(*outer, 0, 32, 320, 133);
  const RECT& panel = outer->FindChildById(1007)->GetRect();
  // The panel's position counts from the outer dialog's corner (0, 32): top is 32 + 12 = 44, width
  // 305 - 50 = 255 and height 32 - 12 = 20.
  EXPECT_EQ(panel.left, 50);
  EXPECT_EQ(panel.top, 44);
  EXPECT_EQ(Width(panel), 255);
  EXPECT_EQ(Height(panel), 20);
  const RECT& edit = outer->FindChildById(1)->GetRect();
  // The margin of 1 moves the content corner to (51, 45), so a top position of 2 gives 47. The
  // size comes from the differences: 250 - 0 wide and 14 - 2 high.
  EXPECT_EQ(edit.left, 51);
  EXPECT_EQ(edit.top, 47);
  EXPECT_EQ(Width(edit), 250);
  EXPECT_EQ(Height(edit), 12);
  // Hidden children are placed too; far-edge and centred items use the content rectangle.
  const RECT& hidden = outer->FindChildById(2)->GetRect();
  // The content is 255 - 2 = 253 wide and 20 - 2 = 18 high. "-10" counts back from the far edge
  // and "-0" is that edge, which leaves a width of 10; "|-3" and "|3" count from the middle at 9
  // and give a height of 6.
  EXPECT_EQ(hidden.left, 51 + 253 - 10);
  EXPECT_EQ(hidden.top, 45 + 9 - 3);
  EXPECT_EQ(Width(hidden), 10);
  EXPECT_EQ(Height(hidden), 6);
  const RECT& unplaced = outer->FindChildById(3)->GetRect();
  // Without a position the element goes to the corner of the content rectangle.
  EXPECT_EQ(unplaced.left, 51);
  EXPECT_EQ(unplaced.top, 45);
}

TEST(CBkDialog, ChangingPosAtRunTimePlacesTheChildAgain) {
  auto dialog = LoadDialog(R"(<dlg><text id="1" pos="1,1,5,5"/></dlg>)");
  Place(*dialog, 10, 10, 100, 100);
  CBkWindow* child = dialog->FindChildById(1);
  EXPECT_EQ(child->GetRect().left, 11);
  child->ApplyAttribute("pos", "20,30,40,50", TRUE);
  // With TRUE as the last argument the new position does not move the child; the same call with
  // FALSE places it at once, at 10 + 20 = 30 and 10 + 30 = 40.
  EXPECT_EQ(child->GetRect().left, 11);
  child->ApplyAttribute("pos", "20,30,40,50", FALSE);
  EXPECT_EQ(child->GetRect().left, 30);
  EXPECT_EQ(child->GetRect().top, 40);
  EXPECT_EQ(Width(child->GetRect()), 20);
}

TEST(CBkDialog, AbsurdCoordinatesArePlacedPaintedAndHitWithoutFault) {
  // The positions sit at the limits of int, so adding a parent's origin, negating or centring
  // would overflow in plain int arithmetic. The first placement puts the dialog itself near those
  // limits; the second gives it a normal rectangle so that painting and hit testing run over the
  // extreme children.
  auto dialog = LoadDialog(
      "<dlg pos=\"0,0,-0,-0\"><text pos=\"2147483647,-2147483647,-2147483647,|2147483647\" "
      "crbg=\"FF0000\"/><text pos=\"|-2147483647,0\">x</text>"
      "<text width=\"2147483647\" height=\"2147483647\" crbg=\"00FF00\"/>"
      "<dlg width=\"full\" height=\"full\" pos=\"-2147483647,|-2147483647\"/></dlg>");
  ASSERT_NE(dialog, nullptr);
  Place(*dialog, 2147483000, -2147483000, 2147483647, 2147483647);
  Place(*dialog, 0, 0, 40, 40);
  TestCanvas canvas(40, 40);
  EXPECT_TRUE(dialog->PaintInRegion(canvas.dc(), nullptr));
  EXPECT_NE(dialog->HitTest(POINT{5, 5}), 0u);
}

// A dialog 100 × 100 at the origin with children placed by absolute coordinates.
std::unique_ptr<CBkDialog> HitTestLayout(const std::string& children, const char* attributes = "") {
  // Far edges of "-0" make the dialog fill the rectangle it is placed in. With its corner at (0,
  // 0), the positions of direct children are also the points to test.
  auto dialog =
      LoadDialog(std::string("<dlg pos=\"0,0,-0,-0\" ") + attributes + ">" + children + "</dlg>");
  if (dialog) Place(*dialog, 0, 0, 100, 100);
  return dialog;
}

TEST(CBkPanel, HitTestPrefersLaterFloatingAndDeeperElements) {
  auto dialog = HitTestLayout(
      "<text id=\"1\" pos=\"0,0,50,50\"/><text id=\"2\" pos=\"25,25,75,75\"/>"
      "<dlg id=\"3\" pos=\"60,60,90,90\"><text id=\"4\" pos=\"5,5,10,10\"/></dlg>"
      "<text id=\"5\" pos=\"0,80,20,100\" transparent=\"1\"/>"
      "<text id=\"6\" pos=\"80,0,100,20\" show=\"0\"/>");
  ASSERT_NE(dialog, nullptr);
  struct Case {
    POINT point;
    int id;  // 0: the dialog itself, -1: nothing
  };
  // Points (30, 30) and (49, 49) lie in both 1 and 2, and the later one wins. Element 4 covers 65
  // to 69 in absolute terms, so (66, 66) hits it while (70, 70) falls back to its parent 3. Points
  // over the transparent 5 and the hidden 6 go to the dialog, and x = 100 or y = 100 is already
  // outside.
  const Case cases[] = {
      {{10, 10}, 1},   {{30, 30}, 2},   {{49, 49}, 2}, {{74, 74}, 3}, {{66, 66}, 4},
      {{70, 70}, 3},   {{10, 90}, 0},   {{90, 10}, 0}, {{95, 95}, 0}, {{50, 5}, 0},
      {{100, 50}, -1}, {{50, 100}, -1}, {{-1, 0}, -1}, {{0, 0}, 1},
  };
  for (const Case& c : cases) {
    UINT hit = dialog->HitTest(c.point);
    // A handle of 0 means that nothing was hit, so there is no element to look up.
    if (c.id < 0) {
      EXPECT_EQ(hit, 0u) << c.point.x << "," << c.point.y;
      continue;
    }
    CBkWindow* element = BkWindowRegistry::GetWindow(hit);
    ASSERT_NE(element, nullptr) << c.point.x << "," << c.point.y;
    if (c.id == 0)
      EXPECT_EQ(element, dialog.get()) << c.point.x << "," << c.point.y;
    else
      EXPECT_EQ(element->GetId(), c.id) << c.point.x << "," << c.point.y;
  }
}

TEST(CBkPanel, FloatingChildWinsOverALaterNonFloatingOne) {
  auto dialog = LoadDialog(
      "<dlg pos=\"0,0,-0,-0\"><text id=\"1\" width=\"50\" height=\"50\" float=\"1\"/>"
      "<text id=\"2\" width=\"50\" height=\"50\"/></dlg>");
  Place(*dialog, 0, 0, 100, 100);
  // Both texts cover the point and 2 comes later, so by order alone it would win; the float
  // attribute turns the result round.
  EXPECT_EQ(BkWindowRegistry::GetWindow(dialog->HitTest(POINT{10, 10}))->GetId(), 1);
}

TEST(CBkPanel, OnlyDrawChildAnswersEveryInnerPointItself) {
  auto dialog = HitTestLayout(R"(<text id="1" pos="0,0,50,50"/>)", "onlydrawchild=\"1\"");
  // The point lies inside child 1, yet the dialog returns its own handle. Points outside the
  // dialog still give 0.
  EXPECT_EQ(dialog->HitTest(POINT{10, 10}), dialog->GetHandle());
  EXPECT_EQ(dialog->HitTest(POINT{100, 10}), 0u);
}

// Records the mouse moves it is sent.
class MouseRecorder : public CBkStatic {
 public:
  // The move is noted before the base class handles the message, and the base result is passed on,
  // so recording does not change behaviour.
  BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    if (message == WM_MOUSEMOVE) moves.emplace_back(wparam, lparam);
    return CBkStatic::ProcessMessage(message, wparam, lparam, result);
  }
  // Each pair holds wparam first and lparam second, in order of arrival.
  std::vector<std::pair<WPARAM, LPARAM>> moves;
};

// Puts recording children into a real dialog. MouseRecorder is local to this test, so loading XML
// through the dialog could not create one.
class AdoptingDialog : public CBkDialog {
 public:
  AdoptingDialog() {
    TiXmlDocument document;
    if (BkParseXml(document, "<dlg pos=\"0,0,-0,-0\"/>")) LoadFromXml(document.RootElement());
  }

  MouseRecorder* Adopt(const char* xml) {
    TiXmlDocument document;
    if (!BkParseXml(document, xml)) return nullptr;
    auto recorder = std::make_unique<MouseRecorder>();
    recorder->SetParentHandle(GetHandle());
    recorder->LoadFromXml(document.RootElement());
    // Ownership moves to the dialog with AppendChild. The raw pointer stays usable for the test as
    // long as the dialog keeps the child.
    MouseRecorder* raw = recorder.get();
    AppendChild(std::move(recorder));
    return raw;
  }
};

TEST(CBkPanel, ForwardsMouseMovesToVisibleChildrenUnderThePoint) {
  AdoptingDialog dialog;
  MouseRecorder* transparent = dialog.Adopt(R"(<text pos="0,0,50,50" transparent="1"/>)");
  MouseRecorder* hidden = dialog.Adopt(R"(<text pos="40,40,60,60" show="0"/>)");
  MouseRecorder* elsewhere = dialog.Adopt("<text pos=\"60,60,90,90\"/>");
  MouseRecorder* overlapping = dialog.Adopt("<text pos=\"44,44,46,46\"/>");
  Place(dialog, 0, 0, 100, 100);
  EXPECT_EQ(dialog.HitTest(POINT{10, 10}), dialog.GetHandle());
  // The point (45, 45) lies in three of the four children. Both visible ones get the move, so
  // forwarding does not stop at the first match, and the transparent one gets it although hit
  // testing passes it over. The coordinates arrive unchanged.
  EXPECT_EQ(dialog.SendElementMessage(WM_MOUSEMOVE, 5, MAKELPARAM(45, 45)), 0);
  ASSERT_EQ(transparent->moves.size(), 1u);
  EXPECT_EQ(transparent->moves[0].first, 5u);
  EXPECT_EQ(transparent->moves[0].second, MAKELPARAM(45, 45));
  EXPECT_EQ(overlapping->moves.size(), 1u);
  EXPECT_TRUE(hidden->moves.empty());
  EXPECT_TRUE(elsewhere->moves.empty());
}

// Records what it is told about its hosted window.
class HostedRecorder : public CBkRealWnd {
 public:
  // Only notes the call, so these tests need no real window behind the element.
  void ShowHostedWindow(BOOL show) override { shown.push_back(show); }
  // The oldest call comes first, so back() is the state the element was told last.
  std::vector<BOOL> shown;
};

// Builds a tree of recorders and nested dialogs by hand; each adopted child gets its parent handle
// before the dialog takes ownership of it.
class HostingDialog : public CBkDialog {
 public:
  HostedRecorder* AdoptHosted(DWORD state = 0) {
    auto recorder = std::make_unique<HostedRecorder>();
    recorder->SetParentHandle(GetHandle());
    // Set before the child is appended, so a hidden recorder is hidden from the start.
    recorder->ChangeState(state, 0);
    HostedRecorder* raw = recorder.get();
    AppendChild(std::move(recorder));
    return raw;
  }
  HostingDialog* AdoptDialog() {
    auto dialog = std::make_unique<HostingDialog>();
    dialog->SetParentHandle(GetHandle());
    HostingDialog* raw = dialog.get();
    AppendChild(std::move(dialog));
    return raw;
  }
};

TEST(CBkPanel, ShowHostedChildrenFollowsTheVisibilityOfEveryLevel) {
  HostingDialog outer;
  HostedRecorder* direct = outer.AdoptHosted();
  HostedRecorder* hidden = outer.AdoptHosted(ELEM_HIDDEN);
  HostingDialog* inner = outer.AdoptDialog();
  HostedRecorder* nested = inner->AdoptHosted();

  outer.ShowHostedChildren(TRUE);
  EXPECT_EQ(direct->shown, std::vector<BOOL>{TRUE});
  // A hidden child is not passed over: it is told FALSE even though the call asks for TRUE.
  EXPECT_EQ(hidden->shown, std::vector<BOOL>{FALSE});
  EXPECT_EQ(nested->shown, std::vector<BOOL>{TRUE});

  // The nested recorder is visible itself, but a hidden dialog above it is enough for it to be
  // told FALSE.
  inner->ChangeState(ELEM_HIDDEN, 0);
  outer.ShowHostedChildren(TRUE);
  EXPECT_EQ(nested->shown.back(), FALSE);
  inner->ChangeState(0, ELEM_HIDDEN);

  // Hiding the container through WM_SHOWWINDOW hides every hosted window below it.
  outer.SendElementMessage(WM_SHOWWINDOW, 0);
  EXPECT_EQ(direct->shown.back(), FALSE);
  EXPECT_EQ(nested->shown.back(), FALSE);
  outer.SendElementMessage(WM_SHOWWINDOW, 1);
  EXPECT_EQ(direct->shown.back(), TRUE);
  EXPECT_EQ(nested->shown.back(), TRUE);
  // Showing the container again does not override a child's own hidden state.
  EXPECT_EQ(hidden->shown.back(), FALSE);
}

TEST(CBkPanel, PaintsItselfThenVisibleChildrenInOrder) {
  auto dialog = LoadDialog(
      "<dlg crbg=\"FFFFFF\" pos=\"0,0,-0,-0\"><text crbg=\"FF0000\" pos=\"0,0,6,6\"/><text "
      "crbg=\"00FF00\" "
      "pos=\"3,3,9,9\"/><text crbg=\"0000FF\" pos=\"0,0,9,9\" show=\"0\"/></dlg>");
  // The dialog covers 1 to 10 in both directions, which moves red to 1 to 6 and green to 4 to 9.
  // At (5, 5) both overlap and the later green is on top; (10, 10) shows only the dialog's white,
  // and the hidden blue child appears nowhere.
  Place(*dialog, 1, 1, 10, 10);
  TestCanvas canvas(12, 12, RGB(1, 2, 3));
  EXPECT_TRUE(dialog->PaintInRegion(canvas.dc(), nullptr));
  EXPECT_EQ(canvas.Rgb(0, 0), 0x010203u);
  EXPECT_EQ(canvas.Rgb(2, 2), 0xFF0000u);
  EXPECT_EQ(canvas.Rgb(5, 5), 0x00FF00u);
  EXPECT_EQ(canvas.Rgb(9, 9), 0x00FF00u);
  EXPECT_EQ(canvas.Rgb(10, 10), 0xFFFFFFu);
  EXPECT_EQ(canvas.Rgb(11, 11), 0x010203u);

  TestCanvas untouched(12, 12, RGB(1, 2, 3));
  // The region holds just pixel (11, 11), outside the dialog, so painting must report FALSE and
  // draw nothing. The test keeps ownership of the region and deletes it.
  HRGN away = CreateRectRgn(11, 11, 12, 12);
  EXPECT_FALSE(dialog->PaintInRegion(untouched.dc(), away));
  EXPECT_EQ(untouched.Rgb(5, 5), 0x010203u);
  DeleteObject(away);
}

}  // namespace
