// Message-only windows and the thread's queue: posted messages in order, sent ones at once,
// and what DestroyWindow leaves behind. Message-only windows need no display, here or
// under Wine.
#include <vector>

#include "tests/support/oracle/oracle.h"

namespace {

using oracle::W;

// Both numbers lie above WM_USER, so RecordingProc logs them, and they are neighbours, so the
// filter range kFirst to kSecond takes these two and nothing else.
constexpr UINT kFirst = WM_USER + 1;
constexpr UINT kSecond = WM_USER + 2;

// Shared by all windows of the class and holding only message numbers, not handles. A test that
// reads it must clear it first.
std::vector<UINT> received;

// The answer wparam + 1 lets a sender see that this procedure replied. Messages below WM_USER go
// to the default handling unlogged; creating a window depends on that, since WM_NCCREATE needs a
// nonzero answer.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message >= WM_USER) {
    received.push_back(message);
    return static_cast<LRESULT>(wparam + 1);
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

const char16_t* ClassName() {
  // The static makes registration happen once, on the first call; registering the same name again
  // would fail.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = W(u"OracleRecorder");
    return RegisterClassExW(&wc) != 0;
  }();
  return registered ? u"OracleRecorder" : u"";
}

HWND MakeMessageWindow() {
  // HWND_MESSAGE as the parent is what makes the window message-only.
  return CreateWindowExW(0, W(ClassName()), W(u""), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// Peeking returns false on an empty queue, so the loop ends there; GetMessageW would wait for
// more.
void DispatchAll() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace

ORACLE_TEST(PostedMessagesWaitSentOnesRunAtOnce) {
  HWND window = MakeMessageWindow();
  ORACLE_CHECK(window != nullptr);
  if (!window) return;
  // Drops what is still queued or logged, so the exact lists below start from nothing.
  DispatchAll();
  received.clear();
  ORACLE_CHECK(PostMessageW(window, kFirst, 0, 0));
  ORACLE_CHECK(PostMessageW(window, kSecond, 0, 0));
  // The window belongs to this thread, so the procedure runs inside the call, ahead of the two
  // messages already posted. It answers 41 + 1.
  ORACLE_EQ(SendMessageW(window, kSecond, 41, 0), 42);
  ORACLE_CHECK(received == std::vector<UINT>{kSecond});
  DispatchAll();
  ORACLE_CHECK((received == std::vector<UINT>{kSecond, kFirst, kSecond}));
  // A filter leaves what it does not match in the queue.
  ORACLE_CHECK(PostMessageW(window, kFirst, 0, 0));
  ORACLE_CHECK(PostMessageW(window, kSecond, 0, 0));
  MSG msg{};
  // The filter reaches past the older kFirst to take kSecond. The peek after it uses PM_NOREMOVE,
  // so kFirst is still there for the one that removes it.
  ORACLE_CHECK(PeekMessageW(&msg, nullptr, kSecond, kSecond, PM_REMOVE));
  ORACLE_EQ(msg.message, kSecond);
  ORACLE_CHECK(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  ORACLE_EQ(msg.message, kFirst);
  ORACLE_CHECK(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  ORACLE_CHECK(!PeekMessageW(&msg, nullptr, kFirst, kSecond, PM_REMOVE));
  DestroyWindow(window);
}

ORACLE_TEST(DestroyWindowFlushesWhatWasPostedToIt) {
  HWND keep = MakeMessageWindow();
  ORACLE_CHECK(keep != nullptr);
  if (!keep) return;
  int dead = 0, kept = 0, made = 0;
  for (int round = 0; round < 200; ++round) {
    HWND window = MakeMessageWindow();
    if (!window) continue;
    ++made;
    PostMessageW(window, kFirst, 0, 0);
    // Placed between two messages for the window about to go, so the flush has to pick by window
    // and cannot simply drop the end of the queue.
    PostMessageW(keep, kSecond, 0, 0);
    PostMessageW(window, kSecond, 0, 0);
    DestroyWindow(window);
    MSG msg;
    // A null window means any window of this thread, so a message left behind for the destroyed
    // one would show up here and be counted as dead.
    while (PeekMessageW(&msg, nullptr, kFirst, kSecond, PM_REMOVE)) {
      if (msg.hwnd == window) ++dead;
      if (msg.hwnd == keep) ++kept;
    }
  }
  ORACLE_EQ(made, 200);
  ORACLE_EQ(dead, 0);
  ORACLE_EQ(kept, 200);
  // A destroyed window takes nothing more.
  HWND gone = MakeMessageWindow();
  // The handle value is kept on purpose: the calls below check how a stale one is refused.
  DestroyWindow(gone);
  SetLastError(0);
  ORACLE_CHECK(!PostMessageW(gone, kFirst, 0, 0));
  ORACLE_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  ORACLE_CHECK(!IsWindow(gone));
  DestroyWindow(keep);
}

ORACLE_TEST(ThreadMessagesAndQuit) {
  ORACLE_CHECK(PostThreadMessageW(GetCurrentThreadId(), kFirst, 5, 6));
  // The quit request does not overtake the message posted before it, so the first peek still gives
  // kFirst, without a window because it was posted to the thread.
  PostQuitMessage(3);
  MSG msg{};
  ORACLE_CHECK(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  ORACLE_CHECK(msg.hwnd == nullptr);
  ORACLE_EQ(msg.message, kFirst);
  ORACLE_EQ(msg.wParam, 5u);
  // WM_QUIT comes whatever range the filter asks for.
  ORACLE_CHECK(PeekMessageW(&msg, nullptr, kSecond, kSecond, PM_REMOVE));
  ORACLE_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  ORACLE_EQ(msg.wParam, 3u);
  SetLastError(0);
  ORACLE_CHECK(!PostThreadMessageW(0x7FFFFFF0u, kFirst, 0, 0));
  ORACLE_DEPARTURE(oracle::kWine,
                   "the documentation: ERROR_INVALID_THREAD_ID; Wine sets ERROR_INVALID_PARAMETER");
  ORACLE_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}
