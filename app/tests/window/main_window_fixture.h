// The main window run modally on the headless screen with a test's steps, against a
// loopback query service: the fixture of the window's end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <platform/headless.h>
#include <skinui/bk_font_pool.h>
#include <skinui/bk_rich_text.h>
#include <skinui/bk_skins.h>
#include <skinui/bk_string.h>
#include <skinui/bk_style.h>
#include <tinyxml.h>

#include "check_messages.h"
#include "main_dlg.h"
#include "tests/support/loopback_http_server.h"

namespace main_window_tests {

namespace headless = platform::headless;
using testsupport::LoopbackHttpServer;
using testsupport::Respond;

inline constexpr UINT kRunScenario = WM_APP + 7;
inline constexpr const char* kTrustNo = R"({"data":{"info":[{"report":{"trust":"no"}}]}})";
inline constexpr const char* kTrustYes = R"({"data":{"info":[{"report":{"trust":"yes"}}]}})";
inline constexpr const char16_t* kDigestOfAbc = u"900150983CD24FB0D6963F7D28E17F72";

inline std::string Utf8(const char16_t* text) {
  std::u16string wide(text);
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

// The words of a message without its markup.
inline std::string WordsOf(const char16_t* markup) {
  std::string words, bytes = Utf8(markup);
  bool inside_tag = false;
  for (char c : bytes) {
    if (c == '<') inside_tag = true;
    if (!inside_tag) words += c;
    if (c == '>') inside_tag = false;
  }
  return words;
}

// The file system path of a path the program built (its separators may be '\\').
inline std::filesystem::path FilePath(const std::u16string& path) {
  std::string bytes = Utf8(path.c_str());
  for (char& c : bytes)
    if (c == '\\') c = '/';
  return bytes;
}

// The main window with a test's steps run once its modal loop is going.
class ScenarioDlg : public CMainDlg {
 public:
  std::function<void(ScenarioDlg&)> scenario;
  bool shaped_after_first_size = false;

  BEGIN_MSG_MAP(ScenarioDlg)
  MESSAGE_HANDLER(WM_INITDIALOG, OnInit)
  MESSAGE_HANDLER(kRunScenario, OnRun)
  CHAIN_MSG_MAP(CMainDlg)
  END_MSG_MAP()

  // Lets the loop turn queued input into messages and handle them.
  static void Pump() {
    MSG msg{};
    for (int round = 0; round < 3; ++round)
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
  }

  // Screen centre of an element.
  POINT CentreOf(UINT id) {
    const RECT& rect = View().FindElement(static_cast<int>(id))->GetRect();
    POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ::ClientToScreen(View().m_hWnd, &point);
    return point;
  }
  void ClickElement(UINT id) {
    const POINT point = CentreOf(id);
    // Far enough from any earlier click not to make a double click of it.
    headless::AdvanceInputClock(1000);
    headless::Click(point.x, point.y);
    Pump();
  }
  void Type(const std::string& keys) {
    for (char key : keys) {
      if (key == ' ')
        headless::KeyPress(VK_SPACE);
      else
        headless::KeyPress(static_cast<UINT>(key - 'a' + 'A'));
    }
    Pump();
  }
  HWND EditOf(UINT id) {
    auto* box = dynamic_cast<CBkWtlEditWapper*>(View().FindElement(static_cast<int>(id)));
    return box ? *box->GetControlHwnd() : nullptr;
  }
  // The message area's markup as XML text.
  std::string Message() {
    auto* rich =
        dynamic_cast<CBkRichText*>(View().FindElement(static_cast<int>(kElementMessageArea)));
    if (!rich) return {};
    TiXmlPrinter printer;
    rich->GetMarkup().Accept(&printer);
    return printer.Str();
  }

 private:
  LRESULT OnInit(UINT, WPARAM, LPARAM, BOOL& handled) {
    PostMessage(kRunScenario);
    handled = FALSE;
    return 0;
  }
  LRESULT OnRun(UINT, WPARAM, LPARAM, BOOL&) {
    shaped_after_first_size = headless::StateOf(m_hWnd).has_shape;
    if (scenario) scenario(*this);
    return 0;
  }
};

class MainWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BkFontPool::ResetDefaultFont();
    BkSkinPool::Load();
    BkStylePool::Load();
    BkString::Load();
  }
  void SetUp() override { setenv("CHECKPASS_SERVER", server_.address().c_str(), 1); }

  // Frees what the program leaves to the process's end: the query object and, after a
  // system close, the loaded library and its file.
  static void Release(ScenarioDlg& dialog, bool object_alive) {
    if (object_alive) delete static_cast<ICloudScanEx*>(dialog.Binding().QueryObject());
    if (dialog.Binding().LibraryHandle()) dialog.Binding().UnloadAndDelete();
  }
  static void DeleteQueryObject(ScenarioDlg& dialog) {
    delete static_cast<ICloudScanEx*>(dialog.Binding().QueryObject());
  }

  LoopbackHttpServer server_{Respond(200, kTrustYes)};
  BkWinManager manager_;
};

}  // namespace main_window_tests
