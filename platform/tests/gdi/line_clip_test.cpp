// Pen strokes walk only the stretch of a line that can show: a clipped stroke draws exactly
// the pixels the whole stroke would (dash phase and wide pens included), and a line that
// runs far outside the surface costs no more steps than the surface is long.
#include <random>
#include <string>

#include "gdi/line_steps.h"
#include "gdi_test_support.h"

namespace {

using gdi_test::Canvas;
using platform::gdi::LineSteps;

constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 160);
constexpr COLORREF kGapColour = RGB(250, 200, 0);

struct PenCase {
  const char* name;
  int style;
  int width;
  bool opaque_gaps;
};

constexpr PenCase kPens[] = {
    {"solid", PS_SOLID, 1, false},
    {"dash", PS_DASH, 1, false},
    {"dot, opaque gaps", PS_DOT, 1, true},
    {"dash-dot", PS_DASHDOT, 1, true},
    {"dash-dot-dot", PS_DASHDOTDOT, 1, false},
    {"three wide", PS_SOLID, 3, false},
    {"four wide, dashed", PS_DASH, 4, false},
};

// Draws with a pen of `pen` on `canvas` whose logical origin is at `origin`, clipped to
// `clip` (logical coordinates) when given.
template <typename Draw>
void DrawWith(Canvas& canvas, const PenCase& pen, POINT origin, const RECT* clip, Draw draw) {
  HDC dc = canvas.dc();
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
  SetBkMode(dc, pen.opaque_gaps ? OPAQUE : TRANSPARENT);
  SetBkColor(dc, kGapColour);
  HPEN handle = CreatePen(pen.style, pen.width, kInk);
  HGDIOBJ old_pen = SelectObject(dc, handle);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  draw(dc);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(handle);
  SelectClipRgn(dc, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
}

// A window of 48 × 36 logical pixels at `view` against the same drawing on a canvas that
// holds all of it: every pixel of the window must match, and outside `clip` stay paper.
template <typename Draw>
void ExpectSameAsUnclipped(const PenCase& pen, POINT view, const RECT* clip, Draw draw,
                           const std::string& what) {
  constexpr int kReach = 400;  // the whole canvas spans -kReach .. kReach logically
  static Canvas whole(2 * kReach, 2 * kReach, kPaper);
  // Only the part under the window is compared, so only that part is cleared.
  HBRUSH paper = CreateSolidBrush(kPaper);
  const RECT under{view.x + kReach, view.y + kReach, view.x + kReach + 48, view.y + kReach + 36};
  FillRect(whole.dc(), &under, paper);
  DeleteObject(paper);
  DrawWith(whole, pen, POINT{kReach, kReach}, nullptr, draw);
  Canvas window(48, 36, kPaper);
  DrawWith(window, pen, POINT{-view.x, -view.y}, clip, draw);
  int wrong = 0;
  for (int y = 0; y < window.height(); ++y) {
    for (int x = 0; x < window.width(); ++x) {
      const POINT logical{view.x + x, view.y + y};
      const bool shown = clip == nullptr || PtInRect(clip, logical);
      const COLORREF expected = shown ? whole.At(logical.x + kReach, logical.y + kReach) : kPaper;
      if (window.At(x, y) != expected) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}

TEST(LineClipping, ClippedStrokesDrawWhatTheWholeStrokeDrawsThere) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> coordinate(-390, 390);
  std::uniform_int_distribution<int> near(-30, 70);
  for (const PenCase& pen : kPens) {
    for (int i = 0; i < 60; ++i) {
      const POINT from{coordinate(random), coordinate(random)};
      // Every other line passes near the window, so that most of them show in it.
      const POINT to =
          i % 2 ? POINT{near(random), near(random)} : POINT{coordinate(random), coordinate(random)};
      const POINT view{near(random) - 20, near(random) - 20};
      const RECT clip{view.x + 5, view.y + 7, view.x + 30, view.y + 20};
      const std::string what = std::string(pen.name) + " from " + std::to_string(from.x) + "," +
                               std::to_string(from.y) + " to " + std::to_string(to.x) + "," +
                               std::to_string(to.y);
      auto line = [&](HDC dc) {
        MoveToEx(dc, from.x, from.y, nullptr);
        LineTo(dc, to.x, to.y);
      };
      ExpectSameAsUnclipped(pen, view, nullptr, line, what);
      ExpectSameAsUnclipped(pen, view, &clip, line, what + " in a clip box");
      auto outline = [&](HDC dc) { Rectangle(dc, from.x, from.y, to.x, to.y); };
      ExpectSameAsUnclipped(pen, view, nullptr, outline, what + " as a rectangle");
    }
  }
}

TEST(LineClipping, AStrokeFarOutsideTheSurfaceWalksOnlyTheStepsThatShow) {
  struct Case {
    const char* name;
    POINT from;
    POINT to;
    long long most_steps;  // at most the surface's longer side
  };
  // A rule as a layout with the position "0,777777790,300,91" gives it (clamped to the
  // coordinate limit), across a 320 x 200 surface.
  const RECT surface{0, 0, 320, 200};
  const Case cases[] = {
      {"rule from far below", {0, 1 << 27}, {300, 91}, 200},
      {"steep line through the middle", {-(1 << 27), -(1 << 27)}, {1 << 27, 1 << 27}, 200},
      {"long flat line", {-(1 << 27), 100}, {1 << 27, 101}, 320},
  };
  for (const Case& c : cases) {
    const LineSteps line(c.from, c.to);
    const auto range = line.StepsWithin(surface);
    ASSERT_TRUE(range) << c.name;
    EXPECT_LE(range->last - range->first + 1, c.most_steps) << c.name;
    EXPECT_TRUE(PtInRect(&surface, line.At(range->first))) << c.name;
    EXPECT_TRUE(PtInRect(&surface, line.At(range->last))) << c.name;
    if (range->first > 0) {
      EXPECT_FALSE(PtInRect(&surface, line.At(range->first - 1))) << c.name;
    }
    if (range->last + 1 < line.Count()) {
      EXPECT_FALSE(PtInRect(&surface, line.At(range->last + 1))) << c.name;
    }
  }
  EXPECT_FALSE(LineSteps(POINT{-(1 << 27), 500}, POINT{1 << 27, 900}).StepsWithin(surface))
      << "a line that passes below shows nothing";
  // "0,777777790,-0,91" in a 320 wide section: the rule runs along x = 320, just outside.
  EXPECT_FALSE(LineSteps(POINT{0, 1 << 27}, POINT{320, 91}).StepsWithin(surface));
  EXPECT_FALSE(LineSteps(POINT{5, 5}, POINT{5, 5}).StepsWithin(surface)) << "no points at all";
}

TEST(LineClipping, TheRuleFromFarBelowDrawsItsVisiblePart) {
  Canvas canvas(320, 200, kPaper);
  HPEN pen = CreatePen(PS_SOLID, 1, kInk);
  HGDIOBJ old = SelectObject(canvas.dc(), pen);
  MoveToEx(canvas.dc(), 0, 777777790, nullptr);
  LineTo(canvas.dc(), 300, 91);
  SelectObject(canvas.dc(), old);
  DeleteObject(pen);
  // Nearly vertical: one pixel a row from the bottom row up to row 92 (91 is the end point).
  EXPECT_EQ(canvas.CountNot(kPaper), 200 - 92);
  EXPECT_EQ(canvas.CountNot(kPaper, RECT{300, 92, 301, 200}), 200 - 92);
}

}  // namespace
