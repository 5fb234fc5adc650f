/*
 * Drives controls through injected input and records what they tell their parent. A test's keys
 * and clicks go in through the headless layer, Pump hands the resulting messages to the windows,
 * and ParentProc writes the controls' notifications to the one log that Log returns, which tests
 * read or steer by setting a hook or a brush. The fixture resets that log and the clipboard before
 * a test and destroys the windows after it. Tests pump between injecting input and checking its
 * effect.
 */
#include "controls_test_support.h"

#include <chrono>
#include <cstring>

namespace controls_tests {

ParentLog& Log() {
  static ParentLog log;
  return log;
}

std::vector<WORD> ParentLog::CodesFrom(HWND control) const {
  std::vector<WORD> codes;
  for (const Notification& n : commands)
    if (n.control == control) codes.push_back(n.code);
  return codes;
}

namespace {

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  ParentLog& log = Log();
  LRESULT result = 0;
  // A hook sees a message first and, by returning true, ends it with the result it stored;
  // returning false lets the normal recording go on.
  if (log.hook && log.hook(hwnd, message, wparam, lparam, &result)) return result;
  switch (message) {
    case WM_COMMAND:
      // A zero lparam marks a command from a menu or an accelerator, which has no control to
      // record.
      if (lparam)
        log.commands.push_back(Notification{reinterpret_cast<HWND>(lparam), HIWORD(wparam)});
      return 0;
    case WM_NOTIFY:
      log.notify_codes.push_back(reinterpret_cast<NMHDR*>(lparam)->code);
      return 0;
    case WM_CTLCOLOREDIT:
      // With no brush set, the message goes on to DefWindowProcW and the control keeps its default
      // colours.
      if (log.edit_brush) {
        SetTextColor(reinterpret_cast<HDC>(wparam), log.edit_text_color);
        return reinterpret_cast<LRESULT>(log.edit_brush);
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

LPCWSTR ParentClass() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ParentProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
    wc.lpszClassName = u"controls-test-parent";
    registered = RegisterClassExW(&wc) != 0;
  }
  return u"controls-test-parent";
}

}  // namespace

void Pump() {
  MSG msg;
  // The cap of 10000 messages ends the loop even when handling a message keeps posting another.
  for (int guard = 0; guard < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool PumpUntil(const std::function<bool()>& done, int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    // Asks once more at the deadline, so a condition met during the last sleep still counts.
    if (std::chrono::steady_clock::now() >= until) return done();
    Pump();
    if (done()) break;
    Sleep(5);
  }
  return true;
}

POINT OnScreen(HWND hwnd, POINT client) {
  ClientToScreen(hwnd, &client);
  return client;
}

void ClickAt(HWND hwnd, POINT client, int button) {
  const POINT p = OnScreen(hwnd, client);
  platform::headless::MouseMove(p.x, p.y);
  platform::headless::Click(p.x, p.y, button);
}

void Type(const std::u16string& text) {
  for (char16_t c : text) {
    // A small letter uses the key of its capital, so 'c' gives 'A' + 2 = 'C' while the character
    // passed along stays 'c'. Characters outside the listed ones borrow VK_OEM_PERIOD, and their
    // real value travels in the second argument.
    UINT vk = 0;
    if (c >= u'a' && c <= u'z')
      vk = static_cast<UINT>('A' + (c - u'a'));
    else if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
      vk = static_cast<UINT>(c);
    else if (c == u' ')
      vk = VK_SPACE;
    else if (c == u'\r')
      vk = VK_RETURN;
    else
      vk = VK_OEM_PERIOD;
    platform::headless::KeyPress(vk, c);
  }
}

void PressWith(UINT modifier, UINT virtual_key, char16_t character) {
  platform::headless::KeyDown(modifier);
  platform::headless::KeyPress(virtual_key, character);
  platform::headless::KeyUp(modifier);
}

std::u16string TextOf(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  std::u16string text(static_cast<size_t>(n) + 1, u'\0');
  const int got = GetWindowTextW(hwnd, text.data(), n + 1);
  // GetWindowTextW counts the characters without the null, so this drops the extra place made for
  // it.
  text.resize(static_cast<size_t>(got));
  return text;
}

std::pair<DWORD, DWORD> SelectionOf(HWND edit) {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

void PutClipboardText(const std::u16string& text) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
  auto* chars = static_cast<WCHAR*>(GlobalLock(memory));
  std::memcpy(chars, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  GlobalUnlock(memory);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  EXPECT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
  CloseClipboard();
}

std::u16string ClipboardText() {
  std::u16string text;
  if (!OpenClipboard(nullptr)) return u"<not open>";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const WCHAR*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

void ControlsTest::SetUp() {
  ASSERT_TRUE(platform::headless::Use());
  Log() = ParentLog{};
  PutClipboardText(u"");
  parent_ = CreateWindowExW(0, ParentClass(), u"controls", WS_POPUP | WS_VISIBLE, 100, 100, 300,
                            200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent_, nullptr);
  SetActiveWindow(parent_);
  Pump();
}

void ControlsTest::TearDown() {
  // The hook goes before the windows do, since destroying them sends messages to ParentProc and a
  // hook may refer to locals of a test body that has already returned.
  Log().hook = nullptr;
  while (HWND top = GetTopWindow(nullptr)) DestroyWindow(top);
  ReleaseCapture();
  Pump();
  Log() = ParentLog{};
}

// The rectangle gives edges while CreateWindowExW takes a size, so 10,10,210,34 makes a box 200
// wide and 24 high.
HWND ControlsTest::MakeEdit(DWORD style, const std::u16string& text, int id, RECT rect) {
  HWND edit = CreateWindowExW(0, u"EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | style, rect.left,
                              rect.top, rect.right - rect.left, rect.bottom - rect.top, parent_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  EXPECT_NE(edit, nullptr);
  return edit;
}

}  // namespace controls_tests
