// The clipboard's text is the CLIPBOARD selection: what another client offers can be read,
// what the program sets another client can read while the program runs.
#include "backend/backend.h"
#include "x11_test_support.h"

namespace x11test {
namespace {

class ClipboardTest : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped()) return;
    if (!HaveProgram("xclip")) GTEST_SKIP() << "skipped: xclip is not installed";
    // The backend opens with the first window.
    hwnd_ = Probe(u"clipboard window");
    backend_ = platform::backend::Current();
    ASSERT_TRUE(backend_);
  }
  HWND hwnd_ = nullptr;
  platform::backend::Backend* backend_ = nullptr;
};

TEST_F(ClipboardTest, TextOfAnotherClientIsRead) {
  // xclip keeps serving in the background until it has answered one request.
  ASSERT_EQ(RunToEnd({"sh", "-c",
                      "printf 'first line\\n第二行' | xclip -selection clipboard -loops 1 -i"}),
            0);
  std::u16string text;
  ASSERT_TRUE(PumpUntil([&] { return backend_->GetClipboardText(&text); }, 3000));
  EXPECT_EQ(text, u"first line\r\n第二行");
}

TEST_F(ClipboardTest, TextSetByTheProgramIsReadByAnotherClient) {
  backend_->SetClipboardText(u"口令 one\r\ntwo");
  std::string output;
  ASSERT_EQ(RunPumping({"xclip", "-selection", "clipboard", "-o"}, 5000, &output), 0);
  EXPECT_EQ(output, "口令 one\ntwo");
  std::u16string back;
  ASSERT_TRUE(backend_->GetClipboardText(&back));
  EXPECT_EQ(back, u"口令 one\r\ntwo");
}

TEST_F(ClipboardTest, AnotherClientTakingTheSelectionReplacesOurText) {
  backend_->SetClipboardText(u"ours");
  ASSERT_EQ(RunToEnd({"sh", "-c", "printf theirs | xclip -selection clipboard -loops 1 -i"}), 0);
  std::u16string text;
  ASSERT_TRUE(
      PumpUntil([&] { return backend_->GetClipboardText(&text) && text == u"theirs"; }, 3000));
}

TEST_F(ClipboardTest, PastedTextArrivesInAnEditControl) {
  ShowWindow(hwnd_, SW_SHOW);
  HWND edit =
      CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 200, 24,
                      hwnd_, reinterpret_cast<HMENU>(1), GetModuleHandleW(nullptr), nullptr);
  if (!edit) GTEST_SKIP() << "skipped: no EDIT window class in this build";
  if (!HaveProgram("xdotool")) GTEST_SKIP() << "skipped: xdotool is not installed";
  SetFocus(edit);
  ASSERT_EQ(RunToEnd({"sh", "-c", "printf '粘贴 text' | xclip -selection clipboard -loops 1 -i"}),
            0);
  ASSERT_EQ(RunPumping({"xdotool", "key", "ctrl+v"}), 0);
  WCHAR text[64] = {};
  PumpUntil([&] {
    GetWindowTextW(edit, text, 64);
    return std::u16string(text) == u"粘贴 text";
  });
  EXPECT_EQ(std::u16string(text), u"粘贴 text");
}

}  // namespace
}  // namespace x11test
