#include "gdi/line_steps.h"

#include <algorithm>
#include <cstdlib>

namespace platform::gdi {

namespace {

long long CeilDiv(long long a, long long b) {
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

bool Inside(const RECT& area, POINT point) {
  return point.x >= area.left && point.x < area.right && point.y >= area.top &&
         point.y < area.bottom;
}

}  // namespace

LineSteps::LineSteps(POINT from, POINT to) : from_(from) {
  const long long dx = std::llabs(static_cast<long long>(to.x) - from.x);
  const long long dy = std::llabs(static_cast<long long>(to.y) - from.y);
  x_major_ = dx >= dy;
  major_length_ = x_major_ ? dx : dy;
  minor_length_ = x_major_ ? dy : dx;
  const int sx = from.x < to.x ? 1 : -1;
  const int sy = from.y < to.y ? 1 : -1;
  major_direction_ = x_major_ ? sx : sy;
  minor_direction_ = x_major_ ? sy : sx;
}

long long LineSteps::Major(long long step) const {
  return (x_major_ ? from_.x : from_.y) + major_direction_ * step;
}

// The walk (error term e = dx - dy, stepping an axis while 2e passes the other length)
// steps the longer axis every time and the shorter one ceil((2 minor k - major) / 2 major)
// times in its first k steps.
long long LineSteps::MinorMoves(long long step) const {
  if (major_length_ == 0) return 0;
  return std::max(0LL, CeilDiv(2 * minor_length_ * step - major_length_, 2 * major_length_));
}

long long LineSteps::Minor(long long step) const {
  return (x_major_ ? from_.y : from_.x) + minor_direction_ * MinorMoves(step);
}

// Every step along x takes dy from the error term and every step along y adds dx.
long long LineSteps::ErrorAt(long long step) const {
  const long long x_moves = x_major_ ? step : MinorMoves(step);
  const long long y_moves = x_major_ ? MinorMoves(step) : step;
  const long long dx = x_major_ ? major_length_ : minor_length_;
  const long long dy = x_major_ ? minor_length_ : major_length_;
  return dx - dy - x_moves * dy + y_moves * dx;
}

POINT LineSteps::At(long long step) const {
  const long long major = Major(step), minor = Minor(step);
  return x_major_ ? POINT{static_cast<LONG>(major), static_cast<LONG>(minor)}
                  : POINT{static_cast<LONG>(minor), static_cast<LONG>(major)};
}

long long LineSteps::FirstStepReaching(bool major, long long bound) const {
  const int direction = major ? major_direction_ : minor_direction_;
  auto reached = [&](long long step) {
    const long long value = major ? Major(step) : Minor(step);
    return direction > 0 ? value >= bound : value <= bound;
  };
  // The coordinate moves steadily in `direction`: bisect for the first step that reaches.
  long long low = 0, high = major_length_;
  while (low < high) {
    const long long middle = low + (high - low) / 2;
    if (reached(middle))
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

std::optional<LineSteps::Range> LineSteps::StepsWithin(const RECT& area) const {
  if (major_length_ == 0 || area.right <= area.left || area.bottom <= area.top) return std::nullopt;
  long long first = 0, last = major_length_ - 1;
  // The common case: the whole line lies inside.
  const POINT end = At(last);
  if (Inside(area, from_) && Inside(area, end)) return Range{first, last};
  for (bool major : {true, false}) {
    const bool along_x = major == x_major_;
    const long long low = along_x ? area.left : area.top;
    const long long high = (along_x ? area.right : area.bottom) - 1;
    const int direction = major ? major_direction_ : minor_direction_;
    // Steps from the first that reaches the near edge to the one before the first past the
    // far edge, in the direction of travel.
    const long long enter = FirstStepReaching(major, direction > 0 ? low : high);
    const long long leave = FirstStepReaching(major, direction > 0 ? high + 1 : low - 1);
    first = std::max(first, enter);
    last = std::min(last, leave - 1);
  }
  if (first > last) return std::nullopt;
  return Range{first, last};
}

}  // namespace platform::gdi
