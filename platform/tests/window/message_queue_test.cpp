// Sent and posted messages, queue priorities, waiting, timers and key translation.
#include <atomic>
#include <chrono>
#include <thread>

#include "window_test_support.h"

namespace window_tests {
namespace {

// Exercises the message queue of the thread that runs the tests. A test sends, posts or provokes
// messages, then either lets Pump dispatch them and compares the recorder's log, or retrieves them
// itself and inspects the MSG. The recorder is shared between windows, so tests that compare logs
// clear it after setting their windows up, and where an exact order matters they pump first. The
// message numbers below must stay consecutive, because some tests use them as the bounds of a
// retrieval range.
constexpr UINT kFirst = WM_USER + 1;
constexpr UINT kSecond = WM_USER + 2;
constexpr UINT kNested = WM_USER + 3;

class MessageQueue : public WindowTest {};

// Two windows call each other through nested sends; the order vector shows that each inner call
// ran to its end before the outer one went on.
TEST_F(MessageQueue, SendMessageRunsTheProcedureBeforeReturningAndIsReentrant) {
  HWND a = MakeTopLevel(0, 0, 50, 50);
  HWND b = MakeTopLevel(60, 0, 50, 50);
  recorder().Clear();
  std::vector<std::string> order;
  recorder().hook = [&](HWND h, UINT m, WPARAM w, LPARAM, LRESULT* result) {
    if (m == kFirst) {
      order.emplace_back("a enters");
      *result = SendMessageW(b, kNested, w + 1, 0) + 100;
      order.emplace_back("a leaves");
      // True means the hook has answered, so DefWindowProcW does not run and the result set above
      // goes back to the sender.
      return true;
    }
    if (m == kNested) {
      order.emplace_back("b runs");
      *result = static_cast<LRESULT>(w) * 2;
      // Ends the recursion: b gets 2, makes 4 and sends 3 back to a, which makes 6 and sends no
      // further.
      if (w < 3) *result += SendMessageW(h == a ? b : a, kNested, w + 1, 0);
      return true;
    }
    return false;
  };
  // a adds 100 to what b returned, and b returned its own 4 plus the nested 6, so 110 comes back.
  EXPECT_EQ(SendMessageW(a, kFirst, 1, 0), 100 + 4 + 6);
  EXPECT_EQ(order, (std::vector<std::string>{"a enters", "b runs", "b runs", "a leaves"}));
}

TEST_F(MessageQueue, SentMessagesRunAtOncePostedOnesWaitForTheLoopInOrder) {
  HWND w = MakeTopLevel(0, 0, 50, 50);
  // Drains what creating the window left in the queue; the unfiltered comparisons below would
  // otherwise see it.
  Pump();
  recorder().Clear();
  PostMessageW(w, kFirst, 1, 0);
  PostMessageW(w, kSecond, 2, 0);
  SendMessageW(w, kNested, 3, 0);
  // The posts were made first, yet only the sent message has reached the procedure, since nothing
  // has been retrieved so far.
  EXPECT_EQ(recorder().MessagesOf(w), (std::vector<UINT>{kNested}));
  Pump();
  EXPECT_EQ(recorder().MessagesOf(w), (std::vector<UINT>{kNested, kFirst, kSecond}));
}

TEST_F(MessageQueue, PaintComesOnlyWhenNoPostedMessageWaits) {
  HWND w = MakeTopLevel(0, 0, 50, 50);
  Pump();
  // The paint is asked for before the posts, so its last place in the result comes from priority
  // and not from age.
  InvalidateRect(w, nullptr, FALSE);
  PostMessageW(w, kFirst, 0, 0);
  PostMessageW(w, kSecond, 0, 0);
  recorder().Clear();
  Pump();
  EXPECT_EQ(recorder().MessagesOf(w, {kFirst, kSecond, WM_PAINT}),
            (std::vector<UINT>{kFirst, kSecond, WM_PAINT}));
}

TEST_F(MessageQueue, PaintStaysUntilTheWindowIsValidated) {
  HWND w = MakeTopLevel(0, 0, 50, 50);
  Pump();
  InvalidateRect(w, nullptr, FALSE);
  MSG msg;
  // The message is retrieved but not dispatched, so no window procedure gets to validate the
  // window. PM_REMOVE does not clear WM_PAINT, which is produced for as long as an update region
  // exists.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "not validated: WM_PAINT again";
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
  ValidateRect(w, nullptr);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, TimerMessagesComeAfterPostedMessagesAndPaints) {
  HWND w = MakeTopLevel(0, 0, 50, 50);
  Pump();
  ASSERT_EQ(SetTimer(w, 7, USER_TIMER_MINIMUM, nullptr), 7u);
  // Longer than the 10 ms of USER_TIMER_MINIMUM, so the timer is already due when the paint and
  // the post are made.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  InvalidateRect(w, nullptr, FALSE);
  PostMessageW(w, kFirst, 0, 0);
  recorder().Clear();
  MSG msg;
  std::vector<UINT> order;
  // Stops after three messages, because the timer keeps firing and the queue would go on supplying
  // more.
  while (order.size() < 3 && GetMessageW(&msg, nullptr, 0, 0)) {
    order.push_back(msg.message);
    // Dispatching matters for the order: an undispatched WM_PAINT would leave the window invalid
    // and come again ahead of WM_TIMER.
    DispatchMessageW(&msg);
  }
  KillTimer(w, 7);
  EXPECT_EQ(order, (std::vector<UINT>{kFirst, WM_PAINT, WM_TIMER}));
  // WM_TIMER was dispatched last, so it ends the log; its wParam is the timer id.
  EXPECT_EQ(recorder().log.back().wparam, 7u);
}

TEST_F(MessageQueue, QuitComesAfterThePostedMessages) {
  PostThreadMessageW(GetCurrentThreadId(), kFirst, 0, 0);
  // Sets a pending quit state instead of queueing a message, so even kSecond, posted afterwards,
  // is retrieved first.
  PostQuitMessage(42);
  PostThreadMessageW(GetCurrentThreadId(), kSecond, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, kFirst);
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, kSecond);
  // GetMessageW returns zero for WM_QUIT but still fills msg, which is why the exit code can be
  // read below.
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 42u);
}

