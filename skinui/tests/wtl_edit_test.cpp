// The edit box: its EDIT control's creation from the attributes, the command notification
// for Enter and typed characters, the focus notices and the prompt with the password
// character, the reflected colours, the enabled state and the vertical scroll bar.
#include <algorithm>
#include <vector>

#include <skinui/bk_font_pool.h>

#include "edit_box_fixture.h"

namespace edit_box_tests {
namespace {

namespace headless = platform::headless;

using EditBox = EditBoxTest;

// Hosting is what creates the control: a null host leaves the box empty, the first real host
// creates the control, and hosting again in the same window must keep the same handle.
TEST_F(EditBox, CreatesItsControlOnceOnTheFirstHostingWindowHiddenWithTheBaseFontAndLimit) {
  auto element = LoadElement(R"(<wtledit id="7" ctrlid="1005"/>)");
  auto* box = dynamic_cast<CBkWtlEditWapper*>(element.get());
  ASSERT_NE(box, nullptr);
  box->SetHostWindow(nullptr);
  EXPECT_EQ(ControlOf(box), nullptr) << "no control without a hosting window";
  EXPECT_EQ(std::u16string(box->GetText()), u"") << "empty without a control";

  box->SetHostWindow(host_);
  HWND control = ControlOf(box);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(GetParent(control), host_.m_hWnd);
  EXPECT_EQ(GetDlgCtrlID(control), 1005);
  EXPECT_EQ(box->GetHostedHwnd(), control);
  EXPECT_FALSE(IsWindowVisible(control)) << "shown only by placement and showing";
  // With this style the control sends its parent no WM_PARENTNOTIFY when it is created or
  // destroyed.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(control, GWL_EXSTYLE)) & WS_EX_NOPARENTNOTIFY,
            static_cast<DWORD>(WS_EX_NOPARENTNOTIFY));
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)),
            BkFontPool::GetFont(0));
  // The element has no max attribute, so this is the default limit.
  EXPECT_EQ(SendMessageW(control, EM_GETLIMITTEXT, 0, 0), 256);
  EXPECT_EQ(TextOf(control), u"");

  box->SetHostWindow(host_);
  EXPECT_EQ(ControlOf(box), control) << "created once";
  EXPECT_EQ(GetWindow(control, GW_HWNDNEXT), nullptr) << "no second control in the host";
}

// Every bit in present must be set and every bit in absent must be clear; a style bit named in
// neither is not checked.
struct StyleCase {
  const char* attributes;
  DWORD present;
  DWORD absent;
};

TEST_F(EditBox, AttributesGiveTheControlItsStyleBits) {
  const StyleCase cases[] = {
      {"", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL,
       ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | ES_WANTRETURN | ES_NUMBER | ES_READONLY |
           WS_VSCROLL | WS_HSCROLL | ES_PASSWORD},
      // ES_PASSWORD goes with the password character, which the prompt removes at once:
      // the password cases are below.
      {"multiline=\"1\"", ES_MULTILINE, 0},
      {"vscroll=\"1\"", ES_AUTOVSCROLL, 0},
      {"border=\"2\"", WS_BORDER, 0},
      {"return=\"1\"", ES_WANTRETURN, 0},
      {"number=\"1\"", ES_NUMBER, 0},
      {"readonly=\"1\"", ES_READONLY, 0},
      {"hscroll=\"0\"", 0, ES_AUTOHSCROLL},
      {"horiscroll=\"1\"", WS_HSCROLL, 0},
      // The vertical bar is hidden at once: it shows only with enough lines.
      {"verticalscrol=\"1\"", 0, WS_VSCROLL},
  };
  for (const StyleCase& c : cases) {
    // The attribute under test is the only one besides ctrlid, so a changed bit can be traced to
    // it; the first case adds nothing and pins the defaults.
    auto* box = Make<CBkWtlEditWapper>(std::string("<wtledit ctrlid=\"5\" ") + c.attributes + "/>");
    ASSERT_NE(box, nullptr) << c.attributes;
    const DWORD style = StyleOf(ControlOf(box));
    EXPECT_EQ(style & c.present, c.present) << c.attributes;
    EXPECT_EQ(style & c.absent, 0u) << c.attributes;
    Destroy(box);
  }
  // The limit works on typed input: of the six letters the first four stay and the last two are
  // refused.
  auto* limited = Make<CBkWtlEditWapper>("<wtledit max=\"4\"/>");
  ASSERT_NE(limited, nullptr);
  SetFocus(ControlOf(limited));
  Type(u"abcdef");
  EXPECT_EQ(TextOf(ControlOf(limited)), u"abcd");
}

