// Posted messages, retrieval in Win32 priority order, waiting, timers.
#include <poll.h>

#include "gdi/glyph_file_cache.h"
#include "window/window_state.h"

namespace platform::window {
namespace {

// A null hwnd accepts messages for any window and for none, -1 accepts only messages without a
// window, and any other handle accepts that window and what IsChild finds below it. The range
// includes both ends, and 0, 0 means no range: first 0x100 with last 0x108 accepts 0x108 but not
// 0x109.
bool MatchesFilter(const MSG& m, HWND hwnd, UINT first, UINT last) {
  if (hwnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
    if (m.hwnd) return false;
  } else if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) {
    return false;
  }
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

// The range half of MatchesFilter, for WM_PAINT and WM_TIMER, which are tested before a message
// exists. It spares the search for a window or timer when the caller could not accept the result.
bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Time and cursor position are read when the message is built. A posted message thus carries the
// moment of posting, while WM_QUIT, WM_PAINT and WM_TIMER, made up on retrieval, carry the moment
// of retrieval.
MSG Stamp(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wparam;
  m.lParam = lparam;
  m.time = GetTickCount();
  GetCursorPos(&m.pt);
  return m;
}

// The oldest match wins, and messages the filter rejects keep their place. The caller must hold
// the queue's mutex.
bool TakeFrom(std::deque<MSG>& queue, MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!MatchesFilter(*it, hwnd, first, last)) continue;
    *msg = *it;
    if (remove) queue.erase(it);
    return true;
  }
  return false;
}

// Timers are not queued: a WM_TIMER is made up here once its timer is due. The list is used
// without q.mutex because the code here reaches it only through the calling thread's own queue.
bool TakeTimer(ThreadQueue& q, MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
  if (!InRange(WM_TIMER, first, last)) return false;
  const DWORD now = GetTickCount();
  for (Timer& t : q.timers) {
    // The signed difference survives the tick count's wrap to zero: with now 0xFFFFFFF0 and
    // next_due 0x10 it is -32, so the timer is not due yet.
    if (static_cast<LONG>(now - t.next_due) < 0) continue;
    MSG m = Stamp(t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc));
    m.time = now;
    if (!MatchesFilter(m, hwnd, first, last)) continue;
    // The next period counts from now, so missed periods collapse into one message: a 100 ms timer
    // due at 1000 but taken at 1350 is next due at 1450. A look without removal leaves the timer
    // due.
    if (remove) t.next_due = now + t.interval;
    *msg = m;
    return true;
  }
  return false;
}

// One attempt at a message, without waiting.
bool TakeMessage(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
  // Backend events come in before the queues are searched, so that what they bring can be found in
  // this same attempt.
  ProcessBackendEvents();
  ThreadQueue& q = CurrentQueue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    // A post from another thread can land after DestroyWindow flushed the window's
    // messages: a dead window's message is dropped here, never retrieved.
    std::erase_if(q.posted, [](const MSG& m) { return m.hwnd && !Find(m.hwnd); });
    // The order of the checks from here on is the priority: posted messages, quit, input, paint,
    // timers. A quit therefore waits until no posted message passes the filter.
    if (TakeFrom(q.posted, msg, hwnd, first, last, remove)) return true;
    // WM_QUIT comes whatever message range the caller filters on, as on Win32.
    if (q.quit) {
      *msg = Stamp(nullptr, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0);
      // Looking without removal leaves the flag set, so the same WM_QUIT is found again; removal
      // hands it out once.
      if (remove) q.quit = false;
      return true;
    }
    if (TakeFrom(q.input, msg, hwnd, first, last, remove)) return true;
  }
  // A filter of -1 asks for messages without a window, and a WM_PAINT always has one.
  if (InRange(WM_PAINT, first, last) && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
    if (HWND target = WindowNeedingPaint(hwnd)) {
      *msg = Stamp(target, WM_PAINT, 0, 0);
      // Only the internal paint request ends on retrieval. The update region stays with the
      // window, where BeginPaint reads it.
      if (remove)
        if (Window* w = Find(target)) w->internal_paint = false;
      return true;
    }
  }
  return TakeTimer(q, msg, hwnd, first, last, remove);
}