TEST_F(MessageQueue, QuitIsRetrievedWhateverTheMessageRange) {
  PostThreadMessageW(GetCurrentThreadId(), kFirst, 0, 0);
  PostQuitMessage(7);
  MSG msg;
  // kFirst is outside the range, so nothing posted stands in front of the quit. PM_NOREMOVE leaves
  // the quit pending for the GetMessageW that follows.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, kSecond, kSecond, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT)) << "the range does not hold WM_QUIT back";
  EXPECT_FALSE(GetMessageW(&msg, nullptr, kSecond, kSecond));
  EXPECT_EQ(msg.wParam, 7u);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, kFirst) << "messages outside the range stay queued";
  // The quit was used up by GetMessageW and kFirst by the last peek, so nothing is left.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

// Takes messages out of posting order by window and by range, checking after each step that the
// skipped ones are still there.
TEST_F(MessageQueue, PeekMessageFiltersAndNoRemoveLeaveTheRestQueued) {
  HWND a = MakeTopLevel(0, 0, 50, 50);
  HWND b = MakeTopLevel(60, 0, 50, 50);
  HWND child = MakeChild(a, 5, 0, 0, 10, 10);
  Pump();
  PostMessageW(b, kFirst, 1, 0);
  PostMessageW(child, kSecond, 2, 0);
  PostMessageW(a, kNested, 3, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, kFirst);
  // A window filter includes the window's children.
  ASSERT_TRUE(PeekMessageW(&msg, a, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, child);
  // With no window filter the range alone selects, passing over b's older kFirst.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, kNested, kNested, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, a);
  // Only b's message remains, and the filter on a does not match it.
  EXPECT_FALSE(PeekMessageW(&msg, a, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, kFirst);
}

TEST_F(MessageQueue, GetMessageSleepsUntilAnotherThreadPosts) {
  // Taken here because GetCurrentThreadId inside the lambda would name the worker.
  const DWORD me = GetCurrentThreadId();
  MSG probe;
  PeekMessageW(&probe, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
  // Read before the worker starts, so the measured time covers its whole sleep.
  const auto start = std::chrono::steady_clock::now();
  std::thread poster([me] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PostThreadMessageW(me, kFirst, 9, 0);
  });
  MSG msg;
  const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  // Joined before the checks; destroying a joinable std::thread would end the process.
  poster.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(msg.message, kFirst);
  EXPECT_EQ(msg.wParam, 9u);
  // The bound lies 10 ms below the worker's sleep, which leaves room for timing differences.
  EXPECT_GE(waited, std::chrono::milliseconds(90));
}

// A worker posts to windows while their own thread destroys them: every post either
// reaches the queue or fails with a stale handle, never reading a window that is gone (the
// sanitizer build sees any such read).
TEST_F(MessageQueue, PostsFromAnotherThreadRaceDestructionSafely) {
  constexpr int kWindows = 4000;
  std::atomic<HWND> target{nullptr};
  std::atomic<bool> destroying{false}, stop{false};
  std::atomic<int> posts{0}, delivered{0}, refused{0};
  std::thread poster([&] {
    while (!stop.load()) {
      // The worker posts only while destroying is set. As target is stored before that flag, a
      // worker that sees the flag also sees the new handle.
      if (!destroying.load()) continue;
      if (PostMessageW(target.load(), kFirst, 0, 0))
        ++delivered;
      else
        ++refused;
      ++posts;
    }
  });
  int received = 0;
  MSG msg;
  for (int i = 0; i < kWindows; ++i) {
    HWND w = MakeTopLevel(0, 0, 20, 20);
    target.store(w);
    // Read before the flag is set, so the wait below ends with a post counted from here on and
    // DestroyWindow starts while the worker is active.
    const int before = posts.load();
    destroying.store(true);
    while (posts.load() == before) std::this_thread::yield();
    DestroyWindow(w);
    // target still holds the destroyed handle, so waiting for the count to move again keeps posts
    // coming after the window is gone.
    const int after = posts.load();
    while (posts.load() == after) std::this_thread::yield();
    destroying.store(false);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      if (msg.message == kFirst) ++received;
  }
  // Must precede the join, as the worker loops until it sees this flag.
  stop.store(true);
  poster.join();
  // Drains once more now that the worker has ended and can add nothing.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == kFirst) ++received;
  // Exact only after the join: the worker raises posts in a separate step after the other two
  // counters.
  EXPECT_EQ(delivered.load() + refused.load(), posts.load());
  EXPECT_GE(refused.load(), kWindows);
  // What was posted before each DestroyWindow went with the window.
  EXPECT_EQ(received, 0);
}

TEST_F(MessageQueue, PostingToAThreadWithoutQueueFails) {
  // Relies on this id naming no thread that has a queue.
  EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0u, kFirst, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST_F(MessageQueue, DestroyWindowFlushesTheMessagesPostedToIt) {
  HWND keep = MakeTopLevel(0, 0, 20, 20);
  int dead = 0, kept = 0;
  MSG msg;
  for (int round = 0; round < 200; ++round) {
    HWND w = MakeTopLevel(0, 0, 20, 20);
    PostMessageW(w, kFirst, 0, 0);
    // The message for keep sits between two for w, so the flush has to take out both neighbours
    // and leave it in place.
    PostMessageW(keep, kSecond, 0, 0);
    PostMessageW(w, kSecond, 0, 0);
    DestroyWindow(w);
    // The range covers both numbers posted above, so each round empties the queue of them before
    // the next begins.
    while (PeekMessageW(&msg, nullptr, kFirst, kSecond, PM_REMOVE)) {
      if (msg.hwnd == w) ++dead;
      if (msg.hwnd == keep) ++kept;
    }
  }
  EXPECT_EQ(dead, 0);
  // One message per round for keep, over 200 rounds.
  EXPECT_EQ(kept, 200);  // other windows' messages stay
  DestroyWindow(keep);
}

TEST_F(MessageQueue, DestroyedWindowsTakeNoMessages) {
  HWND w = MakeTopLevel(0, 0, 50, 50);
  DestroyWindow(w);
  EXPECT_FALSE(PostMessageW(w, kFirst, 0, 0));
  // Zero can also be an ordinary result, so the last error is checked as well.
  EXPECT_EQ(SendMessageW(w, kFirst, 0, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// At namespace scope because a timer procedure gets no caller data; it outlives a test, so its
// user clears it first.
std::vector<UINT_PTR> fired;
void CALLBACK TimerCallback(HWND, UINT message, UINT_PTR id, DWORD) {
  if (message == WM_TIMER) fired.push_back(id);
}

TEST_F(MessageQueue, ThreadTimersCallTheirProcedureThroughDispatch) {
  fired.clear();
  // Without a window the id passed in is ignored and a new one is returned; only that one can stop
  // the timer.
  const UINT_PTR id = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, TimerCallback);
  ASSERT_NE(id, 0u);
  MSG msg;
  while (fired.size() < 2 && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  EXPECT_TRUE(KillTimer(nullptr, id));
  EXPECT_EQ(fired, (std::vector<UINT_PTR>{id, id}));
  // The first call removed the timer, so a second finds nothing to stop.
  EXPECT_FALSE(KillTimer(nullptr, id));
}

TEST_F(MessageQueue, KillTimerStopsItAndSetTimerWithTheSameIdReplacesIt) {
  HWND w = MakeTopLevel(0, 0, 50, 50);
  Pump();
  SetTimer(w, 1, 5000, nullptr);
  SetTimer(w, 1, USER_TIMER_MINIMUM, nullptr);  // replaces the slow one
  // Spans two 10 ms periods, yet a single WM_TIMER is expected, since a due timer is not queued
  // once per period.
  std::this_thread::sleep_for(std::chrono::milliseconds(25));
  recorder().Clear();
  Pump();
  EXPECT_EQ(recorder().MessagesOf(w, {WM_TIMER}).size(), 1u) << "expirations coalesce";
  KillTimer(w, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(25));
  recorder().Clear();
  Pump();
  EXPECT_TRUE(recorder().MessagesOf(w, {WM_TIMER}).empty());
}

TEST_F(MessageQueue, TranslateMessageTurnsAKeyDownIntoTheCharacterItTyped) {
  HWND w = MakeTopLevel(0, 0, 50, 50);
  SetFocus(w);
  Pump();
  recorder().Clear();
  // Expected are down, char, up for A and Return, but only down and up for Left and for B, whose
  // character is given as 0: ten messages in all.
  platform::headless::KeyPress('A', u'a');
  platform::headless::KeyPress(VK_LEFT);
  platform::headless::KeyPress(VK_RETURN);
  platform::headless::KeyPress('B', 0);
  Pump();
  EXPECT_EQ(recorder().MessagesOf(w, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
            (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN,
                               WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYUP}));
  std::vector<WPARAM> characters;
  for (const Record& r : recorder().log)
    if (r.message == WM_CHAR) characters.push_back(r.wparam);
  EXPECT_EQ(characters, (std::vector<WPARAM>{u'a', u'\r'}));
}

TEST_F(MessageQueue, MessageTimeAndPositionFollowTheLastRetrievedMessage) {
  // Covers 100 to 149 on both axes, so the pointer position 120,130 falls inside it.
  HWND w = MakeTopLevel(100, 100, 50, 50);
  Pump();
  platform::headless::MouseMove(120, 130);
  MSG msg;
  // Discards whatever comes ahead of the mouse move, so that the move is the last message
  // retrieved when the loop ends.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_MOUSEMOVE) {
  }
  ASSERT_EQ(msg.message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(msg.hwnd, w);
  // GetMessagePos reports screen coordinates: 120,130, not the client position 20,30.
  EXPECT_EQ(GET_X_LPARAM(GetMessagePos()), 120);
  EXPECT_EQ(GET_Y_LPARAM(GetMessagePos()), 130);
  EXPECT_EQ(static_cast<DWORD>(GetMessageTime()), msg.time);
}

}  // namespace
}  // namespace window_tests
