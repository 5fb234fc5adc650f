// A pen stroke whose line runs from far outside a 320 x 200 surface (the rule of a layout
// with the position "0,777777790,300,91", clamped to the coordinate limit) against the
// stroke of only its visible part, measured in the same run. The same pixels are drawn;
// the ratio shows what the far part costs. Rounds alternate and the best round counts.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include <win32/windows.h>

#include "tests/support/memory_canvas.h"

namespace {

using Clock = std::chrono::steady_clock;

double BestMicroseconds(HDC dc, POINT from, POINT to, int strokes) {
  double best = 1e300;
  for (int round = 0; round < 5; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < strokes; ++i) {
      MoveToEx(dc, from.x, from.y, nullptr);
      LineTo(dc, to.x, to.y);
    }
    const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
    best = std::min(best, spent.count() / strokes);
  }
  return best;
}

}  // namespace

int main() {
  testsupport::MemoryCanvas surface(320, 200);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 160));
  SelectObject(surface.dc(), pen);
  constexpr int kStrokes = 2000;
  const double far = BestMicroseconds(surface.dc(), POINT{0, 777777790}, POINT{300, 91}, kStrokes);
  const double near = BestMicroseconds(surface.dc(), POINT{300, 200}, POINT{300, 91}, kStrokes);
  std::printf("stroke from far outside: %.3f us\n", far);
  std::printf("visible part only:       %.3f us\n", near);
  std::printf("ratio far / visible:     %.2f\n", far / near);
  SelectObject(surface.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  return 0;
}
