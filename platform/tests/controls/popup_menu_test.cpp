// Popup menus: building them, item states, and TrackPopupMenu's own loop ending with the
// chosen id, or none on Escape.
#include "controls_test_support.h"

namespace controls_tests {
namespace {

namespace headless = platform::headless;

using PopupMenu = ControlsTest;

// The positions are 0 for First, 1 for the separator, 2 for the greyed Second and 3 for Third. The
// caller owns the menu and destroys it.
HMENU ThreeItems() {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 10, u"&First");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | MF_GRAYED, 20, u"&Second");
  AppendMenuW(menu, MF_STRING, 30, u"&Third");
  return menu;
}

TEST_F(PopupMenu, ItemsKeepTheirIdsTextsAndStates) {
  HMENU menu = ThreeItems();
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_EQ(GetMenuItemID(menu, 2), 20u);
  EXPECT_TRUE(GetMenuState(menu, 20, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR);
  // EnableMenuItem returns the state before the change, and -1 for an id that the menu does not
  // have.
  EXPECT_EQ(EnableMenuItem(menu, 20, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_FALSE(GetMenuState(menu, 20, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(menu, 99, MF_BYCOMMAND | MF_GRAYED), -1);
  WCHAR text[16];
  // The length counts the ampersand but not the terminator.
  EXPECT_EQ(GetMenuStringW(menu, 30, text, 16, MF_BYCOMMAND), 6);
  EXPECT_EQ(std::u16string(text), u"&Third");
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_FALSE(DestroyMenu(menu));
  EXPECT_EQ(GetMenuItemCount(menu), -1);
}

TEST_F(PopupMenu, StaleHandlesAndBadArgumentsFail) {
  HMENU menu = ThreeItems();
  EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr));
  EXPECT_FALSE(AppendMenuW(menu, MF_POPUP, 0, u"sub"));
  WCHAR tiny[3];
  // Room for three characters means two of text and the terminator.
  EXPECT_EQ(GetMenuStringW(menu, 10, tiny, 3, MF_BYCOMMAND), 2);
  EXPECT_EQ(std::u16string(tiny), u"&F");
  // Without a buffer the call reports the full length, 6 for "&First".
  EXPECT_EQ(GetMenuStringW(menu, 10, nullptr, 0, MF_BYCOMMAND), 6);
  EXPECT_EQ(GetMenuItemID(menu, 99), 0xFFFFFFFFu);
  DestroyMenu(menu);
  EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, parent(), nullptr));
  EXPECT_FALSE(AppendMenuW(menu, MF_STRING, 1, u"x"));
  EXPECT_FALSE(GetMenuItemRect(nullptr, menu, 0, nullptr));
  EXPECT_FALSE(EndMenu());
}

TEST_F(PopupMenu, KeyboardChoosesAndReturnsTheCommandWithReturnCmd) {
  struct Case {
    std::vector<UINT> keys;
    BOOL expected;
  };
  // Down passes over the separator, so two presses reach the greyed Second and three reach Third.
  // Up with nothing highlighted starts from the last item.
  const Case cases[] = {
      {{VK_DOWN, VK_RETURN}, 10},
      {{VK_DOWN, VK_DOWN, VK_RETURN}, 0},  // the greyed item: nothing; Escape ends it below
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 30},
      {{VK_UP, VK_RETURN}, 30},
      {{VK_ESCAPE}, 0},
  };
  for (const Case& c : cases) {
    HMENU menu = ThreeItems();
    // The keys are queued beforehand because TrackPopupMenu does not return until its own loop
    // ends.
    for (UINT key : c.keys) headless::KeyPress(key, key == VK_RETURN ? u'\r' : 0);
    headless::KeyPress(VK_ESCAPE);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, parent(), nullptr), c.expected);
    EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr);
    DestroyMenu(menu);
    // When an item was chosen, the extra Escape is still in the queue. Pump removes it, or it
    // would close the next case's menu at once.
    Pump();
  }
}

TEST_F(PopupMenu, MnemonicCharacterChoosesItsItem) {
  HMENU menu = ThreeItems();
  // The letter comes from the ampersand in "&Third" and chooses the item without moving to it
  // first.
  headless::KeyPress('T', u't');
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, parent(), nullptr), 30);
  DestroyMenu(menu);
}

TEST_F(PopupMenu, WithoutReturnCmdTheOwnerGetsWmCommand) {
  HMENU menu = ThreeItems();
  std::vector<WPARAM> commands;
  Log().hook = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT*) {
    // An lparam of 0 marks a command from a menu, because a control's notification carries the
    // control's window handle.
    if (m == WM_COMMAND && l == 0) commands.push_back(w);
    return false;
  };
  headless::KeyPress(VK_DOWN);
  headless::KeyPress(VK_RETURN, u'\r');
  // Without TPM_RETURNCMD the result tells success and not the id. The id arrives through
  // WM_COMMAND, and the Pump below delivers it if it was posted.
  EXPECT_TRUE(TrackPopupMenu(menu, 0, 150, 150, 0, parent(), nullptr));
  Pump();
  EXPECT_EQ(commands, (std::vector<WPARAM>{10}));
  DestroyMenu(menu);
}

TEST_F(PopupMenu, MenuWindowIsATopmostPopupThatHighlightsTheHoveredItem) {
  HMENU menu = ThreeItems();
  std::uint32_t before = 0;
  std::uint32_t after = 0;
  bool checked = false;
  // TrackPopupMenu blocks, so the open menu has to be examined from inside its loop. WM_ENTERIDLE
  // reaches the owner when that loop runs out of messages, with the menu's window in lparam.
  Log().hook = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m != WM_ENTERIDLE || checked) return false;
    // Set before the Pump below, which can bring the hook in again while it is still running.
    checked = true;
    HWND window = reinterpret_cast<HWND>(l);
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_POPUP);
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT r{};
    EXPECT_TRUE(GetMenuItemRect(window, menu, 0, &r));
    RECT frame{};
    GetWindowRect(window, &frame);
    headless::Picture picture;
    headless::ReadPixels(window, &picture);
    // The item's rectangle is in screen coordinates, while the picture begins at the window's
    // corner, so the window's origin is subtracted.
    const int x = r.left - frame.left + 4;
    const int y = r.top - frame.top + 2;
    before = picture.At(x, y);
    headless::MouseMove(r.left + 4, r.top + 2);
    Pump();
    UpdateWindow(window);
    headless::ReadPixels(window, &picture);
    after = picture.At(x, y);
    // This Escape ends the menu's loop, which would otherwise keep waiting for input.
    headless::KeyPress(VK_ESCAPE);
    return false;
  };
  TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, parent(), nullptr);
  EXPECT_TRUE(checked);
  EXPECT_NE(before, after);
  DestroyMenu(menu);
}

}  // namespace
}  // namespace controls_tests
