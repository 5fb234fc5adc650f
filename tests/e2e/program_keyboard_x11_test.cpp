// The program used from the keyboard alone on a private X server, as xdotool types: Tab
// walks password box, digest box, "Show password" and the check button without touching
// the message area; the focus frame, Space, the mnemonics shown while Alt is held, the
// Caps Lock notice and Escape, in both languages and with and without a window manager.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/tests/x11/xvfb_server.h"
#include "tests/e2e/program_on_x11.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/test_environment.h"

// After gtest: Xlib's macros clash with gtest's names.
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using program_on_x11::kTitle;
using program_on_x11::TurnOffLeakCheckerOfChildren;
using Pixels = std::vector<std::uint32_t>;

constexpr const char* kEnglishTitle = "Qelmor Online Password Check";
constexpr const char* kTrustNo = R"({"data":{"info":[{"report":{"trust":"no"}}]}})";

// Where the layout puts things in the 320 x 200 window.
struct Area {
  int left, top, right, bottom;
};
constexpr Area kPasswordText{52, 46, 300, 58};
constexpr Area kMessageArea{11, 105, 304, 159};
constexpr Area kShowPassword{10, 168, 170, 193};
constexpr Area kCheckButton{230, 170, 310, 195};

void Keys(const std::vector<std::string>& keys) {
  std::vector<std::string> argv{"xdotool", "key", "--delay", "40"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  EXPECT_EQ(x11test::RunToEnd(argv), 0);
}

// Pixels with a strong red: the leaked verdict's text.
int RedPixels(const Pixels& pixels) {
  int count = 0;
  for (std::uint32_t p : pixels)
    if (((p >> 16) & 0xFF) > 0xB0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60) ++count;
  return count;
}

// The rightmost column holding dark ink inside the area, relative to its left edge.
int InkEnd(const Pixels& pixels, const Area& area) {
  const int width = area.right - area.left;
  int end = -1;
  for (std::size_t i = 0; i < pixels.size(); ++i)
    if ((pixels[i] & 0xFF) < 0x60 && ((pixels[i] >> 8) & 0xFF) < 0x60)
      end = std::max(end, static_cast<int>(i % static_cast<std::size_t>(width)));
  return end;
}

class KeyboardOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::IsolateTestEnvironment();
    if (!x11test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is missing";
    TurnOffLeakCheckerOfChildren();
  }

  // Starts the program in `locale`, with openbox when asked, against `service`.
  void Start(const char* locale, bool window_manager, const std::string& service) {
    const std::string title = std::string(locale).starts_with("zh") ? kTitle : kEnglishTitle;
    std::string why;
    server_ = std::make_unique<x11test::XvfbServer>();
    if (!server_->Start(&why)) GTEST_SKIP() << why;
    if (window_manager && !server_->StartWindowManager(&why)) GTEST_SKIP() << why;
    setenv("CHECKPASS_SERVER", service.c_str(), 1);
    setenv("LC_ALL", locale, 1);
    program_ = std::make_unique<x11test::Child>(std::vector<std::string>{CHECKPASS_PROGRAM});
    peer_ = std::make_unique<x11test::Peer>();
    ASSERT_TRUE(x11test::WaitFor([&] { return (window_ = peer_->FindByTitle(title)) != 0; }));
    ASSERT_TRUE(x11test::WaitFor([&] { return peer_->Viewable(window_); }));
    // The focus waits in the password box once the window is up.
    ASSERT_TRUE(x11test::WaitFor([&] { return !Grab(kPasswordText).empty(); }));
    std::this_thread::sleep_for(300ms);
  }

  Pixels Grab(const Area& a) {
    return program_on_x11::Region(*peer_, window_, a.left, a.top, a.right, a.bottom);
  }
  // Waits until the area's pixels satisfy `done`.
  template <class Condition>
  bool AreaBecomes(const Area& a, Condition done) {
    return x11test::WaitFor([&] { return done(Grab(a)); });
  }
  bool AreaChangesFrom(const Area& a, const Pixels& before) {
    return AreaBecomes(a, [&](const Pixels& now) { return now != before; });
  }
  bool AreaReturnsTo(const Area& a, const Pixels& before) {
    return AreaBecomes(a, [&](const Pixels& now) { return now == before; });
  }
  int WaitForExit() {
    int code = -1;
    EXPECT_TRUE(x11test::WaitFor([&] { return program_->Finished(&code); }))
        << "the program runs on";
    return code;
  }
  fs::path LibraryFile() const {
    return fs::path(std::getenv("XDG_DATA_HOME")) / "checkpass/Templates/cloudsdk.dll";
  }

  std::unique_ptr<x11test::XvfbServer> server_;
  std::unique_ptr<x11test::Child> program_;
  std::unique_ptr<x11test::Peer> peer_;
  Window window_ = 0;
};