TEST_F(EditBox, UnknownAttributesAreRefusedAndBaseOnesTaken) {
  auto* box = Make<CBkWtlEditWapper>("<wtledit/>");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->ApplyAttribute("verticalscroll", "1", TRUE), E_FAIL) << "the name has one l";
  EXPECT_EQ(box->ApplyAttribute("verticalscrol", "1", TRUE), S_OK);
  EXPECT_EQ(box->ApplyAttribute("ctrlid", "9", TRUE), S_OK);
  EXPECT_EQ(box->GetCtrlId(), 9);
  // SUCCEEDED takes any non-negative HRESULT, so this does not hold id to S_OK as the checks above
  // hold ctrlid and verticalscrol.
  EXPECT_TRUE(SUCCEEDED(box->ApplyAttribute("id", "3", TRUE)));
  EXPECT_EQ(box->GetId(), 3);
}

struct TypingCase {
  const char* attributes;
  std::u16string keys;
  // One entry per expected notification: the Enter flag and the text the owner reads.
  std::vector<std::pair<bool, std::u16string>> expected;
};

// Enter notifies with or without changeascmd, while other characters notify only with it. For
// "ab\r" that means one entry, {true, "ab"}, when just the id is given. The last case has no id,
// and then not even Enter reaches the owner.
TEST_F(EditBox, EnterAndWithChangeAsCommandEveryCharacterNotifiesTheOwner) {
  const TypingCase cases[] = {
      {R"(id="1005" changeascmd="1")", u"ab", {{false, u"a"}, {false, u"ab"}}},
      {R"(id="1005" changeascmd="1")", u"a\r", {{false, u"a"}, {true, u"a"}}},
      {"id=\"1005\"", u"ab\r", {{true, u"ab"}}},
      {R"(id="1005" return="0")", u"\r", {{true, u""}}},
      {"changeascmd=\"1\"", u"ab\r", {}},
  };
  for (const TypingCase& c : cases) {
    CBkWtlEditWapper* box = MakeBox(std::string("ctrlid=\"1005\" ") + c.attributes);
    ASSERT_NE(box, nullptr);
    // Drops whatever creating the box may have sent, so that the count below covers the typing
    // alone.
    owner_.commands.clear();
    SetFocus(ControlOf(box));
    Type(c.keys);
    // The loop below indexes both lists together, so a difference in length has to end the test
    // here.
    ASSERT_EQ(owner_.commands.size(), c.expected.size()) << c.attributes;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const CommandSeen& seen = owner_.commands[i];
      EXPECT_EQ(seen.enter, c.expected[i].first) << c.attributes << " #" << i;
      // The text already contains the character that caused the notification: typing "ab" reports
      // "a" and then "ab", so the control takes the character before the owner is told.
      EXPECT_EQ(seen.text, c.expected[i].second) << c.attributes << " #" << i;
      EXPECT_EQ(seen.code, static_cast<UINT>(NOTIFY_CLICK));
      EXPECT_EQ(seen.id, 1005u);
      EXPECT_EQ(seen.tag, "wtledit");
      // The notification comes from the hosting window, not from the EDIT control, and the element
      // is told apart by the id and tag it carries.
      EXPECT_EQ(seen.from, host_.m_hWnd);
      EXPECT_EQ(seen.from_id, static_cast<UINT_PTR>(kHostId));
      EXPECT_EQ(seen.wparam, static_cast<WPARAM>(kHostId));
    }
    EXPECT_FALSE(box->enterPressed) << "set only while the notification is sent";
    Destroy(box);
  }
}

