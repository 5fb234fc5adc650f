// Instructions per keystroke of the main window, digest repainted, against a bare EDIT
// control in a plain window typing the same keys, on the headless screen with the program's
// own resources. Run under callgrind (bench/keystroke.sh does): each phase is collected
// alone and dumped under its own name ("main-window", "bare-edit"); without valgrind the
// program only reports the keys' wall time.
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/main_window_bench.h"
#include "tests/e2e/scenario_dialog.h"

namespace {

using scenario::ScenarioDlg;
namespace headless = platform::headless;

constexpr int kWarmUpKeys = 40;
constexpr int kMeasuredKeys = 200;

// Types `count` letters (each key handled and painted before the next), the password
// kept short so that every key pays the same.
void TypeKeys(HWND edit, int count) {
  for (int key = 0; key < count; ++key) {
    if (key % 20 == 0) {
      ::SetWindowTextW(edit, u"abc");
      ScenarioDlg::Pump();
    }
    ScenarioDlg::PressKeys(std::string(1, static_cast<char>('a' + key % 26)));
    ScenarioDlg::Pump();
  }
}

double Measure(const char* phase, HWND edit) {
  TypeKeys(edit, kWarmUpKeys);
  const auto start = std::chrono::steady_clock::now();
  CALLGRIND_TOGGLE_COLLECT;
  TypeKeys(edit, kMeasuredKeys);
  CALLGRIND_TOGGLE_COLLECT;
  CALLGRIND_DUMP_STATS_AT(phase);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
             .count() /
         kMeasuredKeys;
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) {
    ::DestroyWindow(hwnd);
    return 0;
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

// The peer: an EDIT control of the same size as the password box, focused in a plain
// 320 x 200 window.
double MeasureBareEdit() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = u"KeystrokePeer";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  ::RegisterClassExW(&wc);
  HWND top = ::CreateWindowExW(0, u"KeystrokePeer", u"peer", WS_POPUP | WS_VISIBLE, 100, 100, 320,
                               200, nullptr, nullptr, nullptr, nullptr);
  HWND edit = ::CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | ES_PASSWORD, 60, 44, 200,
                                20, top, nullptr, nullptr, nullptr);
  ::SetFocus(edit);
  ScenarioDlg::Pump();
  const double us = Measure("bare-edit", edit);
  ::DestroyWindow(top);
  ScenarioDlg::Pump();
  return us;
}

}  // namespace

int main() {
  bench::StartProgramOnHeadlessScreen();
  BkWinManager manager;

  double main_us = 0;
  ScenarioDlg dialog;
  dialog.scenario = [&](ScenarioDlg& self) {
    HWND edit = self.EditOf(kElementPasswordBox);
    self.ClickElement(kElementPasswordBox);
    main_us = Measure("main-window", edit);
    self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  dialog.DoModal();
  bench::ReleaseQueryLibrary(dialog);
  const double peer_us = MeasureBareEdit();
  std::printf("keys measured: %d per phase\n", kMeasuredKeys);
  std::printf("wall time per key (µs): main window %.1f, bare edit %.1f\n", main_us, peer_us);
  return 0;
}
