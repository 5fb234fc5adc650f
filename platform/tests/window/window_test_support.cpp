/*
 * Lets a test create windows and afterwards check which messages they received, in order. Windows
 * made by MakeTopLevel and MakeChild use classes from RecordingClass, whose shared procedure logs
 * a message to one process-wide recorder, offers it to the test's hook and otherwise passes it to
 * DefWindowProcW. Pump drives posted messages through that procedure, and MessagesOf and Trace
 * read the log back. Because recorder and window classes outlive a single test, SetUp and TearDown
 * reset the log and hook and remove leftover windows.
 */
#include "window_test_support.h"

#include <map>

namespace window_tests {

Recorder& TheRecorder() {
  // A single instance is shared because the window procedure is a plain callback that is handed no
  // recorder.
  static Recorder recorder;
  return recorder;
}

const char* MessageName(UINT message) {
  switch (message) {
    case WM_CREATE:
      return "WM_CREATE";
    case WM_DESTROY:
      return "WM_DESTROY";
    case WM_MOVE:
      return "WM_MOVE";
    case WM_SIZE:
      return "WM_SIZE";
    case WM_ACTIVATE:
      return "WM_ACTIVATE";
    case WM_SETFOCUS:
      return "WM_SETFOCUS";
    case WM_KILLFOCUS:
      return "WM_KILLFOCUS";
    case WM_ENABLE:
      return "WM_ENABLE";
    case WM_PAINT:
      return "WM_PAINT";
    case WM_CLOSE:
      return "WM_CLOSE";
    case WM_ERASEBKGND:
      return "WM_ERASEBKGND";
    case WM_SHOWWINDOW:
      return "WM_SHOWWINDOW";
    case WM_GETMINMAXINFO:
      return "WM_GETMINMAXINFO";
    case WM_WINDOWPOSCHANGING:
      return "WM_WINDOWPOSCHANGING";
    case WM_WINDOWPOSCHANGED:
      return "WM_WINDOWPOSCHANGED";
    case WM_NCCREATE:
      return "WM_NCCREATE";
    case WM_NCDESTROY:
      return "WM_NCDESTROY";
    case WM_NCCALCSIZE:
      return "WM_NCCALCSIZE";
    case WM_NCACTIVATE:
      return "WM_NCACTIVATE";
    case WM_MOUSEACTIVATE:
      return "WM_MOUSEACTIVATE";
    case WM_TIMER:
      return "WM_TIMER";
    case WM_MOUSEMOVE:
      return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN:
      return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
      return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK:
      return "WM_LBUTTONDBLCLK";
    case WM_MOUSELEAVE:
      return "WM_MOUSELEAVE";
    case WM_CAPTURECHANGED:
      return "WM_CAPTURECHANGED";
    case WM_KEYDOWN:
      return "WM_KEYDOWN";
    case WM_KEYUP:
      return "WM_KEYUP";
    case WM_CHAR:
      return "WM_CHAR";
    case WM_SYSKEYDOWN:
      return "WM_SYSKEYDOWN";
    case WM_PARENTNOTIFY:
      return "WM_PARENTNOTIFY";
    case WM_USER:
      return "WM_USER";
    // Messages without a case share this name, so a trace cannot tell them apart.
    default:
      return "other";
  }
}

std::vector<UINT> Recorder::MessagesOf(HWND hwnd, const std::vector<UINT>& wanted) const {
  std::vector<UINT> result;
  for (const Record& r : log) {
    if (r.hwnd != hwnd) continue;
    // An empty list means no filter here. Trace differs: there an empty list matches nothing and
    // gives an empty result.
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), r.message) == wanted.end())
      continue;
    result.push_back(r.message);
  }
  return result;
}

std::vector<std::string> Recorder::Trace(const std::vector<std::pair<HWND, std::string>>& names,
                                         const std::vector<UINT>& wanted) const {
  std::vector<std::string> result;
  for (const Record& r : log) {
    if (std::find(wanted.begin(), wanted.end(), r.message) == wanted.end()) continue;
    // Windows absent from the list show as "?". If a handle is listed twice, the later name wins.
    std::string name = "?";
    for (const auto& [h, n] : names)
      if (h == r.hwnd) name = n;
    result.push_back(name + ":" + MessageName(r.message));
  }
  return result;
}

namespace {

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Recorder& r = TheRecorder();
  // Logging comes before any handling, so messages sent while this one is handled appear after it
  // in the log.
  if (std::find(r.ignored.begin(), r.ignored.end(), message) == r.ignored.end())
    r.log.push_back(Record{hwnd, message, wparam, lparam});
  LRESULT result = 0;
  // A hook that returns true without setting the result answers 0. When it returns false, whatever
  // it stored in the result is dropped.
  if (r.hook && r.hook(hwnd, message, wparam, lparam, &result)) return result;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

LPCWSTR RecordingClass(UINT class_style) {
  // Registering the same class name twice fails, so the names are cached by style. The map also
  // owns the strings: its entries do not move when others are added, so returned pointers stay
  // valid.
  static std::map<UINT, std::u16string> names;
  auto it = names.find(class_style);
  if (it != names.end()) return it->second.c_str();
  // Each style gets a class of its own, for example "recording-0" for the default and
  // "recording-8" for CS_DBLCLKS.
  std::u16string name = u"recording-";
  for (char c : std::to_string(class_style)) name.push_back(static_cast<char16_t>(c));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = class_style;
  wc.lpfnWndProc = RecordingProc;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name.c_str();
  EXPECT_NE(RegisterClassExW(&wc), 0);
  return names.emplace(class_style, name).first->second.c_str();
}

HWND MakeTopLevel(int x, int y, int cx, int cy, DWORD style, UINT class_style, DWORD ex_style) {
  HWND hwnd = CreateWindowExW(ex_style, RecordingClass(class_style), u"top", style, x, y, cx, cy,
                              nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(hwnd, nullptr);
  return hwnd;
}

HWND MakeChild(HWND parent, int id, int x, int y, int cx, int cy, DWORD style, UINT class_style) {
  // For a child window the menu argument carries the control id. It is widened to pointer size
  // before the cast to a handle.
  HWND hwnd = CreateWindowExW(0, RecordingClass(class_style), u"child", style, x, y, cx, cy, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  EXPECT_NE(hwnd, nullptr);
  return hwnd;
}

void Pump() {
  MSG msg;
  // The limit ends the loop for a window that never validates its update region, which would
  // otherwise get WM_PAINT without end.
  for (int guard = 0; guard < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void WindowTest::SetUp() {
  ASSERT_TRUE(platform::headless::Use());
  // Messages still queued are delivered before the log is cleared, so they cannot show up in the
  // new test.
  Pump();
  TheRecorder().Clear();
  TheRecorder().hook = nullptr;
}

void WindowTest::TearDown() {
  // The hook goes first: it may refer to local variables of the finished test, and the destruction
  // below sends messages.
  TheRecorder().hook = nullptr;
  while (HWND top = GetTopWindow(nullptr)) DestroyWindow(top);
  ReleaseCapture();
  Pump();
  // Release any key or button a test left down.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  // Cleared last, because destroying windows and pumping add entries of their own.
  TheRecorder().Clear();
}

}  // namespace window_tests