// The check hangs on character messages, not on the text having changed: Delete and SetText both
// alter the text here and must stay silent.
TEST_F(EditBox, EditsWithoutACharacterMessageDoNotNotify) {
  CBkWtlEditWapper* box = MakeBox(R"(id="4" changeascmd="1")");
  ASSERT_NE(box, nullptr);
  HWND control = ControlOf(box);
  SetFocus(control);
  Type(u"abc");
  // Typing "abc" has sent notifications of its own, which would hide an unwanted one from the
  // steps that follow.
  owner_.commands.clear();
  headless::KeyPress(VK_HOME, 0);
  headless::KeyPress(VK_DELETE, 0);
  Pump();
  box->SetText(u"xyz");
  EXPECT_EQ(TextOf(control), u"xyz");
  EXPECT_TRUE(owner_.commands.empty());
  // The element's own pseudo-messages run the same check.
  box->SendElementMessage(WM_CHAR, 'q');
  // The high word holds 1 and the low word 0x000D, which is VK_RETURN, so this counts as Enter
  // although the full value differs from it.
  box->SendElementMessage(WM_KEYDOWN, 0x1000D);
  ASSERT_EQ(owner_.commands.size(), 2u);
  EXPECT_FALSE(owner_.commands[0].enter);
  EXPECT_TRUE(owner_.commands[1].enter) << "the low 16 bits are the code";
}

// The focus goes from the host to the first box and then to the second. That gives three notices:
// set for 1005, kill for 1005, set for 1006. Each also names the window on the other side of the
// change.
TEST_F(EditBox, FocusChangesArePostedToTheOwnerDialogWithTheControlId) {
  CBkWtlEditWapper* first = MakeBox("ctrlid=\"1005\"");
  CBkWtlEditWapper* second = MakeBox("ctrlid=\"1006\"", RECT{10, 40, 210, 64});
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Starting from the host gives the first notice a known previous window. The queue is pumped
  // before the list is cleared, because a notice still waiting in it would be counted later.
  SetFocus(host_);
  Pump();
  owner_.focus_notices.clear();
  SetFocus(ControlOf(first));
  // Nothing has been pumped since the focus moved, so a notice seen here would have been sent
  // directly, in the middle of the focus change.
  EXPECT_TRUE(owner_.focus_notices.empty()) << "posted, not sent";
  SetFocus(ControlOf(second));
  Pump();
  ASSERT_EQ(owner_.focus_notices.size(), 3u);
  EXPECT_EQ(owner_.focus_notices[0].message, static_cast<UINT>(WM_BKEDIT_SETFOCUS));
  EXPECT_EQ(owner_.focus_notices[0].other, host_.m_hWnd);
  EXPECT_EQ(owner_.focus_notices[0].param, 1005);
  EXPECT_EQ(owner_.focus_notices[1].message, static_cast<UINT>(WM_BKEDIT_KILLFOCUS));
  EXPECT_EQ(owner_.focus_notices[1].other, ControlOf(second));
  EXPECT_EQ(owner_.focus_notices[1].param, 1005);
  EXPECT_EQ(owner_.focus_notices[2].message, static_cast<UINT>(WM_BKEDIT_SETFOCUS));
  EXPECT_EQ(owner_.focus_notices[2].other, ControlOf(first));
  EXPECT_EQ(owner_.focus_notices[2].param, 1006);
}

// Commands depend on the element id but focus notices do not: they carry the ctrlid, 12 here, so a
// box without an id still reports its focus.
TEST_F(EditBox, BoxWithoutIdStillPostsFocusNotices) {
  CBkWtlEditWapper* box = MakeBox(R"(ctrlid="12" changeascmd="1")");
  ASSERT_NE(box, nullptr);
  owner_.focus_notices.clear();
  SetFocus(ControlOf(box));
  Type(u"a\r");
  EXPECT_TRUE(owner_.commands.empty());
  ASSERT_FALSE(owner_.focus_notices.empty());
  EXPECT_EQ(owner_.focus_notices.front().param, 12);
}

struct MaskCase {
  const char* password;
  WCHAR created;  // the password character while the prompt shows
  WCHAR focused;  // after the prompt went away
};

