// The EDIT control's context menu: opened by a right click, items enabled as on Windows,
// chosen by a click or by the keyboard.
#include <optional>

#include "controls_test_support.h"
#include "tests/support/temporary_folder.h"

namespace controls_tests {
namespace {

namespace headless = platform::headless;

using EditContextMenu = ControlsTest;

// Watches the menu the edit box opens: its items' states, and what to do once it is idle.
struct MenuWatch {
  HMENU menu = nullptr;
  std::vector<std::pair<std::u16string, bool>> items;  // text, enabled
  std::function<void(HWND menu_window)> when_idle;
  // Set at the first idle message, so that when_idle runs once until the watch is reset.
  bool idle_seen = false;
};

// One record for the whole program, because the subclass procedure, the idle callbacks and the
// test bodies all need to reach it.
MenuWatch& Watch() {
  static MenuWatch watch;
  return watch;
}

// Records the menu as it is about to open and acts once it waits for input. The menu runs its own
// message loop inside the test's Pump call, so the choice or the dismissal has to come from here;
// the test body gets control back after the menu has closed.
LRESULT CALLBACK WatchProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                           DWORD_PTR) {
  MenuWatch& w = Watch();
  // The items are read before the message goes on to the edit box, so their states must already be
  // set when the menu announces itself.
  if (message == WM_INITMENUPOPUP) {
    w.menu = reinterpret_cast<HMENU>(wparam);
    w.items.clear();
    for (int i = 0; i < GetMenuItemCount(w.menu); ++i) {
      WCHAR text[64] = {};
      GetMenuStringW(w.menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
      if (!text[0]) continue;  // separators
      const UINT state = GetMenuState(w.menu, static_cast<UINT>(i), MF_BYPOSITION);
      w.items.emplace_back(text, !(state & (MF_GRAYED | MF_DISABLED)));
    }
  }
  if (message == WM_ENTERIDLE && wparam == MSGF_MENU && !w.idle_seen) {
    w.idle_seen = true;
    if (w.when_idle)
      w.when_idle(reinterpret_cast<HWND>(lparam));
    else
      headless::KeyPress(VK_ESCAPE);  // never leave a menu open
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

// Position of an item by text in the menu (separators count as positions).
int PositionOf(HMENU menu, const std::u16string& text) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    WCHAR buffer[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), buffer, 64, MF_BYPOSITION);
    if (text == buffer) return i;
  }
  return -1;
}

// Works from inside an idle callback: it finds the item in the menu recorded by WatchProc and
// injects a click at the middle of its rectangle, so an item spanning 40 to 60 across is hit at
// 50. The menu must still be open.
void ClickMenuItem(const std::u16string& text) {
  MenuWatch& w = Watch();
  const int position = PositionOf(w.menu, text);
  ASSERT_GE(position, 0);
  RECT r{};
  ASSERT_TRUE(GetMenuItemRect(nullptr, w.menu, static_cast<UINT>(position), &r));
  const int x = (r.left + r.right) / 2;
  const int y = (r.top + r.bottom) / 2;
  headless::MouseMove(x, y);
  headless::Click(x, y);
}

void RightClick(HWND edit) {
  ClickAt(edit, POINT{20, 8}, 1);
}

class EditContextMenuTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Watch() = MenuWatch{};
  }
  HWND WatchedEdit(DWORD style, const std::u16string& text) {
    HWND edit = MakeEdit(style | ES_AUTOHSCROLL, text);
    EXPECT_TRUE(SetWindowSubclass(edit, WatchProc, 7, 0));
    return edit;
  }
  // Opens the box's menu with a right click and gives its items' texts (it closes again).
  std::vector<std::u16string> OpenedItemTexts(HWND edit) {
    // With no when_idle set, WatchProc presses Escape itself, so Pump returns with the menu closed
    // and the list still filled.
    RightClick(edit);
    Pump();
    EXPECT_TRUE(Watch().idle_seen);
    std::vector<std::u16string> names;
    for (const auto& item : Watch().items) names.push_back(item.first);
    return names;
  }
  bool Enabled(const std::u16string& text) {
    for (const auto& [t, enabled] : Watch().items)
      if (t == text) return enabled;
    ADD_FAILURE() << "no item";
    return false;
  }
};

