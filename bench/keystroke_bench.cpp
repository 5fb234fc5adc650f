// Instructions per keystroke of the main window, digest repainted, against a bare EDIT
// control in a plain window typing the same keys, on the headless screen with the program's
// own resources; each with a short password (3 to 23 letters) and a long one (200 to 220).
// Run under callgrind (bench/keystroke.sh does): each phase is collected alone and dumped
// under its own name ("main-window-3", "main-window-200", "bare-edit-3", "bare-edit-200");
// without valgrind the program only reports the keys' wall time.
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

constexpr int kShortText = 3;
constexpr int kLongText = 200;

// Types `count` letters (each key handled and painted before the next), the password
// set back to `length` letters every 20 keys so that every key pays about the same.
void TypeKeys(HWND edit, int count, int length) {
  std::u16string start;
  for (int i = 0; i < length; ++i) start.push_back(static_cast<char16_t>(u'a' + i % 26));
  for (int key = 0; key < count; ++key) {
    if (key % 20 == 0) {
      ::SetWindowTextW(edit, start.c_str());
      ScenarioDlg::Pump();
    }
    ScenarioDlg::PressKeys(std::string(1, static_cast<char>('a' + key % 26)));
    ScenarioDlg::Pump();
  }
}

struct PerKey {
  double short_us = 0;
  double long_us = 0;
};

double MeasureAt(const std::string& phase, HWND edit, int length) {
  TypeKeys(edit, kWarmUpKeys, length);
  const auto start = std::chrono::steady_clock::now();
  CALLGRIND_TOGGLE_COLLECT;
  TypeKeys(edit, kMeasuredKeys, length);
  CALLGRIND_TOGGLE_COLLECT;
  CALLGRIND_DUMP_STATS_AT((phase + "-" + std::to_string(length)).c_str());
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
             .count() /
         kMeasuredKeys;
}

PerKey Measure(const std::string& phase, HWND edit) {
  PerKey per_key;
  per_key.short_us = MeasureAt(phase, edit, kShortText);
  per_key.long_us = MeasureAt(phase, edit, kLongText);
  return per_key;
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
PerKey MeasureBareEdit() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = u"KeystrokePeer";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  ::RegisterClassExW(&wc);
  HWND top = ::CreateWindowExW(0, u"KeystrokePeer", u"peer", WS_POPUP | WS_VISIBLE, 100, 100, 320,
                               200, nullptr, nullptr, nullptr, nullptr);
  HWND edit =
      ::CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | ES_PASSWORD | ES_AUTOHSCROLL, 60,
                        44, 200, 20, top, nullptr, nullptr, nullptr);
  ::SetFocus(edit);
  ScenarioDlg::Pump();
  const PerKey us = Measure("bare-edit", edit);
  ::DestroyWindow(top);
  ScenarioDlg::Pump();
  return us;
}

}  // namespace

int main() {
  bench::StartProgramOnHeadlessScreen();
  BkWinManager manager;

  PerKey main_us;
  ScenarioDlg dialog;
  dialog.scenario = [&](ScenarioDlg& self) {
    HWND edit = self.EditOf(kElementPasswordBox);
    self.ClickElement(kElementPasswordBox);
    main_us = Measure("main-window", edit);
    self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  dialog.DoModal();
  bench::ReleaseQueryLibrary(dialog);
  const PerKey peer_us = MeasureBareEdit();
  std::printf("keys measured: %d per phase\n", kMeasuredKeys);
  std::printf(
      "wall time per key (µs), %d / %d letters: main window %.1f / %.1f, bare edit "
      "%.1f / %.1f\n",
      kShortText, kLongText, main_us.short_us, main_us.long_us, peer_us.short_us, peer_us.long_us);
  return 0;
}
