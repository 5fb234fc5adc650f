// The modal skinned dialog on the headless screen: creation from the layout, the modal run
// and its end, keyboard commands, nested dialogs and the frameless geometry.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <platform/headless.h>
#include <skinui/bk_dialog_impl.h>
#include <skinui/bk_font_pool.h>

namespace {

namespace headless = platform::headless;

// Private message that carries the scenario into the modal loop.
constexpr UINT kRunScenario = WM_APP + 1;

// The button ids 1 and 2 equal IDOK and IDCANCEL, so mouse clicks and keyboard commands report the
// same ids. Body positions start below the header: button 1 at y = 10 appears at client y = 40.
constexpr const char* kLayout =
    "<layer title=\"Modal\" width=\"320\" height=\"200\">"
    "<header height=\"30\"/><body><button id=\"1\" pos=\"10,10,60,30\">OK</button>"
    "<button id=\"2\" pos=\"70,10,120,30\">Cancel</button></body></layer>";

// An owner dialog that runs a test's steps once its modal loop is going and records the
// clicks that reach it.
class TestDialog : public CBkDialogImpl<TestDialog>, public CWHRoundRectFrameHelper<TestDialog> {
 public:
  // With layout id 0 a test loads the layout text into the view itself before DoModal; without
  // that, the run fails and returns 0.
  explicit TestDialog(UINT layout_id = 0) : CBkDialogImpl<TestDialog>(layout_id) {}

  std::function<void(TestDialog&)> scenario;
  std::function<void(TestDialog&, UINT)> on_click;
  std::vector<UINT> clicks;
  std::vector<std::string> click_tags;
  int mouse_enters = 0;
  int mouse_leaves = 0;
  int initialisations = 0;

  // The test's handlers run before the base class. A handler that sets handled to FALSE lets the
  // message go on to the chained map.
  BEGIN_MSG_MAP(TestDialog)
  MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
  MESSAGE_HANDLER(kRunScenario, OnRunScenario)
  MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
  CHAIN_MSG_MAP(CBkDialogImpl<TestDialog>)
  END_MSG_MAP()

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    ++initialisations;
    // Posted and not called directly, so the scenario runs when the modal loop dispatches it,
    // after initialisation has returned.
    PostMessage(kRunScenario);
    return TRUE;
  }
  LRESULT OnRunScenario(UINT, WPARAM, LPARAM, BOOL&) {
    if (scenario) scenario(*this);
    return 0;
  }
  // Only the common header is read until the code is known to be a click; the id and tag exist
  // just for that kind of notification. Mouse enter and leave are counted but still passed on to
  // the base class.
  LRESULT OnNotify(UINT, WPARAM wparam, LPARAM lparam, BOOL& handled) {
    const auto* click = reinterpret_cast<const BkClickNotify*>(lparam);
    if (wparam == BKVIEW_CTRL_ID && click->hdr.code == NOTIFY_MOUSEENTER) ++mouse_enters;
    if (wparam == BKVIEW_CTRL_ID && click->hdr.code == NOTIFY_MOUSELEAVE) ++mouse_leaves;
    if (wparam != BKVIEW_CTRL_ID || click->hdr.code != NOTIFY_CLICK) {
      handled = FALSE;
      return 0;
    }
    clicks.push_back(click->id);
    // A null tag is recorded as "(null)" so that a test can tell it from an empty one.
    click_tags.emplace_back(click->tag ? click->tag : "(null)");
    if (on_click) on_click(*this, click->id);
    return 0;
  }
};

class ModalDialog : public ::testing::Test {
 protected:
  void SetUp() override { BkFontPool::ResetDefaultFont(); }

  // Declared in the fixture so that it exists before a test's dialog is made and outlives it.
  BkWinManager manager_;
};

// Presses a key in the focused window and lets the loop see it.
void PressKeyIn(HWND window, UINT key) {
  SetFocus(window);
  headless::KeyPress(key);
}

