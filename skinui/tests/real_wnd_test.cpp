// Elements hosting real windows: "realwnd" adopting a child of the hosting window, and the
// list view wrapper; their placement with the moved notification, showing and hiding.
#include <win32/commctrl.h>

#include <skinui/bk_font_pool.h>

#include "edit_box_fixture.h"

namespace edit_box_tests {
namespace {

// Adds plain child windows to the edit box fixture, for "realwnd" elements to find by control id.
// They start at 0,0 with a size of 5 by 5, so a test can tell a placed window from an untouched
// one.
class HostedWindow : public EditBoxTest {
 protected:
  // A plain child of the hosting window with that control id, shown.
  HWND MakeChild(int id) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"skinui_test_child";
    RegisterClassExW(&wc);  // fails harmlessly once registered
    return CreateWindowExW(0, u"skinui_test_child", u"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, host_,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  }
};

TEST_F(HostedWindow, RealWndAdoptsTheHostsChildByControlId) {
  // A sibling with a different id. It must keep its rectangle, which shows that the element picks
  // its window by ctrlid and not by position among the children.
  HWND other = MakeChild(76);
  HWND child = MakeChild(77);
  ASSERT_NE(child, nullptr);
  auto* element = Make<CBkRealWnd>(R"(<realwnd id="3" ctrlid="77" pos="0,0,-0,-0"/>)");
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->GetHostedHwnd(), child);
  EXPECT_FALSE(element->RepaintsOnStateChange());
  EXPECT_EQ(element->ApplyAttribute("max", "3", TRUE), E_FAIL);

  Place(*element, 20, 30, 100, 40);
  // Place takes a left, a top, a width and a height, while RectText prints edges: 20 + 100 = 120
  // and 30 + 40 = 70.
  EXPECT_EQ(RectText(RectInParent(child)), "20,30,120,70");
  EXPECT_EQ(GetWindow(host_, GW_CHILD), child) << "moved to the top of its siblings";
  EXPECT_EQ(RectText(RectInParent(other)), "0,0,5,5");

  // One message drives both sides: the element's ELEM_HIDDEN bit and the visibility of the real
  // window have to change together.
  element->SendElementMessage(WM_SHOWWINDOW, FALSE);
  EXPECT_FALSE(IsWindowVisible(child));
  EXPECT_TRUE(element->GetState() & ELEM_HIDDEN);
  element->SendElementMessage(WM_SHOWWINDOW, TRUE);
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_FALSE(element->GetState() & ELEM_HIDDEN);