TEST_F(EditContextMenuTest, RightClickOpensTheMenuWithItsSixItems) {
  HWND edit = WatchedEdit(0, u"text");
  EXPECT_EQ(OpenedItemTexts(edit),
            (std::vector<std::u16string>{u"&Undo", u"Cu&t", u"&Copy", u"&Paste", u"&Delete",
                                         u"Select &All"}));
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr);  // gone after Escape
}

// The menu's texts follow the user's locale: Chinese for zh_*, English otherwise.
TEST_F(EditContextMenuTest, ItemTextsFollowTheLocale) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    std::vector<std::u16string> names;
  };
  const std::vector<std::u16string> english = {u"&Undo",  u"Cu&t",    u"&Copy",
                                               u"&Paste", u"&Delete", u"Select &All"};
  const std::vector<std::u16string> simplified = {u"撤消(&U)", u"剪切(&T)", u"复制(&C)",
                                                  u"粘贴(&P)", u"删除(&D)", u"全选(&A)"};
  const std::vector<std::u16string> traditional = {u"復原(&U)", u"剪下(&T)", u"複製(&C)",
                                                   u"貼上(&P)", u"刪除(&D)", u"全選(&A)"};
  // Rows hold LC_ALL, LC_MESSAGES and LANG in falling priority, and the first one set decides. So
  // en_US in LC_ALL beats two zh_CN values, and zh_CN in LC_MESSAGES beats en_US in LANG. SG
  // counts as simplified, TW and HK as traditional, and zu_ZA shows that a leading z is not
  // enough.
  const Case cases[] = {
      {nullptr, nullptr, "zh_CN.UTF-8", simplified},
      {nullptr, "zh_CN.GBK", "en_US.UTF-8", simplified},
      {"zh_SG.UTF-8", nullptr, nullptr, simplified},
      {nullptr, nullptr, "zh_TW.UTF-8", traditional},
      {nullptr, nullptr, "zh_HK.UTF-8", traditional},
      {"en_US.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", english},
      {nullptr, nullptr, "de_DE.UTF-8", english},
      {nullptr, nullptr, "zu_ZA.UTF-8", english},
      {nullptr, nullptr, nullptr, english},
  };
  for (const Case& c : cases) {
    testsupport::ScopedEnvironment environment;
    environment.Set("LC_ALL", c.lc_all ? std::optional<std::string>(c.lc_all) : std::nullopt);
    environment.Set("LC_MESSAGES",
                    c.lc_messages ? std::optional<std::string>(c.lc_messages) : std::nullopt);
    environment.Set("LANG", c.lang ? std::optional<std::string>(c.lang) : std::nullopt);
    // Clears idle_seen as well as the items; with the old flag kept, WatchProc would not send
    // Escape for this row's menu.
    Watch() = MenuWatch{};
    HWND edit = WatchedEdit(0, u"text");
    EXPECT_EQ(OpenedItemTexts(edit), c.names)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
        << (c.lang ? c.lang : "-");
    DestroyWindow(edit);
    // Rows right-click the same point, so the input clock moves on to keep their clicks apart in
    // time.
    headless::AdvanceInputClock(1000);
  }
}