// An empty box without the focus shows its prompt, which has to be readable, so the mask is off
// until the focus arrives. Both "1" and "2" then bring back the asterisk, while "0" never has a
// mask.
TEST_F(EditBox, PasswordCharacterComesBackWhenThePromptGoesAway) {
  const MaskCase cases[] = {{"1", 0, u'*'}, {"2", 0, u'*'}, {"0", 0, 0}};
  for (const MaskCase& c : cases) {
    CBkWtlEditWapper* box = MakeBox(std::string("password=\"") + c.password + "\"");
    ASSERT_NE(box, nullptr);
    HWND control = ControlOf(box);
    EXPECT_EQ(SendMessageW(control, EM_GETPASSWORDCHAR, 0, 0), c.created) << c.password;
    SetFocus(control);
    EXPECT_EQ(SendMessageW(control, EM_GETPASSWORDCHAR, 0, 0), c.focused) << c.password;
    SetFocus(host_);
    Destroy(box);
  }
}

// The mask depends on what the box holds when it loses the focus. With "pw" inside it stays;
// emptied first, it gives way to the prompt and must return with the next focus.
TEST_F(EditBox, PasswordBoxRestoresItsMaskWhenRefocusedAfterLosingTheFocusEmpty) {
  CBkWtlEditWapper* box =
      MakeBox(R"(id="1005" ctrlid="1005" return="1" prompt="1" password="1" changeascmd="1")");
  ASSERT_NE(box, nullptr);
  HWND control = ControlOf(box);
  SetFocus(control);
  Type(u"pw");
  SetFocus(host_);
  EXPECT_EQ(SendMessageW(control, EM_GETPASSWORDCHAR, 0, 0), u'*') << "not empty: mask kept";
  EXPECT_EQ(TextOf(control), u"pw");

  SetFocus(control);
  // Emptied while focused, so that the prompt comes up through the loss of focus and not through
  // SetText.
  box->SetText(u"");
  SetFocus(host_);
  EXPECT_EQ(SendMessageW(control, EM_GETPASSWORDCHAR, 0, 0), 0) << "empty: the prompt shows";
  SetFocus(control);
  EXPECT_EQ(SendMessageW(control, EM_GETPASSWORDCHAR, 0, 0), u'*');
  // The earlier "pw" was reported too, because changeascmd is set; without this the single "x"
  // could not be counted.
  owner_.commands.clear();
  Type(u"x");
  EXPECT_EQ(owner_.commands.size(), 1u);
  EXPECT_EQ(TextOf(control), u"x");
}

TEST_F(EditBox, GetTextReadsTheControlAndSetTextWritesIt) {
  CBkWtlEditWapper* box = MakeBox("");
  ASSERT_NE(box, nullptr);
  HWND control = ControlOf(box);
  box->SetText(u"digest");
  EXPECT_EQ(TextOf(control), u"digest");
  EXPECT_EQ(box->GetInnerText(), u"") << "the control's text is kept by the control alone";
  SetWindowTextW(control, u"typed");
  EXPECT_EQ(std::u16string(box->GetText()), u"typed");
  EXPECT_EQ(box->GetInnerText(), u"typed") << "read into the inner text";
  box->ForgetText();
  EXPECT_EQ(box->GetInnerText(), u"") << "and overwritten on request";
  box->SetText(nullptr);
  EXPECT_EQ(TextOf(control), u"");
}

// The darkest grey level (0 black .. 255 white) inside a window's client area, as shown.
int DarkestLevel(HWND top_level, HWND control) {
  headless::Picture picture;
  if (!headless::ReadPixels(top_level, &picture)) return -1;
  RECT rect = RectInParent(control);
  // The rectangle is in the parent's coordinates and the picture in those of the top-level window;
  // passing two points converts both corners.
  MapWindowPoints(GetParent(control), top_level, reinterpret_cast<POINT*>(&rect), 2);
  int darkest = 255;
  // Two pixels on each side are left out, so that whatever is drawn along the edge does not decide
  // the darkest level.
  for (int y = rect.top + 2; y < rect.bottom - 2; ++y) {
    for (int x = rect.left + 2; x < rect.right - 2; ++x) {
      const std::uint32_t p = picture.At(x, y);
      // The level is the plain average of the three channels: 0xFF0000 gives 255 / 3 = 85, and a
      // grey keeps its own value.
      const int level = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
      darkest = std::min(darkest, level);
    }
  }
  return darkest;
}