// The rectangles are captured by reference and checked after the run, because the window exists
// only while the scenario runs. Client and window size are both 320 × 200, which shows that the
// window has no frame.
TEST_F(ModalDialog, ClientAreaTakesTheLayoutSizeAndTheViewFillsIt) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.View().LoadLayoutXml(kLayout));
  RECT client{}, frame{}, view{};
  dialog.scenario = [&](TestDialog& self) {
    self.GetClientRect(&client);
    self.GetWindowRect(&frame);
    self.View().GetClientRect(&view);
    EXPECT_EQ(manager_.GetModalWindow(), self.m_hWnd);
    EXPECT_TRUE(self.IsWindowVisible());
    EXPECT_EQ(self.View().GetDlgCtrlID(), BKVIEW_CTRL_ID);
    EXPECT_EQ(self.GetWindowTextString(), u"Modal");
    self.EndDialog(42);
  };
  // DoModal returns the value given to EndDialog; after it the manager has no modal window and the
  // dialog's handle is null again.
  EXPECT_EQ(dialog.DoModal(), 42);
  EXPECT_EQ(dialog.initialisations, 1);
  EXPECT_EQ(client.right - client.left, 320);
  EXPECT_EQ(client.bottom - client.top, 200);
  EXPECT_EQ(frame.right - frame.left, 320);
  EXPECT_EQ(frame.bottom - frame.top, 200);
  EXPECT_EQ(view.right, 320);
  EXPECT_EQ(view.bottom, 200);
  EXPECT_EQ(manager_.GetModalWindow(), nullptr);
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(ModalDialog, EscapeAndEnterBecomeClicksButNotWithControlHeld) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.View().LoadLayoutXml(kLayout));
  dialog.scenario = [](TestDialog& self) {
    // Control is held only for the first Escape, which must leave no click. The two keys after it
    // give IDOK and then IDCANCEL, so exactly two clicks are recorded.
    headless::KeyDown(VK_CONTROL, 0);
    PressKeyIn(self.m_hWnd, VK_ESCAPE);
    headless::KeyUp(VK_CONTROL);
    PressKeyIn(self.m_hWnd, VK_RETURN);
    PressKeyIn(self.m_hWnd, VK_ESCAPE);
  };
  // Only the cancel click ends the run; ending on IDOK would lose the Escape that is still to
  // come.
  dialog.on_click = [](TestDialog& self, UINT id) {
    if (id == IDCANCEL) self.EndDialog(5);
  };
  EXPECT_EQ(dialog.DoModal(), 5);
  EXPECT_EQ(dialog.clicks, (std::vector<UINT>{IDOK, IDCANCEL}));
  // Clicks made by the keyboard carry an empty tag, not a null one.
  EXPECT_EQ(dialog.click_tags, (std::vector<std::string>{"", ""}));
}

TEST_F(ModalDialog, CloseRequestArrivesAsTheCancelClick) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.View().LoadLayoutXml(kLayout));
  dialog.scenario = [](TestDialog& self) { headless::RequestClose(self.m_hWnd); };
  dialog.on_click = [](TestDialog& self, UINT id) { self.EndDialog(static_cast<int>(id) + 10); };
  // The close request arrives with IDCANCEL, which is 2, so the run returns 2 + 10 = 12.
  EXPECT_EQ(dialog.DoModal(), 12);
}

// The timer procedure ends the run while no message of the dialog is being handled: only
// the posted wake-up lets the waiting loop see the flag.
TestDialog* g_dialog_to_end = nullptr;

// A timer without a window repeats until it is killed, so it is stopped first. Clearing the
// pointer afterwards keeps a late tick from ending a dialog that is gone.
void CALLBACK EndFromTimer(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (g_dialog_to_end) g_dialog_to_end->EndDialog(9);
  g_dialog_to_end = nullptr;
}

TEST_F(ModalDialog, EndDialogOutsideAMessageWakesTheLoop) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.View().LoadLayoutXml(kLayout));
  g_dialog_to_end = &dialog;
  // With a null window the system picks the timer's id, which the procedure receives and uses to
  // kill it.
  dialog.scenario = [](TestDialog&) { SetTimer(nullptr, 0, 1, EndFromTimer); };
  EXPECT_EQ(dialog.DoModal(), 9);
}

