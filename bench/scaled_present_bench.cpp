// The window at a desktop scale: a 320 × 200 surface showing 40 runs of the window's Chinese and
// English texts (drawn in a back buffer and copied to the window surface, as the dialog does)
// is brought to the device at 2 and at 1.5 (every pixel, and one edit box's worth), against
// a memcpy of the device-size picture (the floor) measured in the same run; and the repaint
// itself with the text recorded for the scale against the same repaint at scale 1. Rounds
// alternate and the best round of each counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <win32/windows.h>

#include "gdi/objects.h"
#include "gdi/scaled_present.h"
#include "gdi/scaled_text.h"
#include "tests/support/memory_canvas.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::gdi::DeviceScale;
using platform::gdi::PixRegion;
using platform::gdi::ScaledPresent;
constexpr int kWidth = 320;
constexpr int kHeight = 200;

volatile std::uint32_t g_sink;

// Texts of the window in both languages.
const char16_t* const kRuns[] = {
    u"口令：",        u"MD5：", u"显示密码",         u"在线查询",         u"Pass:",
    u"Show password", u"Check", u"E10ADC3949BA59AB", u"亲，您的口令尚未", u"This tool checks",
};

struct Scene {
  testsupport::MemoryCanvas buffer{kWidth, kHeight};
  testsupport::MemoryCanvas window{kWidth, kHeight};
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                           ANTIALIASED_QUALITY, 0, u"Tahoma");

  Scene() {
    SelectObject(buffer.dc(), font);
    SetBkMode(buffer.dc(), TRANSPARENT);
  }
  ~Scene() {
    SelectObject(buffer.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
  void Repaint() {
    RECT all{0, 0, kWidth, kHeight};
    FillRect(buffer.dc(), &all, GetSysColorBrush(COLOR_WINDOW));
    for (int i = 0; i < 40; ++i) {
      RECT cell{(i % 4) * 80, (i / 4) * 20, (i % 4) * 80 + 80, (i / 4) * 20 + 20};
      SetTextColor(buffer.dc(), i % 3 ? RGB(0, 0, 0) : RGB(200, 0, 0));
      DrawTextW(buffer.dc(), kRuns[i % 10], -1, &cell, DT_SINGLELINE | DT_VCENTER);
    }
    BitBlt(window.dc(), 0, 0, kWidth, kHeight, buffer.dc(), 0, 0, SRCCOPY);
    g_sink = g_sink ^ window.Pixel(10, 10);
  }
  const platform::gdi::Surface& Surface() { return *platform::gdi::FindDC(window.dc())->surface; }
};

// Microseconds per call of `work`, `calls` calls in a row.
template <class Work>
double Timed(int calls, Work work) {
  const auto start = Clock::now();
  for (int call = 0; call < calls; ++call) work();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
}

struct Figures {
  double whole = 1e30, box = 1e30, floor = 1e30, repaint = 1e30, plain_repaint = 1e30;
};

Figures Measure(double factor) {
  const DeviceScale scale(factor);
  Scene scene;
  platform::gdi::SetTextScale(1.0);
  auto plain_repaint = [&] { scene.Repaint(); };
  scene.Repaint();
  platform::gdi::SetTextScale(factor);
  auto repaint = [&] { scene.Repaint(); };
  scene.Repaint();
  ScaledPresent present(scale);
  PixRegion device_damage;
  const PixRegion all(RECT{0, 0, kWidth, kHeight});
  const PixRegion box(RECT{50, 45, 305, 63});
  auto whole = [&] {
    g_sink = present.Render(scene.Surface(), *all.get(), &device_damage).pixels()[7];
  };
  auto one_box = [&] {
    g_sink = present.Render(scene.Surface(), *box.get(), &device_damage).pixels()[7];
  };
  std::vector<std::uint32_t> from(static_cast<size_t>(scale.ToDevice(kWidth)) *
                                  scale.ToDevice(kHeight)),
      to(from.size());
  auto floor = [&] {
    std::memcpy(to.data(), from.data(), to.size() * 4);
    g_sink = g_sink ^ to[12345];
  };
  whole();
  Figures f;
  for (int round = 0; round < 7; ++round) {
    f.whole = std::min(f.whole, Timed(20, whole));
    f.box = std::min(f.box, Timed(50, one_box));
    f.floor = std::min(f.floor, Timed(500, floor));
    platform::gdi::SetTextScale(1.0);
    f.plain_repaint = std::min(f.plain_repaint, Timed(20, plain_repaint));
    platform::gdi::SetTextScale(factor);
    f.repaint = std::min(f.repaint, Timed(20, repaint));
  }
  platform::gdi::SetTextScale(1.0);
  return f;
}

}  // namespace

int main() {
#ifndef __OPTIMIZE__
  std::puts(
      "scaled_present note: built without optimisation; build with -DCMAKE_BUILD_TYPE=Release "
      "for figures that mean anything");
#endif
  std::printf("scaled_present 320x200, 40 runs of the window's Chinese and English texts\n");
  for (double factor : {2.0, 1.5}) {
    const Figures f = Measure(factor);
    std::printf("  at %.1f: whole window %8.1f us (%6.1f x memcpy of the device picture)\n", factor,
                f.whole, f.whole / f.floor);
    std::printf("          one edit box %8.1f us (%6.1f x)\n", f.box, f.box / f.floor);
    std::printf("          memcpy       %8.1f us (   1.0 x)\n", f.floor);
    std::printf("          repaint recording the text %8.1f us, at scale 1 %8.1f us (%.2f x)\n",
                f.repaint, f.plain_repaint, f.repaint / f.plain_repaint);
  }
  return 0;
}