TEST_F(EditContextMenuTest, ItemsAreEnabledByTheBoxState) {
  struct Case {
    const char* name;
    DWORD style;
    bool select;
    bool clipboard;
    bool typed;  // something to undo
    bool undo, cut, copy, paste, del, select_all;
  };
  // After the name and style come three inputs (select, clipboard, typed), then the expected state
  // of the six items in menu order. A password box with a selection still allows Delete and Paste
  // but not Cut or Copy; a read-only one leaves just Copy. Select All is greyed when the whole
  // text is already selected.
  const Case cases[] = {
      {"nothing selected", 0, false, false, false, false, false, false, false, false, true},
      {"selection", 0, true, false, false, false, true, true, false, true, false},
      {"clipboard text", 0, false, true, false, false, false, false, true, false, true},
      {"after typing", 0, false, false, true, true, false, false, false, false, true},
      {"password with selection", ES_PASSWORD, true, true, false, false, false, false, true, true,
       false},
      {"read-only with selection", ES_READONLY, true, true, false, false, false, true, false, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Watch() = MenuWatch{};
    PutClipboardText(c.clipboard ? u"clip" : u"");
    HWND edit = WatchedEdit(c.style, u"some");
    SetFocus(edit);
    if (c.typed) {
      SendMessageW(edit, EM_SETSEL, 4, 4);
      Type(u"x");
      Pump();
    }
    // Selecting rows take the whole text with 0 and -1; the others put a bare caret at 1, after
    // the first character, even where typing had left it at the end.
    SendMessageW(edit, EM_SETSEL, c.select ? 0 : 1, c.select ? -1 : 1);
    RightClick(edit);
    Pump();
    EXPECT_EQ(Enabled(u"&Undo"), c.undo);
    EXPECT_EQ(Enabled(u"Cu&t"), c.cut);
    EXPECT_EQ(Enabled(u"&Copy"), c.copy);
    EXPECT_EQ(Enabled(u"&Paste"), c.paste);
    EXPECT_EQ(Enabled(u"&Delete"), c.del);
    EXPECT_EQ(Enabled(u"Select &All"), c.select_all);
    DestroyWindow(edit);
    headless::AdvanceInputClock(1000);
  }
}

TEST_F(EditContextMenuTest, ChoosingPasteByClickInsertsTheClipboardText) {
  PutClipboardText(u"pasted");
  HWND edit = WatchedEdit(0, u"");
  Watch().when_idle = [](HWND) { ClickMenuItem(u"&Paste"); };
  RightClick(edit);
  Pump();
  EXPECT_EQ(TextOf(edit), u"pasted");
}

TEST_F(EditContextMenuTest, ChoosingSelectAllByKeysSelectsEverything) {
  HWND edit = WatchedEdit(0, u"all of it");
  Watch().when_idle = [](HWND) {
    headless::KeyPress(VK_UP);  // wraps round to the last item
    headless::KeyPress(VK_RETURN, u'\r');
  };
  RightClick(edit);
  Pump();
  EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{0}, DWORD{9}));
}

TEST_F(EditContextMenuTest, MenuKeyAndShiftF10OpenTheMenuAtTheCaret) {
  HWND edit = WatchedEdit(0, u"abc");
  SetFocus(edit);
  for (int round = 0; round < 2; ++round) {
    // Round 0 leaves idle_seen set; without a fresh watch, round 1's callback would not run and
    // nothing would press Escape.
    Watch() = MenuWatch{};
    RECT menu_rect{};
    // The reference captures point at this round's locals. That holds because the callback runs
    // inside the Pump below, while they still exist.
    Watch().when_idle = [&](HWND menu_window) {
      GetWindowRect(menu_window, &menu_rect);
      headless::KeyPress(VK_ESCAPE);
    };
    if (round == 0) {
      headless::KeyPress(VK_APPS);
    } else {
      headless::KeyDown(VK_SHIFT);
      headless::KeyPress(VK_F10);
      headless::KeyUp(VK_SHIFT);
    }
    Pump();
    ASSERT_TRUE(Watch().idle_seen) << "round " << round;
    RECT edit_rect{};
    GetWindowRect(edit, &edit_rect);
    // The menu need not sit at an exact point: it passes if it starts no further left than the box
    // and no lower than the box's bottom edge.
    EXPECT_GE(menu_rect.left, edit_rect.left);
    EXPECT_LE(menu_rect.top, edit_rect.bottom);
  }
}

TEST_F(EditContextMenuTest, AGreyedItemDoesNothingAndAClickOutsideDismisses) {
  HWND edit = WatchedEdit(0, u"keep");
  Watch().when_idle = [](HWND) {
    ClickMenuItem(u"Cu&t");  // greyed: nothing selected
    headless::AdvanceInputClock(1000);
    // The right click landed at 130,118 on the screen (parent at 100,100, box at 10,10, click at
    // 20,8), so 5,5 is aimed well clear of a menu opened there.
    headless::MouseMove(5, 5);
    headless::Click(5, 5);
  };
  RightClick(edit);
  Pump();
  EXPECT_EQ(TextOf(edit), u"keep");
  EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr);
}

}  // namespace
}  // namespace controls_tests
