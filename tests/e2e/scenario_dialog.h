// The main window run as the program runs it, with a test's steps played once its modal
// loop is going, on the headless screen: injected clicks and keys, the loop pumped, the
// message area's markup read back. Shared by the window tests and the benchmarks.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <platform/headless.h>
#include <skinui/bk_font_pool.h>
#include <skinui/bk_rich_text.h>
#include <skinui/bk_skins.h>
#include <skinui/bk_style.h>
#include <tinyxml.h>

#include "main_dlg.h"
#include "program_strings.h"

namespace scenario {

namespace headless = platform::headless;

// The service's answers for a password that is not leaked and for one that is.
inline constexpr const char* kTrustYes = R"({"data":{"info":[{"report":{"trust":"yes"}}]}})";
inline constexpr const char* kTrustNo = R"({"data":{"info":[{"report":{"trust":"no"}}]}})";

// The framework's resources, loaded as the program loads them before its window.
inline void LoadProgramResources() {
  BkFontPool::ResetDefaultFont();
  BkSkinPool::Load();
  BkStylePool::Load();
  LoadProgramStrings(MessagesLanguage::kChinese);
}

// The check's texts of the loaded string table.
inline const CheckMessages& ProgramMessages() {
  static const CheckMessages messages = CheckMessagesFromStringTable();
  return messages;
}

inline std::string Utf8(const std::u16string& wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

// The words of a message without its markup.
inline std::string WordsOf(const std::u16string& markup) {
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
  std::string bytes = Utf8(path);
  for (char& c : bytes)
    if (c == '\\') c = '/';
  return bytes;
}

// The main window with a test's steps run once its modal loop is going.
class ScenarioDlg : public CMainDlg {
 public:
  static constexpr UINT kRunScenario = WM_APP + 7;

  std::function<void(ScenarioDlg&)> scenario;
  bool shaped_after_first_size = false;

  BEGIN_MSG_MAP(ScenarioDlg)
  MESSAGE_HANDLER(WM_INITDIALOG, OnInit)
  MESSAGE_HANDLER(kRunScenario, OnRun)
  CHAIN_MSG_MAP(CMainDlg)
  END_MSG_MAP()

  // Lets the loop turn queued input into messages and handle them; the count of WM_PAINT
  // messages served.
  static int Pump() {
    MSG msg{};
    int paints = 0;
    for (int round = 0; round < 3; ++round)
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_PAINT) ++paints;
        // The dialog keys, as the modal loop offers them.
        if (running_ && running_->PreTranslateMessage(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
    return paints;
  }
  // Pumps until `done` holds, at most `limit` (a guard against a hang, not a measure).
  static bool PumpUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (Pump() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Serves the loop until the running query's verdict has been handled.
  bool WaitForQuery() {
    return PumpUntil([this] { return !QueryRunning(); });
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
  // Presses the keys of lower-case letters and spaces.
  static void PressKeys(const std::string& keys) {
    for (char key : keys) {
      if (key == ' ')
        headless::KeyPress(VK_SPACE);
      else
        headless::KeyPress(static_cast<UINT>(key - 'a' + 'A'));
    }
  }
  void Type(const std::string& keys) {
    PressKeys(keys);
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
    running_ = this;
    if (scenario) scenario(*this);
    running_ = nullptr;
    return 0;
  }

  // The dialog whose steps run now.
  static inline ScenarioDlg* running_ = nullptr;
};

}  // namespace scenario
