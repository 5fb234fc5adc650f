// Input latency of the main window while a query waits on a service that does not answer,
// against the same with no query running: the time from an injected key in the password box
// until the window has handled it and painted (its message queue is empty again), on the
// headless screen with the program's own resources and query library. Rounds of both kinds
// are interleaved; prints the medians, the means and their ratio (goal: at most 1.5).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "bench/main_window_bench.h"
#include "tests/e2e/scenario_dialog.h"
#include "query_worker.h"
#include "tests/support/loopback_http_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using scenario::ScenarioDlg;
namespace headless = platform::headless;

constexpr int kRounds = 12;
constexpr int kKeysPerRound = 100;
constexpr int kWarmUpRounds = 2;

// One key typed into the focused password box, then the loop served until nothing waits:
// the key's messages, the digest and message updates, and the paint they ask for.
double KeyToIdleMicroseconds(const std::string& key) {
  const Clock::time_point start = Clock::now();
  ScenarioDlg::PressKeys(key);
  MSG msg{};
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct Samples {
  std::vector<double> values;
  double Median() {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
  }
  double Mean() const {
    return values.empty() ? 0
                          : std::accumulate(values.begin(), values.end(), 0.0) /
                                static_cast<double>(values.size());
  }
};

}  // namespace

int main() {
  bench::StartProgramOnHeadlessScreen();
  BkWinManager manager;

  testsupport::ScriptedResponse held;
  held.hold_answer = true;
  testsupport::LoopbackHttpServer service(held);
  setenv("CHECKPASS_SERVER", service.address().c_str(), 1);

  Samples idle, during;
  bool measured_while_running = true;
  ScenarioDlg dialog;
  dialog.scenario = [&](ScenarioDlg& self) {
    HWND edit = self.EditOf(kElementPasswordBox);
    self.ClickElement(kElementPasswordBox);
    for (int round = 0; round < kRounds; ++round) {
      const bool keep = round >= kWarmUpRounds;
      // No query.
      ::SetWindowTextW(edit, u"abc");
      ScenarioDlg::Pump();
      for (int key = 0; key < kKeysPerRound; ++key) {
        const double us = KeyToIdleMicroseconds(std::string(1, static_cast<char>('a' + key % 26)));
        if (keep) idle.values.push_back(us);
      }
      // A query the service holds: its thread waits in the query library meanwhile.
      ::SetWindowTextW(edit, u"abc");
      ScenarioDlg::Pump();
      const std::size_t connections = service.connection_count();
      headless::KeyPress(VK_RETURN);
      ScenarioDlg::PumpUntil([&] { return service.connection_count() > connections; });
      ScenarioDlg::Pump();
      for (int key = 0; key < kKeysPerRound; ++key) {
        const double us = KeyToIdleMicroseconds(std::string(1, static_cast<char>('a' + key % 26)));
        if (keep) during.values.push_back(us);
      }
      measured_while_running = measured_while_running && self.QueryRunning();
      service.ReleaseHeldAnswer();
      self.WaitForQuery();
    }
    self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  dialog.DoModal();
  QueryWorker::WaitForThreads(std::chrono::seconds(10));
  bench::ReleaseQueryLibrary(dialog);

  if (!measured_while_running || idle.values.empty()) {
    std::fprintf(stderr, "the query did not stay running while keys were measured\n");
    return 1;
  }
  const double idle_median = idle.Median(), during_median = during.Median();
  std::printf("key to painted, %zu keys each (µs)   median     mean\n", idle.values.size());
  std::printf("  no query running                 %8.1f %8.1f\n", idle_median, idle.Mean());
  std::printf("  a stalled query running          %8.1f %8.1f\n", during_median, during.Mean());
  std::printf("ratio stalled / none: median %.3f, mean %.3f (goal <= 1.5)\n",
              during_median / idle_median, during.Mean() / idle.Mean());
  return 0;
}
