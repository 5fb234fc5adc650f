// The clipboard: Unicode text in global memory, open by one window at a time, and copy in
// one edit box, paste in another.
#include <algorithm>

#include "backend/backend.h"
#include "controls_test_support.h"

namespace controls_tests {
namespace {

namespace headless = platform::headless;

using Clipboard = ControlsTest;

// SetUp has already put text on the clipboard and closed it, so the first four calls fail for want
// of an OpenClipboard, not for want of data. Further down the same read fails while the clipboard
// is open, because it has just been emptied.
TEST_F(Clipboard, TextRoundTripsAndCallsNeedTheClipboardOpen) {
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, GlobalAlloc(GMEM_MOVEABLE, 4)), nullptr);
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_FALSE(CloseClipboard());
  PutClipboardText(u"héllo 世界");
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT + 100));
  EXPECT_EQ(ClipboardText(), u"héllo 世界");
  ASSERT_TRUE(OpenClipboard(parent()));
  EXPECT_TRUE(EmptyClipboard());
  // EmptyClipboard is what makes the opening window the owner, so this check has to follow it;
  // PutClipboardText opens with a null window and could not show it.
  EXPECT_EQ(GetClipboardOwner(), parent());
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

TEST_F(Clipboard, TextWithoutATerminatorEndsAtTheMemory) {
  // Three characters fill the 6 bytes requested and none of them is a null. ClipboardText reads up
  // to a null, so the result can be abc only if the reader finds one after the c.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 3 * sizeof(WCHAR));
  auto* chars = static_cast<WCHAR*>(GlobalLock(memory));
  chars[0] = u'a';
  chars[1] = u'b';
  chars[2] = u'c';
  GlobalUnlock(memory);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  EXPECT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
  CloseClipboard();
  EXPECT_EQ(ClipboardText(), u"abc");
}

TEST_F(Clipboard, MemoryGivenToTheClipboardStaysReadableUntilItCloses) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 3 * sizeof(WCHAR));
  auto* chars = static_cast<WCHAR*>(GlobalLock(memory));
  chars[0] = u'h';
  chars[1] = u'i';
  chars[2] = 0;
  GlobalUnlock(memory);
  ASSERT_TRUE(OpenClipboard(parent()));
  EmptyClipboard();
  // Success hands back the same handle, and the memory now belongs to the clipboard: the test may
  // still lock it for reading but must not free it.
  ASSERT_EQ(SetClipboardData(CF_UNICODETEXT, memory), memory);
  const auto* read = static_cast<const WCHAR*>(GlobalLock(memory));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(std::u16string(read), u"hi");
  GlobalUnlock(memory);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(GlobalLock(memory), nullptr);  // the clipboard let it go
  EXPECT_EQ(ClipboardText(), u"hi");
}

TEST_F(Clipboard, CopyInOneEditPasteInAnother) {
  HWND source = MakeEdit(ES_AUTOHSCROLL, u"copy me", 1, RECT{10, 10, 150, 34});
  HWND target = MakeEdit(ES_AUTOHSCROLL, u"[]", 2, RECT{10, 50, 150, 74});
  SetFocus(source);
  SendMessageW(source, EM_SETSEL, 0, 4);
  PressWith(VK_CONTROL, 'C', 0x03);
  Pump();
  SetFocus(target);
  // The caret goes between the brackets, so the two pastes, one per shortcut, build [copy] and
  // then [copycopy].
  SendMessageW(target, EM_SETSEL, 1, 1);
  PressWith(VK_CONTROL, 'V', 0x16);
  PressWith(VK_SHIFT, VK_INSERT);
  Pump();
  EXPECT_EQ(TextOf(target), u"[copycopy]");
  // Cut takes the text away and puts it on the clipboard.
  SetFocus(source);
  // Characters 4 to 7 are the space and "me", which leaves "copy" behind.
  SendMessageW(source, EM_SETSEL, 4, 7);
  PressWith(VK_CONTROL, 'X', 0x18);
  Pump();
  EXPECT_EQ(TextOf(source), u"copy");
  EXPECT_EQ(ClipboardText(), u" me");
}

TEST_F(Clipboard, PastingMultiLineTextIntoASingleLineBoxStopsAtTheLineBreak) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL);
  PutClipboardText(u"line one\r\nline two");
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(edit), u"line one");
}

std::u16string PrimaryText() {
  std::u16string text;
  platform::backend::Backend* backend = platform::backend::Current();
  if (!backend || !backend->GetPrimaryText(&text)) return u"(none)";
  return text;
}

// The X habit: what a user selects in a box becomes the primary selection, and a middle
// click pastes it where it points, as a change of the box's text. A box that holds a
// password never offers its text, also while it is shown.
TEST_F(Clipboard, SelectingSetsThePrimarySelectionAndAMiddleClickPastesIt) {
  platform::backend::Current()->SetPrimaryText(u"before");
  HWND plain = MakeEdit(ES_AUTOHSCROLL, u"digest text", 1, RECT{10, 10, 150, 34});
  HWND secret = MakeEdit(ES_AUTOHSCROLL | ES_PASSWORD, u"hunter2", 2, RECT{10, 50, 150, 74});

  SetFocus(secret);
  SendMessageW(secret, EM_SETSEL, 0, 0);
  PressWith(VK_SHIFT, VK_END);
  Pump();
  EXPECT_EQ(SelectionOf(secret), (std::pair<DWORD, DWORD>{0, 7}));
  EXPECT_EQ(PrimaryText(), u"before") << "a masked password";
  SendMessageW(secret, EM_SETPASSWORDCHAR, 0, 0);
  SendMessageW(secret, EM_SETSEL, 0, 0);
  PressWith(VK_SHIFT, VK_END);
  Pump();
  EXPECT_EQ(PrimaryText(), u"before") << "a shown password";

  SetFocus(plain);
  SendMessageW(plain, EM_SETSEL, 0, 0);
  PressWith(VK_SHIFT, VK_RIGHT);
  PressWith(VK_SHIFT, VK_RIGHT);
  Pump();
  EXPECT_EQ(PrimaryText(), u"di");
  // Programs selecting text do not set it.
  SendMessageW(plain, EM_SETSEL, 0, 6);
  EXPECT_EQ(PrimaryText(), u"di");

  // A middle click at the start of the password box pastes there, and says so.
  Log().commands.clear();
  ClickAt(secret, POINT{1, 12}, 2);
  Pump();
  EXPECT_EQ(TextOf(secret), u"dihunter2");
  const std::vector<WORD> codes = Log().CodesFrom(secret);
  EXPECT_NE(std::find(codes.begin(), codes.end(), EN_CHANGE), codes.end());
  EXPECT_EQ(GetFocus(), secret);
}

}  // namespace
}  // namespace controls_tests