std::uint32_t BackgroundAt(HWND top_level, HWND control) {
  headless::Picture picture;
  // Black stands for a failed read, and it fails the comparisons with white.
  if (!headless::ReadPixels(top_level, &picture)) return 0;
  POINT corner{1, 1};
  MapWindowPoints(control, top_level, &corner, 1);
  return picture.At(corner.x, corner.y) & 0xFFFFFF;
}

// A big bold font, so that glyph stems cover whole pixels and show the text colour itself.
void UseBigFont(HWND control) {
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(BkFontPool::GetFont(0x2004)), TRUE);
}

// All three boxes show the prompt, but only prompt="1" draws it grey; "0" and "2" leave it in the
// system's colours. Text set later is black in each case.
TEST_F(EditBox, PromptColouringShowsGreyPromptAndBlackTextOnWhite) {
  struct Case {
    const char* prompt;
    bool grey_prompt;
  };
  const Case cases[] = {{"1", true}, {"0", false}, {"2", false}};
  for (const Case& c : cases) {
    auto* box = Make<CBkWtlEditWapper>(
        std::string(R"(<wtledit pos="0,0,-0,-0" password="1" prompt=")") + c.prompt + "\"/>");
    ASSERT_NE(box, nullptr);
    box->SetPromptText(u"HHH");
    Place(*box, 10, 10, 240, 60);
    box->ShowHostedWindow(TRUE);
    HWND control = ControlOf(box);
    UseBigFont(control);
    EXPECT_EQ(TextOf(control), u"HHH") << "an empty unfocused box shows its prompt";
    // Painting has to happen before the screen is read, or the picture would show the state before
    // the font and the prompt.
    Pump();
    const int prompt_level = DarkestLevel(owner_, control);
    if (c.grey_prompt) {
      // The darkest pixel must lie between 85 and 119, well apart from the limit of 48 used for
      // black text, so the two colours cannot be mistaken for each other.
      EXPECT_GE(prompt_level, 0x55) << c.prompt;
      EXPECT_LE(prompt_level, 0x77) << c.prompt;
    } else {
      EXPECT_LT(prompt_level, 0x30) << c.prompt << ": the system's colours";
    }
    EXPECT_EQ(BackgroundAt(owner_, control), 0xFFFFFFu) << c.prompt;

    SetFocus(control);
    EXPECT_EQ(TextOf(control), u"") << "the prompt goes away with the focus";
    // Set while the box has the focus, so the prompt is already gone, and leaving the box finds
    // text and does not bring it back.
    box->SetText(u"HH");
    SetFocus(host_);  // no caret in the picture
    Pump();
    EXPECT_LT(DarkestLevel(owner_, control), 0x30) << c.prompt << ": typed text is black";
    Destroy(box);
  }
}

TEST_F(EditBox, MainPasswordBoxShowsBlackTypedTextAfterTheFocusClearedItsEmptyPrompt) {
  CBkWtlEditWapper* box = MakeBox(
      R"(id="1005" ctrlid="1005" return="1" prompt="1" changeascmd="1")", RECT{10, 10, 250, 70});
  ASSERT_NE(box, nullptr);
  HWND control = ControlOf(box);
  UseBigFont(control);
  SetFocus(control);
  // The text comes from the keyboard here, where the test above uses SetText, and there is no
  // password attribute, so the letters themselves are drawn.
  Type(u"hhh");
  SetFocus(host_);  // no caret in the picture
  Pump();
  EXPECT_LT(DarkestLevel(owner_, control), 0x30);
  EXPECT_EQ(BackgroundAt(owner_, control), 0xFFFFFFu);
}

// What a box shows, read back from the screen.
std::vector<std::uint32_t> Shown(HWND top_level, HWND control) {
  headless::Picture picture;
  // An empty list marks a failed read. The reference is checked for that, so two failed reads
  // cannot pass as equal pictures.
  if (!headless::ReadPixels(top_level, &picture)) return {};
  RECT rect = RectInParent(control);
  MapWindowPoints(GetParent(control), top_level, reinterpret_cast<POINT*>(&rect), 2);
  std::vector<std::uint32_t> pixels;
  // The whole control is read row by row, edges included, so two boxes of the same size and place
  // can be compared pixel for pixel.
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) pixels.push_back(picture.At(x, y) & 0xFFFFFF);
  }
  return pixels;
}