// The inner DoModal runs its own loop inside a message handler of the outer dialog. While it runs,
// the outer window is its owner and is disabled; once it returns, the outer one is enabled, active
// and the manager's modal window again.
TEST_F(ModalDialog, NestedDialogIsOwnedByTheFirstAndHandsActivationBack) {
  TestDialog outer;
  ASSERT_TRUE(outer.View().LoadLayoutXml(kLayout));
  bool inner_ran = false;
  outer.scenario = [&](TestDialog& self) {
    TestDialog inner;
    ASSERT_TRUE(inner.View().LoadLayoutXml(kLayout));
    inner.scenario = [&](TestDialog& nested) {
      inner_ran = true;
      EXPECT_EQ(nested.GetWindow(GW_OWNER), self.m_hWnd);
      EXPECT_FALSE(self.IsWindowEnabled());
      EXPECT_EQ(manager_.GetModalWindow(), nested.m_hWnd);
      nested.EndDialog(3);
    };
    EXPECT_EQ(inner.DoModal(), 3);
    EXPECT_TRUE(self.IsWindowEnabled());
    EXPECT_EQ(GetActiveWindow(), self.m_hWnd);
    EXPECT_EQ(manager_.GetModalWindow(), self.m_hWnd);
    self.EndDialog(4);
  };
  EXPECT_EQ(outer.DoModal(), 4);
  EXPECT_TRUE(inner_ran);
}

TEST_F(ModalDialog, QuitDuringTheRunEndsItAndStaysQueued) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.View().LoadLayoutXml(kLayout));
  dialog.scenario = [](TestDialog&) { PostQuitMessage(17); };
  // The run ends with 0 because nobody called EndDialog. WM_QUIT has to be back in the queue with
  // its exit code so that an enclosing loop can end too; taking it out below also keeps it from
  // reaching the next test.
  EXPECT_EQ(dialog.DoModal(), 0);
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 17u);
}

TEST_F(ModalDialog, FailedCreationReturnsZeroAndReenablesTheOwner) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"skinui_test_modal_owner";
  RegisterClassExW(&wc);
  HWND owner = CreateWindowExW(0, wc.lpszClassName, u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                               nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(owner, nullptr);
  // Registering the window as the modal one makes it the owner that DoModal disables, so the check
  // below can see it enabled again.
  manager_.SetModalWindow(owner);
  // Both ways of failing are tried: id 0 with no layout loaded, and an id for which there is no
  // resource. Neither gets as far as WM_INITDIALOG.
  for (UINT layout_id : {0u, 65000u}) {
    SCOPED_TRACE(layout_id);
    TestDialog dialog(layout_id);
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(dialog.initialisations, 0);
  }
  // The manager lets go of the owner before it is destroyed, so it never holds a dead handle.
  manager_.SetModalWindow(nullptr);
  DestroyWindow(owner);
}

TEST_F(ModalDialog, WindowDestroyedDuringInitialisationEndsTheRunAtOnce) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.View().LoadLayoutXml(kLayout));
  // Destroying from the posted step: the loop notices the window is gone.
  dialog.scenario = [](TestDialog& self) { ::DestroyWindow(self.m_hWnd); };
  // The window goes away without EndDialog, so the result stays 0.
  EXPECT_EQ(dialog.DoModal(), 0);
}

TEST(ModalDialogGeometry, MaximisedWindowCoversTheWorkAreaWithOnePixelToSpare) {
  MONITORINFO monitor{};
  monitor.rcMonitor = {0, 0, 1280, 800};
  monitor.rcWork = {0, 0, 1280, 760};
  MINMAXINFO info{};
  // The window reaches one pixel past the work area on each side: position 0 - 1 = -1 and size
  // 1280 + 2 = 1282 by 760 + 2 = 762.
  BkApplyMaximisedGeometry(monitor, &info);
  EXPECT_EQ(info.ptMaxPosition.x, -1);
  EXPECT_EQ(info.ptMaxPosition.y, -1);
  EXPECT_EQ(info.ptMaxSize.x, 1282);
  EXPECT_EQ(info.ptMaxSize.y, 762);
  EXPECT_EQ(info.ptMaxTrackSize.x, 1282);
  EXPECT_EQ(info.ptMaxTrackSize.y, 762);

  monitor.rcMonitor = {1280, 0, 2560, 1024};
  monitor.rcWork = {1330, 20, 2560, 1024};
  BkApplyMaximisedGeometry(monitor, &info);
  // The position counts from the monitor's own corner, not from the screen's origin: 1330 - 1280 -
  // 1 = 49, and 20 - 0 - 1 = 19. The width is 2560 - 1330 + 2 = 1232.
  EXPECT_EQ(info.ptMaxPosition.x, 49);
  EXPECT_EQ(info.ptMaxPosition.y, 19);
  EXPECT_EQ(info.ptMaxSize.x, 1232);
}

