// The list view as the edit box wrapper creates it: hidden and shown, painting its
// background, answering what it does not implement with 0.
#include "controls_test_support.h"

namespace controls_tests {
namespace {

using ListView = ControlsTest;

TEST_F(ListView, CreatedWithTheWrappersStylesItHidesShowsAndPaintsItsBackground) {
  const DWORD style =
      WS_CHILD | LVS_NOSORTHEADER | LVS_NOCOLUMNHEADER | LVS_OWNERDRAWFIXED | LVS_REPORT;
  // Pins the numeric values of the style constants: 0x40000000, 0x8000, 0x4000, 0x0400 and 0x0001
  // add up to this number.
  EXPECT_EQ(style, 0x4000C401u);
  // For a child window the menu argument carries the control id, here 9, which GetDlgCtrlID reads
  // back at the end. WS_VISIBLE is not among the styles, so the list starts hidden.
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, nullptr, style, 20, 20, 100, 80, parent(),
                              reinterpret_cast<HMENU>(9), nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  auto font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)), font);
  ShowWindow(list, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(list));
  ShowWindow(list, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(list));
  UpdateWindow(parent());
  Pump();
  platform::headless::Picture picture;
  ASSERT_TRUE(platform::headless::ReadPixels(parent(), &picture));
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  const std::uint32_t expected =
      (GetRValue(window) << 16) | (GetGValue(window) << 8) | GetBValue(window);
  // The list lies at (20, 20) and measures 100 by 80, so (70, 60) in the parent is its middle.
  EXPECT_EQ(picture.At(70, 60) & 0xFFFFFF, expected);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
  // The arguments are plain numbers, so the control must answer 0 without using 2 as a pointer.
  EXPECT_EQ(SendMessageW(list, LVM_FIRST + 77, 1, 2), 0);
  EXPECT_EQ(GetDlgCtrlID(list), 9);
}

}  // namespace
}  // namespace controls_tests