  // WM_DESTROY and the removal of the element are tested apart, since either could wrongly take
  // the window along. The list view wrapper below behaves the other way, as it owns its control.
  element->SendElementMessage(WM_DESTROY);
  EXPECT_TRUE(IsWindow(child)) << "hidden, not destroyed";
  EXPECT_FALSE(IsWindowVisible(child));
  Destroy(element);
  EXPECT_TRUE(IsWindow(child)) << "an adopted window belongs to the host";
}

TEST_F(HostedWindow, MovingSendsTheMovedNotificationOnlyWhenTheRectangleChanges) {
  HWND child = MakeChild(40);
  auto* element = Make<CBkRealWnd>(R"(<realwnd id="8" ctrlid="40" pos="0,0,-0,-0"/>)");
  ASSERT_NE(element, nullptr);
  Place(*element, 10, 20, 50, 60);
  ASSERT_EQ(host_.moves.size(), 1u);
  const BkRealWndMovedNotify& moved = host_.moves[0];
  EXPECT_EQ(moved.hdr.hwndFrom, host_.m_hWnd);
  // The header names the hosting window and its control id. The element is identified by moved.id,
  // which is its own id 8 and not the control id 40 of the adopted child.
  EXPECT_EQ(moved.hdr.idFrom, static_cast<UINT_PTR>(kHostId));
  EXPECT_EQ(moved.hdr.code, static_cast<UINT>(NOTIFY_REALWND_MOVED));
  EXPECT_EQ(moved.id, 8u);
  EXPECT_EQ(RectText(moved.rect), "10,20,60,80");
  EXPECT_EQ(host_.move_wparams[0], static_cast<WPARAM>(kHostId));

  Place(*element, 10, 20, 50, 60);
  EXPECT_EQ(host_.moves.size(), 1u) << "the same rectangle: no move";
  // Moves the window behind the element's back. The element compares the new rectangle with its
  // own last one, not with where the window really is, so the placement that follows leaves the
  // window at 0,0,1,1.
  SetWindowPos(child, nullptr, 0, 0, 1, 1, SWP_NOZORDER);
  Place(*element, 10, 20, 50, 60);
  EXPECT_EQ(RectText(RectInParent(child)), "0,0,1,1") << "not moved either";
  // One pixel to the right makes the rectangle differ, which brings both a second notification and
  // the real move: 11 + 50 = 61.
  Place(*element, 11, 20, 50, 60);
  EXPECT_EQ(host_.moves.size(), 2u);
  EXPECT_EQ(RectText(RectInParent(child)), "11,20,61,80");
}

TEST_F(HostedWindow, MovingWithoutARealWindowLeavesOtherWindowsAlone) {
  auto* element = Make<CBkRealWnd>(R"(<realwnd id="8" ctrlid="41" pos="0,0,-0,-0"/>)");
  ASSERT_NE(element, nullptr);
  // No child has the id 41, so the element stays without a window.
  EXPECT_EQ(element->GetHostedHwnd(), nullptr);
  // Works off pending paints first, so that an update region found later can only come from the
  // placement.
  Pump();
  ASSERT_FALSE(GetUpdateRect(owner_, nullptr, FALSE));
  Place(*element, 10, 20, 50, 60);
  // The notification is sent even though there is no window to move.
  EXPECT_EQ(host_.moves.size(), 1u);
  // Some window calls treat a null handle as the whole desktop; InvalidateRect, for one, then
  // repaints every window. These checks would catch such a call.
  EXPECT_FALSE(GetUpdateRect(owner_, nullptr, FALSE)) << "nothing to repaint";
  EXPECT_FALSE(GetUpdateRect(host_, nullptr, FALSE));
}

TEST_F(HostedWindow, PlacementShowsTheEditControlOnlyWhenTheBoxIsVisible) {
  auto* box = Make<CBkWtlEditWapper>(R"(<wtledit ctrlid="6" pos="0,0,-0,-0"/>)");
  ASSERT_NE(box, nullptr);
  HWND control = *box->GetControlHwnd();
  // The control exists as soon as the box has a host, but stays hidden until a placement gives it
  // a rectangle.
  EXPECT_FALSE(IsWindowVisible(control));
  Place(*box, 5, 5, 100, 20);
  EXPECT_TRUE(IsWindowVisible(control));
  EXPECT_EQ(RectText(RectInParent(control)), "5,5,105,25");
  // Hidden before the second placement, so that moving and showing can be told apart: the control
  // must follow to 6,5 without appearing.
  box->SendElementMessage(WM_SHOWWINDOW, FALSE);
  Place(*box, 6, 5, 100, 20);
  EXPECT_FALSE(IsWindowVisible(control));
  EXPECT_EQ(RectText(RectInParent(control)), "6,5,106,25") << "moved while hidden";
}

TEST_F(HostedWindow, ListWrapperCreatesAHiddenReportListViewAndPlacesItAsTheEditBox) {
  // Loaded without a host, unlike the elements of the other tests, so that the state before the
  // list view exists can be checked. SetHostWindow is what creates the control.
  auto element = LoadElement(
      R"(<wtllistctrl ctrlid="31" multiline="1" vscroll="1" return="1" pos="0,0,-0,-0"/>)");
  auto* list = dynamic_cast<CBkWtlListCtrlWapper*>(element.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(*list->GetControlHwnd(), nullptr);
  EXPECT_EQ(list->ApplyAttribute("password", "1", TRUE), E_FAIL);
  list->SetHostWindow(host_);
  HWND view = *list->GetControlHwnd();
  ASSERT_NE(view, nullptr);
  WCHAR class_name[64] = {};
  GetClassNameW(view, class_name, 64);
  EXPECT_EQ(std::u16string(class_name), u"SysListView32");
  // The exact value also shows that WS_VISIBLE is absent, so the view starts hidden, and that
  // vscroll="1" adds no WS_VSCROLL.
  EXPECT_EQ(StyleOf(view), 0x4000C401u);
  EXPECT_EQ(GetWindowLongW(view, GWL_EXSTYLE), 0);
  EXPECT_EQ(GetDlgCtrlID(view), 31);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(view, WM_GETFONT, 0, 0)), BkFontPool::GetFont(0));
  // A repeated call with the same host must keep the control; a second one would leave the first
  // without an owner.
  list->SetHostWindow(host_);
  EXPECT_EQ(*list->GetControlHwnd(), view) << "created once";