TEST(ModalDialogGeometry, ClassHasADropShadowFromVersionFivePointOne) {
  struct Case {
    DWORD version;
    bool shadow;
  };
  // The major version is in the low byte and the minor in the next, so 0x0105 is 5.1 and 0x0A04 is
  // 4.10. Comparing the raw numbers would go wrong both ways: 0x0006 (6.0) is smaller than 0x0105
  // yet has the shadow, while 0x0A04 is larger and has none.
  const Case cases[] = {{0x0005, false}, {0x0105, true},  {0x0006, true},
                        {0x0206, true},  {0x0004, false}, {0x0A04, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const UINT style = BkDialogClassStyle(c.version);
    EXPECT_EQ((style & CS_DROPSHADOW) != 0, c.shadow);
    EXPECT_EQ(style & (CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS),
              static_cast<UINT>(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS));
  }
}

// Each corner loses three pixels: the corner itself and its neighbour along each edge. For the 10
// × 8 rectangle the last column is 9 and the last row 7, so 10,4 is outside because the right edge
// is exclusive.
TEST(ModalDialogGeometry, RoundRectRegionCutsAThreePixelStaircaseFromEachCorner) {
  HRGN region = BkCreateRoundRectFrameRegion({0, 0, 10, 8});
  struct Case {
    int x, y;
    bool inside;
  };
  const Case cases[] = {{0, 0, false}, {1, 0, false}, {0, 1, false}, {1, 1, true},  {2, 0, true},
                        {0, 2, true},  {9, 0, false}, {8, 0, false}, {9, 1, false}, {8, 1, true},
                        {7, 0, true},  {0, 7, false}, {0, 6, false}, {1, 7, false}, {1, 6, true},
                        {9, 7, false}, {8, 7, false}, {9, 6, false}, {8, 6, true},  {5, 4, true},
                        {10, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(PtInRegion(region, c.x, c.y) != FALSE, c.inside);
  }
  // The caller owns the region here, since it was never handed to a window.
  DeleteObject(region);
}

TEST_F(ModalDialog, FrameHelperSetsTheRegionOnlyForANewSize) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.View().LoadLayoutXml(kLayout));
  dialog.scenario = [](TestDialog& self) {
    // GetWindowRgn copies into a region that must already exist, hence the empty one. It returns
    // ERROR as long as the window has no region.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(self.m_hWnd, probe), ERROR);
    // A minimised size must not set a region, even though the width and height passed are those of
    // the full window.
    self.OnSize(SIZE_MINIMIZED, 320, 200);
    EXPECT_EQ(GetWindowRgn(self.m_hWnd, probe), ERROR);
    self.OnSize(SIZE_RESTORED, 320, 200);
    ASSERT_NE(GetWindowRgn(self.m_hWnd, probe), ERROR);
    EXPECT_FALSE(PtInRegion(probe, 0, 0));
    EXPECT_TRUE(PtInRegion(probe, 1, 1));
    // The same size again leaves the window's region as it is.
    SetWindowRgn(self.m_hWnd, CreateRectRgn(0, 0, 320, 200), FALSE);
    self.OnSize(SIZE_RESTORED, 320, 200);
    ASSERT_NE(GetWindowRgn(self.m_hWnd, probe), ERROR);
    // The plain rectangle put in just before contains the corner 0,0, which the rounded region
    // cuts off. Finding the corner inside proves that the second call with the same size replaced
    // nothing.
    EXPECT_TRUE(PtInRegion(probe, 0, 0));
    DeleteObject(probe);
    self.EndDialog(1);
  };
  EXPECT_EQ(dialog.DoModal(), 1);
}

