// The probe window class and message pumping for the x11 tests.
#include "x11_test_support.h"

#include <chrono>
#include <thread>

namespace x11test {
namespace {

constexpr LPCWSTR kProbeClass = u"X11ProbeWindow";

// Lives on the heap for as long as its window: CreateProbe allocates it, WM_NCCREATE stores it in
// the window's user data and WM_NCDESTROY deletes it.
struct ProbeData {
  COLORREF fill;
  bool press_moves;
};

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Logged before any handling, so a message sent from within a handler appears after the one that
  // caused it.
  Log().push_back(Logged{hwnd, message, wparam, lparam});
  // Null until WM_NCCREATE has stored the pointer and again after WM_NCDESTROY, so the cases that
  // read it check first.
  auto* data = reinterpret_cast<ProbeData*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint also validates the update region; without it WM_PAINT would keep coming and
      // PumpUntil would never empty the queue.
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      HBRUSH brush = CreateSolidBrush(data ? data->fill : RGB(0, 0, 0));
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (data && data->press_moves) {
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lparam);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      delete data;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The flag is set only on success, so a failed registration is tried again with the next probe.
void RegisterProbeClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ProbeProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kProbeClass;
  registered = RegisterClassExW(&wc) != 0;
}

}  // namespace

std::vector<Logged>& Log() {
  static std::vector<Logged> log;
  return log;
}

// Keeps the order of the log, not that of wanted. A message listed twice in wanted would be
// returned twice.
std::vector<std::pair<UINT, WPARAM>> Filtered(std::initializer_list<UINT> wanted) {
  std::vector<std::pair<UINT, WPARAM>> out;
  for (const Logged& m : Log())
    for (UINT w : wanted)
      if (m.message == w) out.emplace_back(m.message, m.wparam);
  return out;
}

HWND CreateProbe(const std::u16string& title, const ProbeOptions& o) {
  RegisterProbeClass();
  auto* data = new ProbeData{o.fill, o.press_moves};
  HWND hwnd = CreateWindowExW(o.ex_style, kProbeClass, title.c_str(), o.style, o.rect.left,
                              o.rect.top, o.rect.right - o.rect.left, o.rect.bottom - o.rect.top,
                              o.owner, nullptr, GetModuleHandleW(nullptr), data);
  if (!hwnd) delete data;
  return hwnd;
}

// Empties the queue, then tests the condition, then the clock, so done runs at least once even
// with a timeout of 0 and always sees the effect of the messages just dispatched.
bool PumpUntil(const std::function<bool()>& done, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void PumpFor(int milliseconds) {
  // The condition never holds, so this pumps until the time is up.
  PumpUntil([] { return false; }, milliseconds);
}

// The windows here keep responding while the child runs. Returns the child's exit code, or -1 on
// timeout; output is filled in both cases.
int RunPumping(const std::vector<std::string>& argv, int timeout_ms, std::string* output,
               const std::string& input) {
  Child child(argv, input);
  int code = -1;
  const bool ended = PumpUntil([&] { return child.Finished(&code); }, timeout_ms);
  if (output) *output = child.output();
  return ended ? code : -1;
}

Window XWindowOf(Peer& peer, const std::string& title_utf8) {
  Window found = 0;
  // The assignment keeps the window found by the last poll; after two seconds without a match the
  // result is 0.
  PumpUntil([&] { return (found = peer.FindByTitle(title_utf8)) != 0; }, 2000);
  return found;
}

// A test may already have closed some of its windows, hence the IsWindow check. The final pumping
// dispatches what their destruction leaves queued.
void X11Test::TearDown() {
  for (HWND hwnd : windows_)
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  PumpFor(20);
}

}  // namespace x11test
