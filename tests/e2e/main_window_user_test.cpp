// The window as a user meets it on the headless screen: the focus waits in the password box,
// the digest follows the password whatever changed it, the verdicts read and show as they
// should, and the shown password keeps its descenders inside the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "main_window_fixture.h"
#include "platform/kernel/trace.h"

namespace {

using scenario::kDigestOfAbc;
using scenario::kTrustNo;
using scenario::kTrustYes;
using scenario::MainWindow;
using scenario::ScenarioDlg;
using scenario::WordsOf;
using testsupport::Respond;
namespace headless = platform::headless;

void PutClipboardText(const std::u16string& text) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
  auto* chars = static_cast<WCHAR*>(GlobalLock(memory));
  std::copy(text.begin(), text.end(), chars);
  chars[text.size()] = 0;
  GlobalUnlock(memory);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

// A key pressed with a modifier held; `character` is what the chord types (0 for none).
void Chord(UINT modifier, UINT key, char16_t character) {
  headless::KeyDown(modifier, 0);
  headless::KeyPress(key, character);
  headless::KeyUp(modifier);
}

// The text of a message as the rich text holds it, without its markup.
std::string TextOf(const TiXmlNode& node) {
  std::string text;
  for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling())
    text += child->ToText() ? std::string(child->Value()) : TextOf(*child);
  return text;
}

// Which of the text colours a pixel of text on white was drawn in, antialiased or not: the
// colour whose direction away from white is closest to the pixel's. Null for paper.
const COLORREF* VerdictColourOf(std::uint32_t argb, const std::vector<COLORREF>& colours) {
  const double away[3] = {255.0 - ((argb >> 16) & 0xFF), 255.0 - ((argb >> 8) & 0xFF),
                          255.0 - (argb & 0xFF)};
  const double strength = std::max({away[0], away[1], away[2]});
  if (strength < 64) return nullptr;
  const COLORREF* best = nullptr;
  double best_distance = 1e9;
  for (const COLORREF& colour : colours) {
    const double ink[3] = {255.0 - GetRValue(colour), 255.0 - GetGValue(colour),
                           255.0 - GetBValue(colour)};
    const double ink_strength = std::max({ink[0], ink[1], ink[2]});
    double distance = 0;
    for (int i = 0; i < 3; ++i) {
      const double d = away[i] / strength - ink[i] / ink_strength;
      distance += d * d;
    }
    if (distance < best_distance) {
      best_distance = distance;
      best = &colour;
    }
  }
  return best;
}

