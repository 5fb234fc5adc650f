// Full repaint of a 320 × 200 memory surface showing 40 runs of mixed Chinese and Latin text
// through DrawTextW, with the glyph cache emptied before every repaint (cold) and kept
// (warm), against a plain memcpy of the surface's bytes (the floor) measured in the same
// run. Rounds alternate and the best round of each counts. Prints microseconds per repaint
// and the ratio of each to the memcpy floor.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <win32/windows.h>

#include "gdi/font_library.h"
#include "tests/support/memory_canvas.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 320;
constexpr int kHeight = 200;

volatile std::uint32_t g_sink;

const char16_t* const kRuns[] = {
    u"口令安全 check",   u"MD5 摘要 0x3F",  u"在线验证 online", u"Qelmor 工具",  u"密码 password",
    u"未泄露 not found", u"已泄露 leaked!", u"查询 query 42",   u"网络 network", u"服务器 server",
};

struct Scene {
  testsupport::MemoryCanvas surface{kWidth, kHeight};
  HDC dc = surface.dc();
  std::uint32_t* bits = surface.bits();
  HFONT font = nullptr;

  Scene() {
    font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY,
                       0, u"Tahoma");
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
  }
  ~Scene() {
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }

  // 40 runs: 10 rows of 4 columns, 80 × 20 pixels each.
  void Repaint() {
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
    for (int i = 0; i < 40; ++i) {
      RECT cell{(i % 4) * 80, (i / 4) * 20, (i % 4) * 80 + 80, (i / 4) * 20 + 20};
      SetTextColor(dc, i % 3 ? RGB(0, 0, 0) : RGB(200, 0, 0));
      DrawTextW(dc, kRuns[i % 10], -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    g_sink = g_sink ^ bits[kWidth * 10 + 10];
  }
};

template <class Work>
double MicrosPerCall(Work work, int calls) {
  auto start = Clock::now();
  for (int i = 0; i < calls; ++i) work();
  std::chrono::duration<double, std::micro> elapsed = Clock::now() - start;
  return elapsed.count() / calls;
}

}  // namespace

int main() {
#ifndef __OPTIMIZE__
  std::puts(
      "drawtext note: built without optimisation; build with -DCMAKE_BUILD_TYPE=Release "
      "for figures that mean anything");
#endif
  Scene scene;
  std::vector<std::uint32_t> copy(static_cast<size_t>(kWidth) * kHeight);
  auto cold = [&] {
    platform::gdi::ClearGlyphCaches();
    scene.Repaint();
  };
  auto warm = [&] { scene.Repaint(); };
  auto floor = [&] {
    std::memcpy(copy.data(), scene.bits, copy.size() * 4);
    g_sink = g_sink ^ copy[12345];
  };
  scene.Repaint();  // fonts realised, caches filled once
  double best_cold = 1e30, best_warm = 1e30, best_floor = 1e30;
  constexpr int kRounds = 7;
  for (int round = 0; round < kRounds; ++round) {
    best_cold = std::min(best_cold, MicrosPerCall(cold, 10));
    best_warm = std::min(best_warm, MicrosPerCall(warm, 50));
    best_floor = std::min(best_floor, MicrosPerCall(floor, 2000));
  }
  std::printf("drawtext 320x200, 40 runs of mixed Chinese and Latin text\n");
  std::printf("  cold glyph cache: %10.1f us per repaint  (%8.1f x memcpy)\n", best_cold,
              best_cold / best_floor);
  std::printf("  warm glyph cache: %10.1f us per repaint  (%8.1f x memcpy)\n", best_warm,
              best_warm / best_floor);
  std::printf("  memcpy of surface:%10.2f us               (    1.0 x)\n", best_floor);
  std::printf("  cold / warm: %.1f\n", best_cold / best_warm);
  return 0;
}
