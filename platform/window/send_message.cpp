// Sending messages: window procedures, CallWindowProcW and the subclass chain.
#include "window/message_trace.h"
#include "window/window_state.h"

namespace platform::window {
namespace {

// Delivers messages to window procedures and runs the subclass chain in front of them.
// SetWindowSubclass puts SubclassRouter in the place of the window's procedure and keeps the old
// one in subclassed_proc. Each routed message pushes its own chain position, and DefSubclassProc
// moves it from the newest entry down to the original procedure. A procedure may destroy its
// window, so the window is looked up again before it is used after such a call.
LRESULT CALLBACK SubclassRouter(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  w->subclass_calls.push_back(w->subclasses.size());
  LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
  if ((w = Find(hwnd)) != nullptr && !w->subclass_calls.empty()) w->subclass_calls.pop_back();
  return result;
}

}  // namespace

LRESULT Send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = Find(hwnd);
  if (!w || !w->proc) return 0;
  ThreadQueue& queue = CurrentQueue();
  // Raised before tracing, so the outermost message has depth 1. The counter belongs to the
  // thread's queue and can be lowered even when the window is gone.
  ++queue.send_depth;
  TraceMessage(*w, message, queue.send_depth);
  LRESULT result = w->proc(hwnd, message, wparam, lparam);
  --queue.send_depth;
  return result;
}

}  // namespace platform::window

using namespace platform;
using namespace platform::window;

LRESULT WINAPI SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = Lookup(hwnd);
  if (!w) return 0;
  // A message for another thread's window is refused with an error, not passed across.
  if (w->thread_id != GetCurrentThreadId()) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return 0;
  }
  return Send(hwnd, message, wparam, lparam);
}

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam,
                               LPARAM lparam) {
  if (!proc) return 0;
  return proc(hwnd, message, wparam, lparam);
}

BOOL WINAPI SetWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR ref_data) {
  Window* w = Lookup(hwnd);
  if (!w || !proc || w->thread_id != GetCurrentThreadId()) return FALSE;
  // Procedure and id together are the key. Setting the same pair again changes its data and keeps
  // its place in the chain.
  for (SubclassEntry& e : w->subclasses)
    if (e.proc == proc && e.id == id) {
      e.ref_data = ref_data;
      return TRUE;
    }
  // The router can still be installed with an empty list, when the last entry was removed during a
  // call. Saving it as the original would make it call itself.
  if (w->subclasses.empty() && w->proc != SubclassRouter) {
    w->subclassed_proc = w->proc;
    w->proc = SubclassRouter;
  }
  w->subclasses.push_back(SubclassEntry{proc, id, ref_data});
  return TRUE;
}

BOOL WINAPI GetWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR* ref_data) {
  Window* w = Lookup(hwnd);
  if (!w) return FALSE;
  for (const SubclassEntry& e : w->subclasses)
    if (e.proc == proc && e.id == id) {
      if (ref_data) *ref_data = e.ref_data;
      return TRUE;
    }
  if (ref_data) *ref_data = 0;
  return FALSE;
}

BOOL WINAPI RemoveWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id) {
  Window* w = Lookup(hwnd);
  if (!w) return FALSE;
  for (size_t i = 0; i < w->subclasses.size(); ++i) {
    if (w->subclasses[i].proc != proc || w->subclasses[i].id != id) continue;
    // With entries A, B, C and C running, the position is 2. Removing A moves B to index 0 and the
    // position to 1, so B is still next.
    w->subclasses.erase(w->subclasses.begin() + static_cast<std::ptrdiff_t>(i));
    // Running calls below the removed entry keep their place in the chain.
    for (size_t& position : w->subclass_calls)
      if (position > i) --position;
    // While a routed call is running the router stays, and the outermost DefSubclassProc puts the
    // procedure back.
    if (w->subclasses.empty() && w->subclass_calls.empty() && w->proc == SubclassRouter) {
      w->proc = w->subclassed_proc;
      w->subclassed_proc = nullptr;
    }
    return TRUE;
  }
  return FALSE;
}

LRESULT WINAPI DefSubclassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (w->subclass_calls.empty()) {
    // Called outside a subclass procedure: the original procedure answers.
    WNDPROC original = w->subclassed_proc ? w->subclassed_proc : w->proc;
    return original ? original(hwnd, message, wparam, lparam) : 0;
  }
  const size_t frame = w->subclass_calls.size() - 1;
  const size_t position = w->subclass_calls[frame];
  // Position 0 means that every entry has had its turn.
  if (position == 0 || position > w->subclasses.size()) {
    WNDPROC original = w->subclassed_proc;
    if (!original) return DefWindowProcW(hwnd, message, wparam, lparam);
    return original(hwnd, message, wparam, lparam);
  }
  // Copied, because the procedure may add or remove subclasses and so move the list's elements.
  const SubclassEntry entry = w->subclasses[position - 1];
  // Lowered before the call, so that a DefSubclassProc made inside it reaches the next older
  // entry.
  w->subclass_calls[frame] = position - 1;
  LRESULT result = entry.proc(hwnd, message, wparam, lparam, entry.id, entry.ref_data);
  // Putting the position back lets a procedure call DefSubclassProc twice and reach the same entry
  // both times: 2 drops to 1 for the call and returns to 2.
  if ((w = Find(hwnd)) != nullptr && frame < w->subclass_calls.size() &&
      w->subclass_calls[frame] + 1 == position)
    w->subclass_calls[frame] = position;
  if (w && w->subclasses.empty() && frame == 0 && w->proc == SubclassRouter) {
    // The last subclass went away during the call: the original procedure returns.
    w->proc = w->subclassed_proc;
  }
  return result;
}