TEST_F(MainWindow, TheFocusIsInThePasswordBoxWhenTheWindowFirstShows) {
  ScenarioDlg dialog;
  bool focused = false;
  std::u16string digest;
  dialog.scenario = [&](ScenarioDlg& self) {
    focused = ::GetFocus() == self.EditOf(kElementPasswordBox);
    self.Type("abc");  // no click first
    digest = self.GetElementText(kElementDigestBox);
    self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_TRUE(focused);
  EXPECT_EQ(digest, kDigestOfAbc);
  Release(dialog, true);
}

// The msg trace of typing: each character reaches the digest box as one WM_SETTEXT (one
// digest computed and written), however many notices the password box sends about it.
TEST_F(MainWindow, EachKeystrokeWritesTheDigestBoxOnce) {
  ScenarioDlg dialog;
  std::string output;
  std::u16string digest;
  HWND digest_edit = nullptr, password_edit = nullptr;
  dialog.scenario = [&](ScenarioDlg& self) {
    digest_edit = self.EditOf(kElementDigestBox);
    password_edit = self.EditOf(kElementPasswordBox);
    platform::trace::SetChannels(platform::trace::kMessages);
    ::testing::internal::CaptureStderr();
    self.Type("abc");
    platform::trace::SetChannels(0);
    output = ::testing::internal::GetCapturedStderr();
    digest = self.GetElementText(kElementDigestBox);
    self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  EXPECT_EQ(dialog.DoModal(), 2);
  ASSERT_NE(digest_edit, nullptr);
  // Lines "trace msg: <indent>NAME -> Class 0xHANDLE[ id=N]" of one message to one window.
  auto count = [&output](const char* message, HWND window) {
    char handle[32];
    std::snprintf(handle, sizeof handle, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
    const std::regex line(std::string("trace msg: *") + message + " -> \\S+ " + handle +
                          "( id=[0-9]+)?");
    int n = 0;
    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);)
      if (std::regex_match(text, line)) ++n;
    return n;
  };
  EXPECT_EQ(count("WM_CHAR", password_edit), 3) << output;
  EXPECT_EQ(count("WM_SETTEXT", digest_edit), 3) << output;
  EXPECT_EQ(digest, kDigestOfAbc);
  Release(dialog, true);
}

// Every way of changing the password box's text, each after a verdict about "abc": the digest
// box shows the new text's digest and the verdict gives way to the about message.
TEST_F(MainWindow, TheDigestFollowsEveryChangeOfThePassword) {
  struct Case {
    const char* what;
    bool shown;  // the show-password box is ticked first (a masked box never cuts)
    std::function<void(ScenarioDlg&, HWND edit)> change;
    const char16_t* text;
    const char16_t* digest;
  };
  const POINT inside{20, 6};
  auto menu_item = [inside](char mnemonic) {
    return [inside, mnemonic](ScenarioDlg&, HWND edit) {
      POINT at = inside;
      ::ClientToScreen(edit, &at);
      headless::AdvanceInputClock(1000);
      headless::Click(at.x, at.y, 1);
      headless::KeyPress(static_cast<UINT>(mnemonic), static_cast<char16_t>(mnemonic + 32));
      ScenarioDlg::Pump();
    };
  };
  auto select = [](HWND edit, int start, int end) {
    ::SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(start), end);
  };
  auto keys = [](const std::function<void()>& press) {
    return [press](ScenarioDlg&, HWND) {
      press();
      ScenarioDlg::Pump();
    };
  };
  const char16_t* kXyz = u"D16FB36F0911F878998C136191AF705E";
  const char16_t* kBc = u"5360AF35BDE9EBD8F01F492DC059593C";
  const char16_t* kAb = u"187EF4436122D1CC2F40DC2B92F0EBA0";
  const Case cases[] = {
      {"menu Paste", false,
       [&](ScenarioDlg& self, HWND edit) {
         select(edit, 0, -1);
         menu_item('P')(self, edit);
       },
       u"xyz", kXyz},
      {"menu Delete", false,
       [&](ScenarioDlg& self, HWND edit) {
         select(edit, 0, 1);
         menu_item('D')(self, edit);
       },
       u"bc", kBc},
      {"menu Undo after a paste", false,
       [&](ScenarioDlg& self, HWND edit) {
         select(edit, 2, 3);
         ::SendMessageW(edit, WM_PASTE, 0, 0);
         menu_item('U')(self, edit);
       },
       u"abc", kDigestOfAbc},
      {"menu Cut", true,
       [&](ScenarioDlg& self, HWND edit) {
         select(edit, 2, 3);
         menu_item('T')(self, edit);
       },
       u"ab", kAb},
      {"Ctrl+V", false,
       [&](ScenarioDlg& self, HWND edit) {
         select(edit, 0, -1);
         keys([] { Chord(VK_CONTROL, 'V', 0x16); })(self, edit);
       },
       u"xyz", kXyz},
      {"Ctrl+X", true,
       [&](ScenarioDlg& self, HWND edit) {
         select(edit, 0, 1);
         keys([] { Chord(VK_CONTROL, 'X', 0x18); })(self, edit);
       },
       u"bc", kBc},
      {"Ctrl+Z after a paste", false,
       [&](ScenarioDlg& self, HWND edit) {
         select(edit, 0, -1);
         ::SendMessageW(edit, WM_PASTE, 0, 0);
         keys([] { Chord(VK_CONTROL, 'Z', 0x1A); })(self, edit);
       },
       u"abc", kDigestOfAbc},
      {"Shift+Insert", false,
       [&](ScenarioDlg& self, HWND edit) {
         select(edit, 0, -1);
         keys([] { Chord(VK_SHIFT, VK_INSERT, 0); })(self, edit);
       },
       u"xyz", kXyz},
      {"Shift+Delete", true,
       [&](ScenarioDlg& self, HWND edit) {
         select(edit, 2, 3);
         keys([] { Chord(VK_SHIFT, VK_DELETE, 0); })(self, edit);
       },
       u"ab", kAb},
      {"Delete key", false,
       [&](ScenarioDlg& self, HWND edit) {
         select(edit, 0, 0);
         keys([] { headless::KeyPress(VK_DELETE, 0); })(self, edit);
       },
       u"bc", kBc},
      {"all deleted", false,
       [&](ScenarioDlg& self, HWND edit) {
         select(edit, 0, -1);
         keys([] { headless::KeyPress(VK_DELETE, 0); })(self, edit);
       },
       u"", u""},
  };
  for (const Case& c : cases) {
    PutClipboardText(u"xyz");
    ScenarioDlg dialog;
    std::u16string text, digest;
    std::string before, after;
    dialog.scenario = [&](ScenarioDlg& self) {
      HWND edit = self.EditOf(kElementPasswordBox);
      self.ClickElement(kElementPasswordBox);
      self.Type("abc");
      if (c.shown) self.ClickElement(kElementShowPassword);
      self.ClickElement(kElementQueryButton);
      EXPECT_TRUE(self.WaitForQuery());
      before = self.Message();
      ::SetFocus(edit);
      c.change(self, edit);
      text = self.GetElementText(kElementPasswordBox);
      digest = self.GetElementText(kElementDigestBox);
      after = self.Message();
      self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(digest, c.digest) << c.what;
    EXPECT_NE(before.find(WordsOf(NotLeakedMessage())), std::string::npos) << c.what;
    EXPECT_NE(after.find(WordsOf(Messages().about)), std::string::npos) << c.what << ": " << after;
    Release(dialog, true);
  }
}

// The three verdicts as the user reads and sees them, pinned here as literals: the words from
// the message area, the colour from its painted pixels.
TEST_F(MainWindow, VerdictsShowTheirWordsInTheirColours) {
  struct Case {
    MessagesLanguage language;
    const char* body;
    std::string words;
    COLORREF colour;
  };
  constexpr auto kChinese = MessagesLanguage::kChinese;
  constexpr auto kEnglish = MessagesLanguage::kEnglish;
  // The green verdict names the service that was asked.
  const std::string service = server_.address();
  const Case cases[] = {
      {kChinese, kTrustYes,
       "亲，" + service +
           "的泄漏数据中没有您的口令，但您仍应注意密码的长度、字符的混合以保证密码的安全。",
       RGB(0x00, 0x80, 0x00)},
      {kChinese, kTrustNo, "亲，真的灰常遗憾，您的口令已经被曝光了，请换新的口令。",
       RGB(0xFF, 0x00, 0x00)},
      {kChinese, "", "亲，查询服务的回答无法使用，请稍后再试。", RGB(0x00, 0x00, 0x00)},
      {kEnglish, kTrustYes,
       "Good news: " + service +
           " does not list your password as leaked. Still, a long password with mixed "
           "characters keeps it safe.",
       RGB(0x00, 0x80, 0x00)},
      {kEnglish, kTrustNo,
       "Sorry: your password has been exposed in a leak. Please change it for a new one.",
       RGB(0xFF, 0x00, 0x00)},
      {kEnglish, "", "The query service answered something unusable: please try again later.",
       RGB(0x00, 0x00, 0x00)},
  };
  std::vector<COLORREF> candidates;
  for (const Case& c : cases) candidates.push_back(c.colour);
  for (const Case& c : cases) {
    server_.SetResponse(Respond(200, c.body));
    LoadProgramStrings(c.language);
    ScenarioDlg dialog;
    std::string words;
    std::map<COLORREF, int> ink;
    dialog.scenario = [&](ScenarioDlg& self) {
      self.Type("abc");
      self.ClickElement(kElementQueryButton);
      EXPECT_TRUE(self.WaitForQuery());
      auto* rich = dynamic_cast<CBkRichText*>(
          self.View().FindElement(static_cast<int>(kElementMessageArea)));
      ASSERT_NE(rich, nullptr);
      words = TextOf(rich->GetMarkup());
      ::UpdateWindow(self.m_hWnd);
      headless::Picture picture;
      ASSERT_TRUE(headless::ReadPixels(self.m_hWnd, &picture));
      const RECT area = rich->GetRect();  // the view fills the window
      for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
          if (const COLORREF* colour = VerdictColourOf(picture.At(x, y), candidates))
            ++ink[*colour];
      self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(words, c.words);
    // The strokes are of the verdict's colour, none of another verdict's.
    int all = 0;
    for (const auto& [colour, count] : ink) all += count;
    EXPECT_GT(ink[c.colour], 50) << c.words;
    EXPECT_GE(ink[c.colour] * 10, all * 9) << c.words;
    LoadProgramStrings(kChinese);
    Release(dialog, true);
  }
}

// With the password shown, `gjpqy_` fits the password box: each glyph drawn on its own in the
// box's font stays within the box's height, the baseline leaves room for its descender, and
// in the window its lowest dark row is below the baseline.
TEST_F(MainWindow, TheShownPasswordKeepsItsDescendersInsideTheBox) {
  ScenarioDlg dialog;
  const std::u16string typed = u"gjpqy_";
  RECT box{};
  TEXTMETRICW metrics{};
  std::vector<int> starts;
  std::vector<int> lowest_drawn(typed.size(), -1), lowest_alone(typed.size(), -1);
  std::vector<int> highest_alone(typed.size(), 1000);
  dialog.scenario = [&](ScenarioDlg& self) {
    HWND edit = self.EditOf(kElementPasswordBox);
    self.Type("gjpqy");
    headless::KeyDown(VK_SHIFT, 0);
    headless::KeyPress(VK_OEM_MINUS, u'_');
    headless::KeyUp(VK_SHIFT);
    self.ClickElement(kElementShowPassword);
    ASSERT_EQ(self.GetElementText(kElementPasswordBox), typed);
    ::SetFocus(self.EditOf(kElementDigestBox));  // no caret among the glyphs
    ScenarioDlg::Pump();
    ::UpdateWindow(self.m_hWnd);

    RECT window{};
    ::GetWindowRect(self.m_hWnd, &window);
    ::GetWindowRect(edit, &box);
    ::OffsetRect(&box, -window.left, -window.top);
    auto font = reinterpret_cast<HFONT>(::SendMessageW(edit, WM_GETFONT, 0, 0));
    for (size_t i = 0; i <= typed.size(); ++i) {
      const LRESULT at = ::SendMessageW(edit, EM_POSFROMCHAR, i < typed.size() ? i : i - 1, 0);
      starts.push_back(box.left + static_cast<SHORT>(LOWORD(at)));
    }
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, 40, 40);
    HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap);
    HGDIOBJ old_font = ::SelectObject(dc, font);
    ::GetTextMetricsW(dc, &metrics);
    for (size_t i = 0; i < typed.size(); ++i) {
      RECT all{0, 0, 40, 40};
      ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
      ::SetTextColor(dc, RGB(0, 0, 0));
      ::TextOutW(dc, 10, 0, &typed[i], 1);
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
          if (GetRValue(::GetPixel(dc, x, y)) < 128) {
            lowest_alone[i] = std::max(lowest_alone[i], y);
            highest_alone[i] = std::min(highest_alone[i], y);
          }
    }
    ::SelectObject(dc, old_font);
    ::SelectObject(dc, old_bitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);

    headless::Picture picture;
    ASSERT_TRUE(headless::ReadPixels(self.m_hWnd, &picture));
    for (size_t i = 0; i < typed.size(); ++i) {
      const int right = i + 1 < typed.size() ? starts[i + 1] : starts[i] + metrics.tmMaxCharWidth;
      for (int y = box.top; y < box.bottom; ++y)
        for (int x = starts[i]; x < right; ++x)
          if (((picture.At(x, y) >> 16) & 0xFF) < 128)
            lowest_drawn[i] = std::max(lowest_drawn[i], y - static_cast<int>(box.top));
    }
    self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_EQ(box.bottom - box.top, 12);
  EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, 12);
  for (size_t i = 0; i < typed.size(); ++i) {
    const char glyph = static_cast<char>(typed[i]);
    EXPECT_GE(highest_alone[i], 0) << glyph;
    EXPECT_LT(lowest_alone[i], box.bottom - box.top) << glyph << " leaves the box";
    EXPECT_GE(lowest_alone[i], metrics.tmAscent) << glyph << " has no descender";
    EXPECT_EQ(lowest_drawn[i], lowest_alone[i]) << glyph << " is cut or blurred in the window";
  }
  Release(dialog, true);
}

}  // namespace