// Milliseconds until the next timer is due; -1 without timers.
int NextTimerDelay(const ThreadQueue& q) {
  // A timeout of -1 makes poll wait without limit.
  if (q.timers.empty()) return -1;
  const DWORD now = GetTickCount();
  LONG best = 0x7FFFFFFF;
  // An overdue timer gives a negative difference, which is raised to 0 below: due at 5000 with the
  // clock at 5030 gives -30, hence no wait.
  for (const Timer& t : q.timers) best = std::min<LONG>(best, static_cast<LONG>(t.next_due - now));
  return static_cast<int>(std::max<LONG>(best, 0));
}

// Blocks until a wake, a timeout or, when the backend does the waiting, a backend event. It does
// not report which one, so a caller that needs a message has to look again.
void Sleep(ThreadQueue& q) {
  // A wait for events follows a round of drawing.
  gdi::FlushStartupGlyphs();
  const int timeout = NextTimerDelay(q);
  if (timeout == 0) return;
  bool input_waits = false;
  {
    // The lock covers only this look at the queue. Held during the wait, it would block PostTo,
    // and with it the wake this thread is waiting for.
    std::lock_guard<std::mutex> lock(q.mutex);
    input_waits = !q.input.empty();
  }
  // While an input message the filter passes over waits, no further backend event is taken
  // in, so waiting on the backend would only spin: wait for posts and timers.
  backend::Backend* b = input_waits ? nullptr : backend::Current();
  if (b) {
    b->Wait(q.wake_fd, timeout);
  } else {
    pollfd fd{q.wake_fd, POLLIN, 0};
    poll(&fd, 1, timeout);
  }
}

// The message goes in before the wake, so the woken thread finds it, and the lock is released
// first, so that thread does not run into a held mutex.
bool PostTo(ThreadQueue& q, const MSG& m) {
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.posted.push_back(m);
  }
  q.Wake();
  return true;
}

bool Retrieve(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
  const bool taken = TakeMessage(msg, hwnd, first, last, remove);
  // The paints of this pass are done once the loop moves on to anything else.
  if (!taken || msg->message != WM_PAINT) PresentPendingWindows();
  if (!taken) return false;
  // GetMessageTime and GetMessagePos report from this copy, so a message merely peeked at does not
  // change their answers.
  if (remove) CurrentQueue().last_message = *msg;
  return true;
}

}  // namespace

// Looking in the calling thread's list is enough, because SetTimer refuses a window of another
// thread.
void KillWindowTimers(HWND hwnd) {
  std::erase_if(CurrentQueue().timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

// This clears the calling thread's queue, so it has to run on the window's own thread, whose queue
// PostMessageW fills.
void FlushWindowMessages(HWND hwnd) {
  ThreadQueue& q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  auto for_window = [&](const MSG& m) { return m.hwnd == hwnd; };
  std::erase_if(q.posted, for_window);
  std::erase_if(q.input, for_window);
}

}  // namespace platform::window

using namespace platform;
using namespace platform::window;

BOOL WINAPI PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), message, wparam, lparam);
  if (hwnd == HWND_BROADCAST) {
    // The loop runs over a copy of the list, so a change to top_levels meanwhile cannot invalidate
    // its iterators.
    for (HWND top : std::vector<HWND>(Manager().top_levels))
      PostMessageW(top, message, wparam, lparam);
    return TRUE;
  }
  // Posting comes from any thread while the window's own thread may destroy it: its thread
  // is read under the table's lock.
  DWORD thread_id = 0;
  if (!Manager().windows.Visit(HandleValue(hwnd),
                               [&](const Window& w) { thread_id = w.thread_id; })) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The shared pointer keeps the queue alive until the post is done, even if its thread ends
  // meanwhile.
  std::shared_ptr<ThreadQueue> q = QueueOf(thread_id);
  if (!q) return FALSE;
  return PostTo(*q, Stamp(hwnd, message, wparam, lparam));
}

BOOL WINAPI PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
  std::shared_ptr<ThreadQueue> q = QueueOf(thread_id);
  // A thread may post to itself before it has a queue: CurrentQueue() is called for its effect,
  // then the lookup is repeated. For another thread a missing queue is an error.
  if (!q && thread_id == GetCurrentThreadId()) {
    CurrentQueue();
    q = QueueOf(thread_id);
  }
  if (!q) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return PostTo(*q, Stamp(nullptr, message, wparam, lparam));
}

