// The dialog keys of a modal skinned dialog on the headless screen: the tab order and
// arrow-key groups named by the layout, Space, Enter and Escape, Alt's mnemonics and their
// underlines, the focus frame, and the Caps Lock notice of a password box.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include <platform/headless.h>
#include <skinui/bk_dialog_impl.h>
#include <skinui/bk_font_pool.h>
#include <skinui/bk_real_wnd.h>

namespace {

namespace headless = platform::headless;

constexpr UINT kRunScenario = WM_APP + 1;

// Two edit boxes, a check box and a button in the tab order (the footer's elements come
// first in the document, last in the order), a cancel button in the header, a check box
// whose text lacks its mnemonic's letter, and an element that is no tab stop.
constexpr const char* kLayout =
    "<layer title=\"Keys\" width=\"320\" height=\"200\">"
    "<header height=\"30\" crbg=\"FFFFFF\"><button id=\"9\" cancel=\"1\" "
    "pos=\"280,2,310,24\">x</button></header>"
    "<footer height=\"40\" crbg=\"FFFFFF\">"
    "<check id=\"3\" tabstop=\"3\" tabgroup=\"1\" mnemonic=\"s\" pos=\"10,5,120,30\">Show</check>"
    "<check id=\"4\" mnemonic=\"X\" pos=\"125,5,220,30\">显示</check>"
    "<button id=\"2\" tabstop=\"4\" mnemonic=\"K\" default=\"1\" "
    "pos=\"-90,5,-10,-5\">Check</button>"
    "</footer>"
    "<body crbg=\"FFFFFF\"><dlg pos=\"0,0,-0,-0\">"
    "<wtledit id=\"1005\" tabstop=\"1\" tabgroup=\"1\" ctrlid=\"1005\" pos=\"10,10,200,30\" "
    "password=\"1\"/>"
    "<wtledit id=\"1006\" tabstop=\"2\" ctrlid=\"1006\" pos=\"10,40,200,60\"/>"
    "</dlg></body></layer>";

class KeysDialog : public CBkDialogImpl<KeysDialog> {
 public:
  std::function<void(KeysDialog&)> scenario;
  std::vector<UINT> clicks;
  std::vector<std::pair<WPARAM, LPARAM>> caps_notices;

  BEGIN_MSG_MAP(KeysDialog)
  MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
  MESSAGE_HANDLER(kRunScenario, OnRunScenario)
  MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
  MESSAGE_HANDLER(WM_BKEDIT_CAPSLOCK, OnCapsLock)
  CHAIN_MSG_MAP(CBkDialogImpl<KeysDialog>)
  END_MSG_MAP()

  // Serves the queue as the modal loop does, dialog keys first.
  void Pump() {
    MSG msg{};
    for (int round = 0; round < 3; ++round)
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (PreTranslateMessage(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
  }
  void Press(UINT key, char16_t character = headless::kUsualCharacter) {
    headless::KeyPress(key, character);
    Pump();
  }
  void Chord(UINT modifier, UINT key) {
    headless::KeyDown(modifier, 0);
    headless::KeyPress(key, 0);
    headless::KeyUp(modifier);
    Pump();
  }
  CBkWindow* Element(int id) { return View().FindElement(id); }
  int FocusedId() {
    CBkWindow* focused = View().GetFocusedElement();
    return focused ? focused->GetId() : 0;
  }
  HWND EditOf(int id) { return *dynamic_cast<CBkWtlEditWapper*>(Element(id))->GetControlHwnd(); }
  std::u16string TextOf(int id) {
    WCHAR text[64] = {};
    ::GetWindowTextW(EditOf(id), text, 64);
    return text;
  }
  // The presented pixels inside an element's rectangle.
  std::vector<std::uint32_t> PixelsOf(int id) {
    Pump();
    headless::Picture picture;
    EXPECT_TRUE(headless::ReadPixels(m_hWnd, &picture));
    RECT r = Element(id)->GetRect();
    std::vector<std::uint32_t> pixels;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) pixels.push_back(picture.At(x, y));
    return pixels;
  }
  // The rightmost column of an element holding a dark pixel (its text's end), or -1.
  int InkEnd(int id) {
    Pump();
    headless::Picture picture;
    EXPECT_TRUE(headless::ReadPixels(m_hWnd, &picture));
    RECT r = Element(id)->GetRect();
    int end = -1;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if ((picture.At(x, y) & 0xFF) < 0x80) end = std::max(end, x);
    return end;
  }

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    PostMessage(kRunScenario);
    return TRUE;
  }
  LRESULT OnRunScenario(UINT, WPARAM, LPARAM, BOOL&) {
    Pump();
    if (scenario) scenario(*this);
    EndDialog(1);
    return 0;
  }
  LRESULT OnNotify(UINT, WPARAM wparam, LPARAM lparam, BOOL& handled) {
    const auto* click = reinterpret_cast<const BkClickNotify*>(lparam);
    if (wparam == BKVIEW_CTRL_ID && click->hdr.code == NOTIFY_CLICK) clicks.push_back(click->id);
    handled = FALSE;
    return 0;
  }
  LRESULT OnCapsLock(UINT, WPARAM wparam, LPARAM lparam, BOOL&) {
    caps_notices.emplace_back(wparam, lparam);
    return 0;
  }
};

class DialogKeyboard : public ::testing::Test {
 protected:
  void SetUp() override { BkFontPool::ResetDefaultFont(); }