// Every step in English, with and without a window manager: the keys reach the window the
// desktop gives the focus, and the window's own keys come before the desktop's.
TEST_F(KeyboardOnX11, TabSpaceMnemonicsCapsLockAndEscapeWorkTheWholeWindow) {
  for (bool window_manager : {false, true}) {
    SCOPED_TRACE(window_manager ? "under openbox" : "without a window manager");
    testsupport::LoopbackHttpServer service(testsupport::Respond(200, kTrustNo));
    Start("en_US.UTF-8", window_manager, service.address());
    if (HasFatalFailure() || IsSkipped()) return;

    EXPECT_EQ(x11test::RunToEnd({"xdotool", "type", "--delay", "40", "abc"}), 0);
    std::this_thread::sleep_for(400ms);
    const Pixels masked = Grab(kPasswordText);
    const Pixels about = Grab(kMessageArea);
    const Pixels check_plain = Grab(kShowPassword);
    const Pixels button_plain = Grab(kCheckButton);

    // To the digest box: neither the message nor the password changes.
    Keys({"Tab"});
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Grab(kMessageArea), about) << "Tab changed the message area";
    EXPECT_EQ(Grab(kPasswordText), masked) << "Tab typed into the password box";
    // To "Show password": its focus frame shows; Space shows the password in clear.
    Keys({"Tab"});
    EXPECT_TRUE(AreaChangesFrom(kShowPassword, check_plain)) << "no focus frame on the check box";
    Keys({"space"});
    EXPECT_TRUE(AreaChangesFrom(kPasswordText, masked)) << "Space did not toggle the check box";
    const Pixels clear = Grab(kPasswordText);
    // To the button: the frame moves with the focus.
    Keys({"Tab"});
    EXPECT_TRUE(AreaChangesFrom(kCheckButton, button_plain)) << "no focus frame on the button";
    const Pixels button_focused = Grab(kCheckButton);
    // Alt held underlines the mnemonic; released, it goes.
    EXPECT_EQ(x11test::RunToEnd({"xdotool", "keydown", "alt"}), 0);
    EXPECT_TRUE(AreaChangesFrom(kCheckButton, button_focused)) << "Alt shows no mnemonic";
    EXPECT_EQ(x11test::RunToEnd({"xdotool", "keyup", "alt"}), 0);
    EXPECT_TRUE(AreaReturnsTo(kCheckButton, button_focused));
    EXPECT_EQ(Grab(kMessageArea), about);

    // Space presses the button: the service is asked and the red verdict shows.
    Keys({"space"});
    ASSERT_TRUE(x11test::WaitFor([&] { return service.connection_count() >= 1; }));
    EXPECT_TRUE(AreaBecomes(kMessageArea, [](const Pixels& p) { return RedPixels(p) > 20; }))
        << "no leaked verdict after Space on the button";
    const Pixels verdict = Grab(kMessageArea);

    // Back to the password box; Caps Lock there puts its notice up and takes it away.
    Keys({"shift+Tab", "shift+Tab", "shift+Tab"});
    std::this_thread::sleep_for(300ms);
    Keys({"Caps_Lock"});
    EXPECT_TRUE(AreaChangesFrom(kMessageArea, verdict)) << "no Caps Lock notice";
    EXPECT_EQ(RedPixels(Grab(kMessageArea)), 0);
    Keys({"Caps_Lock"});
    EXPECT_TRUE(AreaReturnsTo(kMessageArea, verdict)) << "the verdict did not come back";

    // Alt+S toggles "Show password" from anywhere: the mask comes back.
    Keys({"alt+s"});
    EXPECT_TRUE(AreaReturnsTo(kPasswordText, masked)) << "Alt+S did not toggle";
    EXPECT_NE(masked, clear);

    // Escape closes the window as the close button does.
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_FALSE(fs::exists(LibraryFile())) << "Escape did not take the close button's path";
    peer_.reset();
    server_.reset();
  }
}

// In Chinese the mnemonic's letter follows the text as "(S)" while Alt is held, and Escape
// ends the program at once while a query waits on a service that never answers.
TEST_F(KeyboardOnX11, ChineseMnemonicsShowAndEscapeClosesDuringAQuery) {
  testsupport::ScriptedResponse stall;
  stall.never_answer = true;
  testsupport::LoopbackHttpServer service(stall);
  Start("zh_CN.UTF-8", false, service.address());
  if (HasFatalFailure() || IsSkipped()) return;

  const int text_end = InkEnd(Grab(kShowPassword), kShowPassword);
  EXPECT_EQ(x11test::RunToEnd({"xdotool", "keydown", "alt"}), 0);
  EXPECT_TRUE(AreaBecomes(kShowPassword, [&](const Pixels& p) {
    return InkEnd(p, kShowPassword) > text_end + 10;
  })) << "no (S) after the text while Alt is held";
  EXPECT_EQ(x11test::RunToEnd({"xdotool", "keyup", "alt"}), 0);
  EXPECT_TRUE(AreaBecomes(kShowPassword,
                          [&](const Pixels& p) { return InkEnd(p, kShowPassword) == text_end; }));

  EXPECT_EQ(x11test::RunToEnd({"xdotool", "type", "--delay", "40", "abc"}), 0);
  const Pixels button_before = Grab(kCheckButton);
  Keys({"Return"});
  ASSERT_TRUE(x11test::WaitFor([&] { return service.connection_count() >= 1; }));
  EXPECT_TRUE(AreaChangesFrom(kCheckButton, button_before)) << "no query under way";
  const auto asked = std::chrono::steady_clock::now();
  Keys({"Escape"});
  EXPECT_EQ(WaitForExit(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
  EXPECT_FALSE(fs::exists(LibraryFile()));
}

}  // namespace