constexpr const char* kPasswordBox = R"(password="1" prompt="1" id="1005" ctrlid="1005")";

// Text can replace the prompt without any focus change, and the mask must be back before it is
// drawn. The picture is compared as well as the mask character, since a right value alone would
// not show what was painted.
TEST_F(EditBox, PasswordTextThatArrivesWhileThePromptShowsIsDrawnMasked) {
  // The reference: the same box after the user typed four letters (shown as four masks).
  CBkWtlEditWapper* typed = MakeBox(kPasswordBox, RECT{10, 10, 250, 70});
  ASSERT_NE(typed, nullptr);
  UseBigFont(ControlOf(typed));
  SetFocus(ControlOf(typed));
  // Lower case here and upper case in the cases below: the pictures can match only if both texts
  // are drawn as masks.
  Type(u"hhhh");
  SetFocus(host_);
  Pump();
  const std::vector<std::uint32_t> masked = Shown(owner_, ControlOf(typed));
  ASSERT_FALSE(masked.empty());
  // The boxes below take the same rectangle, so the reference must be gone before they are read
  // from the screen.
  Destroy(typed);

  struct Case {
    const char* name;
    void (*give)(CBkWtlEditWapper* box);
  };
  const Case cases[] = {
      {"the owner's SetText", [](CBkWtlEditWapper* box) { box->SetText(u"HHHH"); }},
      {"WM_SETTEXT", [](CBkWtlEditWapper* box) { SetWindowTextW(ControlOf(box), u"HHHH"); }},
      {"EM_REPLACESEL",
       [](CBkWtlEditWapper* box) {
         SendMessageW(ControlOf(box), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"HHHH"));
       }},
  };
  for (const Case& c : cases) {
    CBkWtlEditWapper* box = MakeBox(kPasswordBox, RECT{10, 10, 250, 70});
    ASSERT_NE(box, nullptr);
    HWND control = ControlOf(box);
    UseBigFont(control);
    Pump();
    // The case means something only if the box starts in the prompt state, with the mask off.
    ASSERT_EQ(SendMessageW(control, EM_GETPASSWORDCHAR, 0, 0), 0) << "the prompt shows";
    c.give(box);
    Pump();
    EXPECT_EQ(SendMessageW(control, EM_GETPASSWORDCHAR, 0, 0), u'*') << c.name;
    EXPECT_EQ(Shown(owner_, control), masked) << c.name << ": drawn as the typed password";
    EXPECT_EQ(std::u16string(box->GetText()), u"HHHH") << c.name;
    Destroy(box);
  }
}

// A mask requested through EM_SETPASSWORDCHAR replaces the one from the attribute, even if the
// request comes while the prompt has the mask switched off. Asking for '#' then still reads 0
// while the prompt shows, and '#' once the focus is back.
TEST_F(EditBox, TheOwnersChoiceOfMaskIsWhatComesBackAfterThePrompt) {
  struct Case {
    const char* name;
    WCHAR asked;
    bool while_prompt_shows;  // else asked while focused and typing
  };
  const Case cases[] = {
      {"clear, asked while focused", 0, false},
      {"clear, asked while the prompt shows", 0, true},
      {"another mask, asked while the prompt shows", u'#', true},
  };
  for (const Case& c : cases) {
    CBkWtlEditWapper* box = MakeBox(kPasswordBox);
    ASSERT_NE(box, nullptr);
    HWND control = ControlOf(box);
    // Focusing the box ends the prompt, so the request below reaches a box in its typing state;
    // otherwise it arrives while the prompt is up.
    if (!c.while_prompt_shows) SetFocus(control);
    SendMessageW(control, EM_SETPASSWORDCHAR, c.asked, 0);
    // Emptied and left: the prompt shows, without a mask.
    SetFocus(control);
    box->SetText(u"");
    SetFocus(host_);
    EXPECT_EQ(SendMessageW(control, EM_GETPASSWORDCHAR, 0, 0), 0) << c.name;
    SetFocus(control);
    EXPECT_EQ(SendMessageW(control, EM_GETPASSWORDCHAR, 0, 0), c.asked) << c.name << ", focused";
    SetFocus(host_);
    // Here the prompt ends through new text without the focus, the second way out of it, and the
    // same mask has to come back.
    box->SetText(u"pw");
    EXPECT_EQ(SendMessageW(control, EM_GETPASSWORDCHAR, 0, 0), c.asked) << c.name << ", text set";
    Destroy(box);
  }
}