  // Runs the dialog with `steps` once its loop is going.
  void Run(const std::function<void(KeysDialog&)>& steps) {
    KeysDialog dialog;
    ASSERT_TRUE(dialog.View().LoadLayoutXml(kLayout));
    dialog.scenario = steps;
    EXPECT_EQ(dialog.DoModal(), 1);
  }

  BkWinManager manager_;
};

TEST_F(DialogKeyboard, TabAndShiftTabCycleThroughTheTabStopsInTheirOrder) {
  Run([](KeysDialog& d) {
    d.View().FocusElement(d.Element(1005));
    std::vector<int> visited;
    for (int i = 0; i < 4; ++i) {
      d.Press(VK_TAB);
      visited.push_back(d.FocusedId());
    }
    EXPECT_EQ(visited, (std::vector<int>{1006, 3, 2, 1005}));
    headless::KeyDown(VK_SHIFT, 0);
    d.Press(VK_TAB);
    EXPECT_EQ(d.FocusedId(), 2);
    d.Press(VK_TAB);
    EXPECT_EQ(d.FocusedId(), 3);
    headless::KeyUp(VK_SHIFT);
    // Tab types nothing into the boxes it passes and presses nothing.
    EXPECT_EQ(d.TextOf(1005), u"");
    EXPECT_EQ(d.TextOf(1006), u"");
    EXPECT_TRUE(d.clicks.empty());
    // A disabled or hidden element is passed over.
    d.Element(2)->ChangeState(ELEM_DISABLED, 0);
    d.Press(VK_TAB);
    EXPECT_EQ(d.FocusedId(), 1005);
    d.Element(2)->ChangeState(0, ELEM_DISABLED);
    d.Element(3)->ChangeState(ELEM_HIDDEN, 0);
    d.Press(VK_TAB);
    d.Press(VK_TAB);
    EXPECT_EQ(d.FocusedId(), 2);
  });
}

TEST_F(DialogKeyboard, ArrowKeysMoveWithinTheFocusedElementsGroup) {
  Run([](KeysDialog& d) {
    d.View().FocusElement(d.Element(3));
    d.Press(VK_RIGHT);
    EXPECT_EQ(d.FocusedId(), 2);
    d.Press(VK_DOWN);
    EXPECT_EQ(d.FocusedId(), 3) << "the group is the check box and the button";
    d.Press(VK_LEFT);
    EXPECT_EQ(d.FocusedId(), 2);
    // An edit box keeps its arrows.
    d.View().FocusElement(d.Element(1006));
    d.Press(VK_UP);
    EXPECT_EQ(d.FocusedId(), 1006);
  });
}

TEST_F(DialogKeyboard, SpacePressesTheFocusedCheckBoxOrButtonWhenItComesUp) {
  Run([](KeysDialog& d) {
    d.View().FocusElement(d.Element(3));
    headless::KeyDown(VK_SPACE);
    d.Pump();
    EXPECT_NE(d.Element(3)->GetState() & ELEM_PUSHED, 0u);
    EXPECT_TRUE(d.clicks.empty());
    headless::KeyUp(VK_SPACE);
    d.Pump();
    EXPECT_EQ(d.Element(3)->GetState() & (ELEM_PUSHED | ELEM_CHECKED), ELEM_CHECKED);
    EXPECT_EQ(d.clicks, (std::vector<UINT>{3}));
    d.Press(VK_SPACE);
    EXPECT_EQ(d.Element(3)->GetState() & ELEM_CHECKED, 0u);
    d.View().FocusElement(d.Element(2));
    d.Press(VK_SPACE);
    EXPECT_EQ(d.clicks, (std::vector<UINT>{3, 3, 2}));
    // A disabled button takes no press; in an edit box Space is a character.
    d.Element(2)->ChangeState(ELEM_DISABLED, 0);
    d.Press(VK_SPACE);
    d.View().FocusElement(d.Element(1006));
    d.Press(VK_SPACE);
    EXPECT_EQ(d.TextOf(1006), u" ");
    EXPECT_EQ(d.clicks, (std::vector<UINT>{3, 3, 2}));
  });
}

TEST_F(DialogKeyboard, EnterPressesTheDefaultElementAndEscapeTheCancelOne) {
  Run([](KeysDialog& d) {
    struct Case {
      int focus;
      UINT key;
      std::vector<UINT> clicks;
    };
    const Case cases[] = {
        {3, VK_RETURN, {2}},        // on a check box: the default button
        {2, VK_RETURN, {2}},        // on the button itself
        {1006, VK_RETURN, {1006}},  // an edit box tells of Enter itself
        {1005, VK_ESCAPE, {9}},    {3, VK_ESCAPE, {9}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.focus << " " << c.key);
      d.clicks.clear();
      d.View().FocusElement(d.Element(c.focus));
      d.Press(c.key);
      EXPECT_EQ(d.clicks, c.clicks);
    }
    d.clicks.clear();
    d.Element(2)->ChangeState(ELEM_DISABLED, 0);
    d.View().FocusElement(d.Element(3));
    d.Press(VK_RETURN);
    EXPECT_TRUE(d.clicks.empty()) << "a disabled default button is not pressed";
  });
}

TEST_F(DialogKeyboard, AltWithAMnemonicFocusesAndPressesTheElement) {
  Run([](KeysDialog& d) {
    d.View().FocusElement(d.Element(1005));
    d.Chord(VK_MENU, 'S');
    EXPECT_EQ(d.FocusedId(), 3);
    EXPECT_NE(d.Element(3)->GetState() & ELEM_CHECKED, 0u);
    d.Chord(VK_MENU, 'K');
    EXPECT_EQ(d.FocusedId(), 2);
    // An element outside the tab order is pressed where the focus is.
    d.Chord(VK_MENU, 'X');
    EXPECT_EQ(d.FocusedId(), 2);
    d.Chord(VK_MENU, 'Q');  // no such mnemonic
    EXPECT_EQ(d.clicks, (std::vector<UINT>{3, 2, 4}));
    EXPECT_EQ(d.TextOf(1005), u"");
  });
}

TEST_F(DialogKeyboard, HoldingAltUnderlinesTheMnemonicsUntilItComesUp) {
  Run([](KeysDialog& d) {
    d.View().FocusElement(d.Element(1005));
    const std::vector<std::uint32_t> plain = d.PixelsOf(3);
    const int plain_end = d.InkEnd(4);
    headless::KeyDown(VK_MENU, 0);
    d.Pump();
    EXPECT_NE(d.PixelsOf(3), plain);
    // A text without the letter carries it after itself.
    EXPECT_GT(d.InkEnd(4), plain_end + 10);
    headless::KeyUp(VK_MENU);
    d.Pump();
    EXPECT_EQ(d.PixelsOf(3), plain);
    EXPECT_EQ(d.InkEnd(4), plain_end);
  });
}

TEST_F(DialogKeyboard, TheFocusFrameShowsOnceTheKeyboardMovedTheFocus) {
  Run([](KeysDialog& d) {
    d.View().FocusElement(d.Element(1005));
    const std::vector<std::uint32_t> unfocused = d.PixelsOf(3);
    // Given the focus by the program before any key, the frame stays hidden, as on Win32.
    d.View().FocusElement(d.Element(3));
    EXPECT_EQ(d.PixelsOf(3), unfocused);
    d.Press(VK_TAB);
    d.Press(VK_TAB);
    d.Press(VK_TAB);
    d.Press(VK_TAB);
    ASSERT_EQ(d.FocusedId(), 3);
    const std::vector<std::uint32_t> framed = d.PixelsOf(3);
    EXPECT_NE(framed, unfocused);
    const RECT frame = d.Element(3)->GetFocusRect();
    headless::Picture picture;
    ASSERT_TRUE(headless::ReadPixels(d.m_hWnd, &picture));
    EXPECT_NE(picture.At(frame.left, frame.top), picture.At(frame.left + 1, frame.top)) << "dotted";
    d.Press(VK_TAB);
    EXPECT_EQ(d.PixelsOf(3), unfocused) << "the frame goes with the focus";
  });
}

TEST_F(DialogKeyboard, CapsLockNoticeFollowsTheFocusedPasswordBox) {
  Run([](KeysDialog& d) {
    using Notice = std::pair<WPARAM, LPARAM>;
    d.View().FocusElement(d.Element(1005));
    const bool was_on = (GetKeyState(VK_CAPITAL) & 1) != 0;
    if (was_on) d.Press(VK_CAPITAL, 0);
    d.caps_notices.clear();
    d.Press(VK_CAPITAL, 0);
    EXPECT_EQ(d.caps_notices, (std::vector<Notice>{{TRUE, 1005}}));
    d.Press(VK_TAB);  // to the box that is no password box
    d.Press('A');
    headless::KeyDown(VK_SHIFT, 0);
    d.Press(VK_TAB);
    headless::KeyUp(VK_SHIFT);
    d.Pump();
    d.Press(VK_CAPITAL, 0);
    EXPECT_EQ(d.caps_notices,
              (std::vector<Notice>{{TRUE, 1005}, {FALSE, 1005}, {TRUE, 1005}, {FALSE, 1005}}));
    // Caps Lock in the other box says nothing.
    d.View().FocusElement(d.Element(1006));
    d.Press(VK_CAPITAL, 0);
    d.Press(VK_CAPITAL, 0);
    EXPECT_EQ(d.caps_notices.size(), 4u);
  });
}

}  // namespace
