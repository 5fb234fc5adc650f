// Shared fixtures of the window conformance tests: a class whose procedure records the
// messages it receives, and a message pump.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <win32/windows.h>

#include "platform/headless.h"

namespace window_tests {

struct Record {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// Every window of the recording class logs here; a hook may answer a message instead of
// DefWindowProcW (return true and set the result).
struct Recorder {
  std::vector<Record> log;
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> hook;
  std::vector<UINT> ignored{WM_GETICON, WM_NCHITTEST, WM_SETCURSOR, WM_GETTEXT, WM_GETTEXTLENGTH};

  // Messages of one window, in order, filtered to `wanted` when it is not empty.
  std::vector<UINT> MessagesOf(HWND hwnd, const std::vector<UINT>& wanted = {}) const;
  // "window-name:message-name" entries of all windows, using the names given.
  std::vector<std::string> Trace(const std::vector<std::pair<HWND, std::string>>& names,
                                 const std::vector<UINT>& wanted) const;
  void Clear() { log.clear(); }
};

Recorder& TheRecorder();
const char* MessageName(UINT message);

// The recording class, registered once with the given style (CS_DBLCLKS ...).
LPCWSTR RecordingClass(UINT class_style = 0);

HWND MakeTopLevel(int x, int y, int cx, int cy, DWORD style = WS_POPUP | WS_VISIBLE,
                  UINT class_style = 0, DWORD ex_style = 0);
HWND MakeChild(HWND parent, int id, int x, int y, int cx, int cy,
               DWORD style = WS_CHILD | WS_VISIBLE, UINT class_style = 0);

// Retrieves and dispatches until the queue has nothing (including paints and due timers).
void Pump();

// Destroys every top-level window the test left behind and clears the recorder.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  Recorder& recorder() { return TheRecorder(); }
};

}  // namespace window_tests
