// The points a pen stroke steps through, with random access, so that a stroke visits only
// the stretch that can show instead of every point of a line that may run far outside.
#pragma once

#include <optional>

#include <win32/types.h>

namespace platform::gdi {

// A line from `from` to `to` in surface coordinates, walked by Bresenham's algorithm one
// step along the longer axis at a time; the last point is not part of it.
class LineSteps {
 public:
  LineSteps(POINT from, POINT to);

  // The number of points: the longer axis's length.
  long long Count() const { return major_length_; }
  // Point `step` (0 <= step < Count()), the very point the walk reaches at that step.
  POINT At(long long step) const;

  // Calls visit(x, y) for the points of steps first .. last (both included), walking from
  // the first as Bresenham's loop does (cheaper than At for each step).
  template <class Visit>
  void Walk(long long first, long long last, Visit&& visit) const {
    const POINT start = At(first);
    long long x = start.x, y = start.y;
    long long error = ErrorAt(first);
    const long long dx = x_major_ ? major_length_ : minor_length_;
    const long long dy = x_major_ ? minor_length_ : major_length_;
    const int sx = x_major_ ? major_direction_ : minor_direction_;
    const int sy = x_major_ ? minor_direction_ : major_direction_;
    for (long long step = first; step <= last; ++step) {
      visit(static_cast<int>(x), static_cast<int>(y));
      const long long doubled = 2 * error;
      if (doubled > -dy) {
        error -= dy;
        x += sx;
      }
      if (doubled < dx) {
        error += dx;
        y += sy;
      }
    }
  }

  // The first and last step (both included) whose point lies in `area`, or nothing when
  // none does. The coordinates of the points grow or shrink steadily with the step, so the
  // steps inside an area form one range.
  struct Range {
    long long first;
    long long last;
  };
  std::optional<Range> StepsWithin(const RECT& area) const;

 private:
  // The first step whose coordinate on the axis reaches `bound` in the axis's direction of
  // travel (Count() when none does).
  long long FirstStepReaching(bool major, long long bound) const;
  long long Major(long long step) const;
  long long Minor(long long step) const;
  // How far the shorter axis has moved after `step` steps.
  long long MinorMoves(long long step) const;
  // The walk's error term (dx - dy at the start) when it reaches point `step`.
  long long ErrorAt(long long step) const;

  POINT from_;
  bool x_major_;
  long long major_length_;
  long long minor_length_;
  int major_direction_;
  int minor_direction_;
};

}  // namespace platform::gdi