  Place(*list, 0, 100, 300, 90);
  EXPECT_TRUE(IsWindowVisible(view));
  EXPECT_EQ(RectText(RectInParent(view)), "0,100,300,190");
  // The element's own visibility decides, whatever the caller asks.
  list->ShowHostedWindow(FALSE);
  EXPECT_TRUE(IsWindowVisible(view));
  list->SendElementMessage(WM_SHOWWINDOW, FALSE);
  EXPECT_FALSE(IsWindowVisible(view));
  list->ShowHostedWindow(TRUE);
  EXPECT_FALSE(IsWindowVisible(view));
  list->SendElementMessage(WM_SHOWWINDOW, TRUE);
  EXPECT_TRUE(IsWindowVisible(view));
  element.reset();
  EXPECT_FALSE(IsWindow(view)) << "the wrapper's own list view goes with it";
}

TEST_F(HostedWindow, ContainersShowAndHideEveryKindOfHostedWindow) {
  HWND adopted = MakeChild(50);
  // Hidden up front, so that the first ShowHostedChildren(TRUE) has something to change.
  ShowWindow(adopted, SW_HIDE);
  // The list sits in a nested dialog, so the calls on the outer one must reach through the inner
  // container.
  CBkDialog* dialog = MakeDialog(
      "<dlg><realwnd ctrlid=\"50\" pos=\"0,0,10,10\"/><wtledit ctrlid=\"51\" pos=\"0,20,50,40\"/>"
      "<dlg pos=\"0,50,-0,-0\"><wtllistctrl ctrlid=\"52\" pos=\"0,0,-0,-0\"/></dlg></dlg>");
  ASSERT_NE(dialog, nullptr);
  // GetDlgItem looks only at direct children, so finding both controls here shows that they hang
  // on the host itself, however deep their elements are nested.
  HWND edit = GetDlgItem(host_, 51);
  HWND list = GetDlgItem(host_, 52);
  ASSERT_NE(list, nullptr);
  dialog->ShowHostedChildren(TRUE);
  EXPECT_TRUE(IsWindowVisible(adopted));
  EXPECT_TRUE(IsWindowVisible(edit));
  EXPECT_TRUE(IsWindowVisible(list));
  // Asked to hide while visible: the adopted window hides, the wrappers' controls follow
  // their elements, which are still visible.
  dialog->ShowHostedChildren(FALSE);
  EXPECT_FALSE(IsWindowVisible(adopted));
  EXPECT_TRUE(IsWindowVisible(edit));
  EXPECT_TRUE(IsWindowVisible(list));
  // Unlike ShowHostedChildren, this changes the visibility of the dialog element. The wrappers
  // inside then count as hidden too, and their controls follow.
  dialog->SendElementMessage(WM_SHOWWINDOW, FALSE);
  EXPECT_FALSE(IsWindowVisible(adopted));
  EXPECT_FALSE(IsWindowVisible(edit));
  EXPECT_FALSE(IsWindowVisible(list));
  dialog->SendElementMessage(WM_SHOWWINDOW, TRUE);
  EXPECT_TRUE(IsWindowVisible(adopted));
  EXPECT_TRUE(IsWindowVisible(edit));
  EXPECT_TRUE(IsWindowVisible(list));
}

}  // namespace
}  // namespace edit_box_tests
