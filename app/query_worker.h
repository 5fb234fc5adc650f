// Runs a query's calls on a thread of its own and posts the verdict to a window, so that
// the window's thread never waits for the network.
//
// The thread owns copies of all it uses and holds a reference of its own on the query
// library; it touches no window and no object of its starter. That is what lets the window
// close while a query hangs: a post to a destroyed window fails (its handle is never
// reused), and the close path may unload the library and delete its file under the thread,
// since the thread's reference keeps the library loaded until the call has returned (the
// library is also linked never to unmap) and a deleted file stays mapped.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <win32/windows.h>

#include "query_call.h"

class QueryWorker {
 public:
  // Where query threads leave the count of their answer for the message that carries the
  // verdict; shared with the threads, which may outlive the worker.
  class Counts;

  // Starts `call` on a new thread, which gives back `library` (a reference on the library
  // the call runs in, taken for it; may be null) once the call has returned, then posts
  // `message` to `window` with the verdict in wParam and the query's number in lParam.
  // False when no thread could be made; the reference is given back then.
  bool Start(QueryCall call, HMODULE library, HWND window, UINT message);

  // The answer a posted message carries when it answers the query started last; none for
  // the message of an earlier query.
  std::optional<QueryAnswer> AnswerOf(WPARAM wparam, LPARAM lparam) const;

  // Query threads of the process still running, abandoned ones included; such a thread may
  // be inside the query library.
  static bool ThreadsRunning();
  // Waits until no query thread runs; false when some still does at the limit.
  static bool WaitForThreads(std::chrono::milliseconds limit);
  // Ends the process with `code` at once when a query thread still runs: exit-time
  // destruction (the window layer's tables, the HTTP and TLS libraries' global state, the
  // query library's own tables) must not run under a thread that may still use them.
  // Returns when none runs.
  static void EndProcessIfThreadsRun(int code);

 private:
  std::shared_ptr<Counts> counts_;
  LPARAM latest_ = 0;
};
