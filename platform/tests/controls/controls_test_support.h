// Fixtures of the controls' conformance tests: a parent window that records the
// notifications its controls send and answers WM_CTLCOLOREDIT as a test asks, injected
// input helpers and a message pump.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <win32/commctrl.h>
#include <win32/windows.h>

#include "platform/headless.h"

namespace controls_tests {

struct Notification {
  HWND control;
  WORD code;
};

// What the parent window saw and how it answers.
struct ParentLog {
  std::vector<Notification> commands;  // WM_COMMAND from controls
  std::vector<UINT> notify_codes;      // WM_NOTIFY codes
  HBRUSH edit_brush = nullptr;         // answer to WM_CTLCOLOREDIT, null: default
  COLORREF edit_text_color = 0;
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> hook;

  std::vector<WORD> CodesFrom(HWND control) const;
};

ParentLog& Log();

// Retrieves, translates and dispatches until nothing is left.
void Pump();
// Pumps until `done` holds or `timeout_ms` passed; the answer of `done` at the end.
bool PumpUntil(const std::function<bool()>& done, int timeout_ms);

// Screen point of a client point of a window.
POINT OnScreen(HWND hwnd, POINT client);
// Injected input, at client points of `hwnd`.
void ClickAt(HWND hwnd, POINT client, int button = 0);
// Types text as key presses producing the characters.
void Type(const std::u16string& text);
// A key pressed with Control (or Shift) held: `character` is what the combination types.
void PressWith(UINT modifier, UINT virtual_key, char16_t character = 0);

std::u16string TextOf(HWND hwnd);
std::pair<DWORD, DWORD> SelectionOf(HWND edit);
void PutClipboardText(const std::u16string& text);
std::u16string ClipboardText();

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A top-level window (parent of the controls) at 100,100, 300 x 200, shown.
  HWND parent() const { return parent_; }
  HWND MakeEdit(DWORD style, const std::u16string& text = u"", int id = 1,
                RECT rect = RECT{10, 10, 210, 34});

 private:
  HWND parent_ = nullptr;
};

}  // namespace controls_tests
