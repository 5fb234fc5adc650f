// Shared pieces of the x11 conformance tests: the process's Xvfb (started by the test
// main), a window class that logs its messages, and message pumping with deadlines.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <win32/windows.h>

#include "xvfb_server.h"

namespace x11test {

// Empty when the server is up; otherwise why the tests are skipped.
const std::string& ServerProblem();

struct Logged {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// Messages of every window of the probe class, in arrival order.
std::vector<Logged>& Log();
// Only the messages in `wanted`, as (message, wparam) pairs.
std::vector<std::pair<UINT, WPARAM>> Filtered(std::initializer_list<UINT> wanted);

// A top-level window of the probe class: it logs, paints its client area with `fill`, and
// starts an interactive move on a left press when `press_moves` is set.
struct ProbeOptions {
  DWORD style = WS_POPUP;
  DWORD ex_style = WS_EX_APPWINDOW;
  RECT rect{100, 100, 400, 300};
  COLORREF fill = RGB(0x20, 0x40, 0x60);
  bool press_moves = false;
  HWND owner = nullptr;
};
HWND CreateProbe(const std::u16string& title, const ProbeOptions& options = {});

// Dispatches messages until `done` holds or `timeout_ms` passed; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 3000);
void PumpFor(int milliseconds);
// Runs a child to its end while the program keeps handling messages.
int RunPumping(const std::vector<std::string>& argv, int timeout_ms = 10000,
               std::string* output = nullptr, const std::string& input = "");

// The probe's X window, found by its title through the test's own connection.
Window XWindowOf(Peer& peer, const std::string& title_utf8);

class X11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ServerProblem().empty()) GTEST_SKIP() << ServerProblem();
    Log().clear();
  }
  void TearDown() override;
  std::vector<HWND> windows_;
  HWND Probe(const std::u16string& title, const ProbeOptions& options = {}) {
    HWND hwnd = CreateProbe(title, options);
    windows_.push_back(hwnd);
    return hwnd;
  }
};

}  // namespace x11test
