// Tearing an element tree down while its elements still talk to the owner: a focused edit
// box that is not the first child loses the focus while the layout is replaced, its control
// tells the owner of the change, and whatever the owner asks of the tree meanwhile meets no
// half-torn list of children.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <win32/atl_message_map.h>
#include <win32/atl_window_impl.h>

#include <skinui/bk_dialog_view.h>
#include <skinui/bk_font_pool.h>
#include <skinui/bk_real_wnd.h>

#include "test_canvas.h"
#include "view_owner.h"

namespace {

// Runs `on_change` for every EN_CHANGE that reaches it (the view passes its controls'
// commands on to its owner).
class ChangeWatchingOwner : public ATL::CWindowImpl<ChangeWatchingOwner> {
 public:
  BEGIN_MSG_MAP(ChangeWatchingOwner)
  MESSAGE_HANDLER(WM_COMMAND, OnCommand)
  END_MSG_MAP()

  std::function<void(HWND control)> on_change;

 private:
  LRESULT OnCommand(UINT, WPARAM wparam, LPARAM lparam, BOOL&) {
    if (HIWORD(wparam) == EN_CHANGE && on_change) on_change(reinterpret_cast<HWND>(lparam));
    return 0;
  }
};

// Box 1005 is the second child of the body, box 1007 sits on a tab page.
constexpr const char* kLayout =
    "<layer><body crbg=\"FFFFFF\">"
    "<text id=\"1\" pos=\"0,0,100,20\">first</text>"
    "<wtledit id=\"1005\" ctrlid=\"1005\" pos=\"10,30,200,50\"/>"
    "<tabctrl id=\"6\" pos=\"0,60,200,120\" tabheight=\"10\" tabwidth=\"40\">"
    "<tab title=\"a\"><wtledit id=\"1007\" ctrlid=\"1007\" pos=\"0,0,100,20\"/></tab></tabctrl>"
    "<dlg id=\"7\" pos=\"0,130,-0,-0\"><text id=\"8\" pos=\"0,0,50,20\">x</text></dlg>"
    "</body></layer>";

constexpr const char* kNextLayout =
    R"(<layer><body><wtledit id="1005" ctrlid="1005" pos="0,0,100,20"/></body></layer>)";

// What the owner does with the view while a dying box notifies it.
struct TeardownAction {
  const char* name;
  std::function<void(CBkDialogView& view)> act;
};

class TreeTeardown : public ::testing::Test {
 protected:
  void SetUp() override {
    BkFontPool::ResetDefaultFont();
    ASSERT_NE(owner_.Create(nullptr, RECT{0, 0, 320, 200}, u"owner", WS_POPUP | WS_VISIBLE),
              nullptr);
  }
  void TearDown() override {
    owner_.on_change = nullptr;
    if (owner_.m_hWnd != nullptr) owner_.DestroyWindow();
    PumpMessages();
  }

  // Opens kLayout in a view of the owner and focuses the box `id`.
  HWND OpenWithFocusedBox(int id) {
    EXPECT_TRUE(view_.LoadLayoutXml(kLayout));
    EXPECT_NE(view_.Create(owner_), nullptr);
    view_.MoveWindow(0, 0, 320, 200, TRUE);
    view_.Body().ShowHostedChildren(TRUE);
    auto* box = dynamic_cast<CBkWtlEditWapper*>(view_.FindElement(id));
    EXPECT_NE(box, nullptr);
    HWND control = box != nullptr ? *box->GetControlHwnd() : nullptr;
    SetFocus(control);
    PumpMessages();
    EXPECT_EQ(GetFocus(), control);
    return control;
  }

  ChangeWatchingOwner owner_;
  CBkDialogView view_;
};

TEST_F(TreeTeardown, OwnerCallsDuringTheTeardownOfAFocusedBoxMeetNoDyingChildren) {
  const TeardownAction actions[] = {
      {"find by id",
       [](CBkDialogView& view) {
         for (int id : {1, 1005, 6, 1007, 7, 8}) {
           EXPECT_EQ(view.FindElement(id), nullptr) << "element " << id << " is being torn down";
         }
       }},
      {"hit test",
       [](CBkDialogView& view) {
         for (POINT point : {POINT{20, 40}, POINT{5, 5}, POINT{20, 90}, POINT{5, 140}}) {
           EXPECT_EQ(view.Body().HitTest(point), view.Body().GetHandle());
         }
       }},
      {"painting",
       [](CBkDialogView& view) {
         TestCanvas canvas(320, 200);
         EXPECT_TRUE(view.Body().PaintInRegion(canvas.dc(), nullptr));
       }},
      {"mouse forwarding",
       [](CBkDialogView& view) {
         for (POINT point : {POINT{20, 40}, POINT{5, 5}, POINT{20, 90}}) {
           view.Body().SendElementMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
         }
       }},
  };
  // The focused box in the body itself, and on a tab page.
  for (int focused : {1005, 1007})
    for (const TeardownAction& action : actions) {
      SCOPED_TRACE(std::string(action.name) + ", box " + std::to_string(focused));
      HWND control = OpenWithFocusedBox(focused);
      int calls_while_dying = 0;
      owner_.on_change = [&](HWND from) {
        if (from != control) return;
        ++calls_while_dying;
        action.act(view_);
      };
      ASSERT_TRUE(view_.LoadLayoutXml(kNextLayout));
      owner_.on_change = nullptr;
      EXPECT_GT(calls_while_dying, 0) << "the dying box did not notify: the case shows nothing";
      EXPECT_NE(view_.FindElement(1005), nullptr) << "the new layout is in place";
      EXPECT_EQ(view_.FindElement(1), nullptr);
      view_.DestroyWindow();
      PumpMessages();
    }
}

}  // namespace