// The control holds the prompt as its real window text, so GetText has to tell it apart from input
// and must not hand it to the owner as something the user typed.
TEST_F(EditBox, GetTextIsEmptyWhileThePromptShows) {
  CBkWtlEditWapper* box = MakeBox("prompt=\"1\"");
  ASSERT_NE(box, nullptr);
  HWND control = ControlOf(box);
  box->SetPromptText(u"type here");
  ASSERT_EQ(TextOf(control), u"type here");
  EXPECT_EQ(std::u16string(box->GetText()), u"") << "the prompt is not typed text";
  EXPECT_EQ(box->GetInnerText(), u"");
  SetFocus(control);
  Type(u"ab");
  SetFocus(host_);
  EXPECT_EQ(std::u16string(box->GetText()), u"ab");
  // Text equal to the prompt cannot be told apart from it, so it counts as empty although the
  // owner set it.
  box->SetText(u"type here");
  EXPECT_EQ(std::u16string(box->GetText()), u"") << "set to the prompt: the prompt shows";
  SendMessageW(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"!"));
  EXPECT_NE(std::u16string(box->GetText()), u"") << "typed text added to it";
}

TEST_F(EditBox, DisabledStateGreysTheControlAndEnablingRestoresIt) {
  CBkWtlEditWapper* box = MakeBox("prompt=\"1\"");
  ASSERT_NE(box, nullptr);
  HWND control = ControlOf(box);
  Pump();
  EXPECT_EQ(BackgroundAt(owner_, control), 0xFFFFFFu);
  // The first argument holds the state bits to set and the second those to clear, so this disables
  // the box and the later call with the arguments swapped enables it.
  box->ChangeState(ELEM_DISABLED, 0);
  EXPECT_FALSE(IsWindowEnabled(control));
  EXPECT_TRUE(box->GetState() & ELEM_DISABLED);
  Pump();
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  // GetSysColor keeps red in the low byte and the picture keeps it in the high one, so the two are
  // swapped before comparing.
  const std::uint32_t face_rgb = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
  EXPECT_EQ(BackgroundAt(owner_, control), face_rgb);
  box->ChangeState(ELEM_HOVER, 0);
  EXPECT_FALSE(IsWindowEnabled(control)) << "other bits leave it as it is";
  box->ChangeState(0, ELEM_DISABLED);
  EXPECT_TRUE(IsWindowEnabled(control));
  Pump();
  EXPECT_EQ(BackgroundAt(owner_, control), 0xFFFFFFu);
}