// Quit is a flag, not a queued message: calls with 3 and then 5 before retrieval give one WM_QUIT
// with wParam 5.
void WINAPI PostQuitMessage(int exit_code) {
  ThreadQueue& q = CurrentQueue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.quit = true;
    q.quit_code = exit_code;
  }
  q.Wake();
}

BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  return Retrieve(msg, hwnd, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !Lookup(hwnd)) return -1;
  ThreadQueue& q = CurrentQueue();
  for (;;) {
    // Draining has to come before the look at the queue. A post that lands after the look then
    // leaves its wake standing and ends the sleep at once; drained afterwards, that wake would be
    // lost and the message left waiting.
    q.Drain();
    if (Retrieve(msg, hwnd, first, last, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    Sleep(q);
  }
}

BOOL WINAPI WaitMessage() {
  ThreadQueue& q = CurrentQueue();
  q.Drain();
  MSG msg;
  if (TakeMessage(&msg, nullptr, 0, 0, false)) return TRUE;
  // TakeMessage was called directly, without the presenting that Retrieve does, so finished
  // drawing must be shown here before the thread sleeps.
  PresentPendingWindows();
  Sleep(q);
  return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
    return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  }
  const UINT vk = static_cast<UINT>(msg->wParam) & 0xFF;
  const char16_t character = Manager().input.typed[vk];
  if (character) {
    // The copy keeps the key message's window, lParam, time and position; only the message number
    // and wParam change.
    MSG m = *msg;
    m.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    m.wParam = character;
    ThreadQueue& q = CurrentQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    // The character comes next, before anything posted later.
    q.posted.push_front(m);
  }
  return TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    // A timer killed since the message was taken does not fire.
    bool alive = false;
    for (const Timer& t : CurrentQueue().timers)
      if (t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc == proc) alive = true;
    // The call comes after the loop over the timers has ended, so the procedure may set or kill
    // timers without disturbing it.
    if (alive) proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (!msg->hwnd) return 0;
  Window* w = Lookup(msg->hwnd);
  if (!w) return 0;
  if (w->thread_id != GetCurrentThreadId()) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return 0;
  }
  return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LONG WINAPI GetMessageTime() {
  return static_cast<LONG>(CurrentQueue().last_message.time);
}

// x goes in the low word and y in the high word, each cut to 16 bits: (-5, 10) gives 0x000AFFFB,
// so callers must read the halves as signed.
DWORD WINAPI GetMessagePos() {
  const POINT p = CurrentQueue().last_message.pt;
  return static_cast<DWORD>(MAKELONG(static_cast<SHORT>(p.x), static_cast<SHORT>(p.y)));
}

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
  if (hwnd) {
    Window* w = Lookup(hwnd);
    if (!w) return 0;
    if (w->thread_id != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  elapse_ms = std::clamp<UINT>(elapse_ms, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  ThreadQueue& q = CurrentQueue();
  // Without a window, the caller's id counts only if it names an existing thread timer, which is
  // then restarted.
  if (!hwnd) {
    bool exists = false;
    for (const Timer& t : q.timers)
      if (!t.hwnd && t.id == id && id != 0) exists = true;
    if (!exists) {
      // A new thread timer gets an id of its own.
      UINT_PTR candidate = 1;
      // Finds the lowest free id from 1 up: with 1, 2 and 4 in use it stops at 3. The break skips
      // the increment, so candidate keeps the free value.
      for (bool taken = true; taken; ++candidate) {
        taken = false;
        for (const Timer& t : q.timers)
          if (!t.hwnd && t.id == candidate) taken = true;
        if (!taken) break;
      }
      id = candidate;
    }
  }
  // Window and id together identify a timer. Setting it again restarts its period in place instead
  // of adding a second one.
  for (Timer& t : q.timers)
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = elapse_ms;
      t.proc = proc;
      t.next_due = GetTickCount() + elapse_ms;
      return hwnd ? (id ? id : 1) : id;
    }
  Timer t;
  t.hwnd = hwnd;
  t.id = id;
  t.interval = elapse_ms;
  t.proc = proc;
  t.next_due = GetTickCount() + elapse_ms;
  q.timers.push_back(t);
  return hwnd ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
  ThreadQueue& q = CurrentQueue();
  const size_t before = q.timers.size();
  std::erase_if(q.timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  // A WM_TIMER already in the queue's past is never queued here, so nothing else to drop.
  return q.timers.size() != before ? TRUE : FALSE;
}