TEST_F(ModalDialog, FramelessClientAndMaximisedGeometryThroughTheWindow) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.View().LoadLayoutXml(kLayout));
  // The three WM_NCCALCSIZE calls check that the client area fills the proposed window. Position
  // 10,20 with size 30 × 40 gives right 10 + 30 = 40 and bottom 20 + 40 = 60.
  dialog.scenario = [](TestDialog& self) {
    WINDOWPOS position{};
    position.x = 10;
    position.y = 20;
    position.cx = 30;
    position.cy = 40;
    NCCALCSIZE_PARAMS params{};
    params.lppos = &position;
    params.rgrc[0] = {1, 2, 3, 4};
    EXPECT_EQ(self.SendMessage(WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params)), 0);
    EXPECT_EQ(params.rgrc[0].left, 10);
    EXPECT_EQ(params.rgrc[0].bottom, 60);
    EXPECT_EQ(params.rgrc[1].right, 40);
    // Without a new size the rectangle stays as it came in, so its right edge is still 3.
    position.flags = SWP_NOSIZE;
    params.rgrc[0] = {1, 2, 3, 4};
    self.SendMessage(WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    EXPECT_EQ(params.rgrc[0].right, 3);
    // Without a move the x and y of the position do not count: the window's current corner is used
    // with the new height, so the bottom is frame.top + 40.
    position.flags = SWP_NOMOVE;
    RECT frame{};
    self.GetWindowRect(&frame);
    self.SendMessage(WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    EXPECT_EQ(params.rgrc[0].left, frame.left);
    EXPECT_EQ(params.rgrc[0].bottom, frame.top + 40);

    MINMAXINFO info{};
    EXPECT_EQ(self.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(info.ptMaxSize.x, work.right - work.left + 2);
    EXPECT_EQ(info.ptMaxSize.y, work.bottom - work.top + 2);
    // A result of 1 tells the system that the background needs no erasing.
    EXPECT_EQ(self.SendMessage(WM_ERASEBKGND, 0, 0), 1);
    // A result of 1 lets the change of activation go ahead.
    EXPECT_EQ(self.SendMessage(WM_NCACTIVATE, 0, 0), 1);
    self.EndDialog(1);
  };
  EXPECT_EQ(dialog.DoModal(), 1);
}

// Dispatches what is queued, inside a running modal loop.
void PumpQueued() {
  // Returns as soon as the queue is empty and does not wait. It also removes a WM_QUIT without
  // acting on it, so use it only where none is pending.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The screen point of (x, y) in the dialog's client area.
POINT OnScreen(HWND dialog, int x, int y) {
  POINT point{x, y};
  ClientToScreen(dialog, &point);
  return point;
}

// The same dialog object runs twice, and its counters carry over: one enter from the first run
// makes two in the second.
TEST_F(ModalDialog, ASecondRunStartsWithoutTheFirstRunsHoverPushOrCapture) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.View().LoadLayoutXml(kLayout));
  // Button 1 lies at (10, 40)-(60, 60) of the client area, below the 30 pixel header.
  dialog.scenario = [](TestDialog& self) {
    const POINT button = OnScreen(self.m_hWnd, 30, 50);
    headless::AdvanceInputClock(1000);
    headless::MouseMove(button.x, button.y);
    headless::MouseDown(button.x, button.y);
    PumpQueued();
    // The run ends with the button hovered, pushed and the mouse captured.
    ASSERT_NE(self.View().FindElement(1)->GetState() & (ELEM_HOVER | ELEM_PUSHED), 0u);
    // No release is sent before this, so the run ends in the middle of a press.
    self.EndDialog(1);
  };
  ASSERT_EQ(dialog.DoModal(), 1);
  // Lets the simulated mouse button go after the window is gone, so the press in the second run is
  // a new one.
  headless::MouseUp(0, 0);
  PumpQueued();
  const int enters_of_first_run = dialog.mouse_enters;
  ASSERT_EQ(enters_of_first_run, 1);
  // Clicks are cleared between the runs so that the list in the second shows only its own press.
  dialog.clicks.clear();

  dialog.scenario = [](TestDialog& self) {
    CBkWindow* button = self.View().FindElement(1);
    EXPECT_EQ(button->GetState() & (ELEM_HOVER | ELEM_PUSHED), 0u) << "no stale look";
    const POINT on = OnScreen(self.m_hWnd, 30, 50);
    headless::AdvanceInputClock(1000);
    headless::MouseMove(on.x, on.y);
    PumpQueued();
    EXPECT_EQ(self.mouse_enters, 2) << "the mouse entering the new window is reported";
    EXPECT_NE(button->GetState() & ELEM_HOVER, 0u);
    headless::MouseDown(on.x, on.y);
    headless::MouseUp(on.x, on.y);
    PumpQueued();
    EXPECT_EQ(self.clicks, (std::vector<UINT>{1})) << "a press is taken: no stale capture";
    // A point above and to the left of the client area, outside the window.
    const POINT away = OnScreen(self.m_hWnd, -50, -50);
    headless::MouseMove(away.x, away.y);
    PumpQueued();
    // One leave in total, so the end of the first run reported none.
    EXPECT_EQ(self.mouse_leaves, 1) << "and its leaving";
    EXPECT_EQ(button->GetState() & ELEM_HOVER, 0u);
    self.EndDialog(2);
  };
  dialog.on_click = nullptr;
  EXPECT_EQ(dialog.DoModal(), 2);
}

}  // namespace