// The bar needs more lines than line2scroll, not as many: three lines with a threshold of 3 leave
// it hidden and the fourth brings it up.
TEST_F(EditBox, VerticalScrollBarShowsOnlyWhileTheTextHasMoreLinesThanTheThreshold) {
  CBkWtlEditWapper* box = MakeBox(R"(multiline="1" return="1" verticalscrol="1" line2scroll="3")",
                                  RECT{10, 10, 210, 110});
  ASSERT_NE(box, nullptr);
  HWND control = ControlOf(box);
  SetFocus(control);
  Type(u"a\rb\rc");
  EXPECT_EQ(SendMessageW(control, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(StyleOf(control) & WS_VSCROLL, 0u);
  Type(u"\rd");
  EXPECT_NE(StyleOf(control) & WS_VSCROLL, 0u) << "after the fourth line";

  // Deleting lines changes nothing until the next character.
  SendMessageW(control, EM_SETSEL, 0, 6);  // "a\r\nb\r\n"
  // A line break takes two characters, so the selection from 0 to 6 covers the first two lines,
  // and "c" and "d" remain.
  headless::KeyPress(VK_DELETE, 0);
  Pump();
  EXPECT_EQ(SendMessageW(control, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_NE(StyleOf(control) & WS_VSCROLL, 0u);
  // The character makes the box count again: two lines are not more than 3, so the bar goes.
  Type(u"e");
  EXPECT_EQ(StyleOf(control) & WS_VSCROLL, 0u);
}

// Visibility needs the box's own state and every ancestor to agree. Showing the box under a hidden
// parent must not bring up the control, since a child window would otherwise appear where its
// dialog is not drawn.
TEST_F(EditBox, EditBoxInsideAHiddenDialogStaysHidden) {
  CBkDialog* dialog = MakeDialog(
      "<dlg><dlg id=\"2\" pos=\"0,0,-0,-0\"><wtledit id=\"9\" ctrlid=\"9\" pos=\"10,10,110,30\"/>"
      "</dlg></dlg>");
  ASSERT_NE(dialog, nullptr);
  auto* inner = dialog->FindChildById(2);
  auto* box = dynamic_cast<CBkWtlEditWapper*>(dialog->FindChildById(9));
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(box, nullptr);
  dialog->ShowHostedChildren(TRUE);
  HWND control = ControlOf(box);
  EXPECT_TRUE(IsWindowVisible(control));
  EXPECT_EQ(RectText(RectInParent(control)), "10,10,110,30");

  inner->SendElementMessage(WM_SHOWWINDOW, FALSE);
  EXPECT_FALSE(IsWindowVisible(control));
  box->ShowHostedWindow(TRUE);
  EXPECT_FALSE(IsWindowVisible(control)) << "an ancestor is hidden";
  box->SendElementMessage(WM_SHOWWINDOW, TRUE);
  EXPECT_FALSE(IsWindowVisible(control));
  // The box's own flag records only what was asked of the box itself; a hidden ancestor does not
  // set it.
  EXPECT_FALSE(box->GetState() & ELEM_HIDDEN);

  // The box gets no message of its own here: its flag is clear, so showing the parent is enough to
  // bring the control back.
  inner->SendElementMessage(WM_SHOWWINDOW, TRUE);
  EXPECT_TRUE(IsWindowVisible(control));
  box->SendElementMessage(WM_SHOWWINDOW, FALSE);
  EXPECT_FALSE(IsWindowVisible(control));
  EXPECT_TRUE(box->GetState() & ELEM_HIDDEN);
}

// WM_DESTROY and the real end of the element are separate steps: the message hides the control but
// keeps the window, and only destroying the element destroys it.
TEST_F(EditBox, DestroyingTheBoxFirstTakesItsControlWithIt) {
  CBkWtlEditWapper* box = MakeBox(R"(id="5" ctrlid="5" changeascmd="1")");
  ASSERT_NE(box, nullptr);
  HWND control = ControlOf(box);
  SetFocus(control);
  box->SendElementMessage(WM_DESTROY);
  EXPECT_TRUE(IsWindow(control)) << "WM_DESTROY only hides";
  EXPECT_FALSE(IsWindowVisible(control));
  Destroy(box);
  EXPECT_FALSE(IsWindow(control));
  Type(u"ab");  // nothing left to reach the freed element
  EXPECT_TRUE(owner_.commands.empty());

  // A box made again with the same control id finds its own control.
  CBkWtlEditWapper* again = MakeBox(R"(id="5" ctrlid="5")");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetHostedHwnd(), ControlOf(again));
}

// Here the control dies before its element, the reverse of the test above, so the box must notice
// that its window is gone.
TEST_F(EditBox, HostDestroyedFirstLeavesTheBoxWithoutAControl) {
  CBkWtlEditWapper* box = MakeBox("ctrlid=\"5\"");
  ASSERT_NE(box, nullptr);
  HWND control = ControlOf(box);
  // Destroying a window destroys its children too, and the EDIT control is a child of the host.
  host_.DestroyWindow();
  EXPECT_FALSE(IsWindow(control));
  EXPECT_EQ(std::u16string(box->GetText()), u"");
  // These calls have no control to act on and nothing is checked after them; the test requires
  // only that each one returns and that the box can still be destroyed.
  box->SetText(u"later");
  box->ChangeState(ELEM_DISABLED, 0);
  box->ShowHostedWindow(TRUE);
  Destroy(box);
}

}  // namespace
}  // namespace edit_box_tests
