// Mapping between program pixels and device pixels.
#include "gdi/device_scale.h"

#include <cmath>
#include <vector>

namespace platform::gdi {

// Rounds halves upward, for negative values too. At factor 1.5, 1 becomes floor(2.0) = 2 and -1
// becomes floor(-1.0) = -1.
int DeviceScale::ToDevice(long long value) const {
  return static_cast<int>(std::floor(static_cast<double>(value) * factor_ + 0.5));
}

// The largest x with ToDevice(x) <= value: x * factor + 0.5 < value + 1.
int DeviceScale::ToProgram(long long value) const {
  // Ceil minus one keeps the inequality strict. At factor 1.5, device pixel 4 gives ceil(4.5 /
  // 1.5) - 1 = 2, and program pixel 2 does cover device pixels 3 and 4.
  return static_cast<int>(std::ceil((static_cast<double>(value) + 0.5) / factor_)) - 1;
}

int DeviceScale::LengthToProgram(long long value) const {
  return static_cast<int>(std::floor(static_cast<double>(value) / factor_ + 0.5));
}

RECT DeviceScale::ToDevice(const RECT& r) const {
  return RECT{ToDevice(r.left), ToDevice(r.top), ToDevice(r.right), ToDevice(r.bottom)};
}

RECT DeviceScale::InsideProgram(const RECT& d) const {
  // For left and top this finds the smallest edge that maps to the device edge or beyond: at 1.5,
  // left 1 gives 1, which maps to 2. Right and bottom take the largest edge that doesn't pass the
  // device's.
  return RECT{ToProgram(static_cast<long long>(d.left) - 1) + 1,
              ToProgram(static_cast<long long>(d.top) - 1) + 1, ToProgram(d.right),
              ToProgram(d.bottom)};
}

RECT DeviceScale::CoveringProgram(const RECT& d) const {
  if (d.right <= d.left || d.bottom <= d.top) return RECT{0, 0, 0, 0};
  // Right and bottom are exclusive, so the last pixel inside is mapped and one is added. At 1.5,
  // device 1 to 4 gives program 0 to 3.
  return RECT{ToProgram(d.left), ToProgram(d.top), ToProgram(d.right - 1) + 1,
              ToProgram(d.bottom - 1) + 1};
}

void DeviceScale::ToDevice(const pixman_region32_t& program, pixman_region32_t* device) const {
  int count = 0;
  const pixman_box32_t* boxes =
      pixman_region32_rectangles(const_cast<pixman_region32_t*>(&program), &count);
  std::vector<pixman_box32_t> mapped;
  mapped.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    pixman_box32_t b{ToDevice(boxes[i].x1), ToDevice(boxes[i].y1), ToDevice(boxes[i].x2),
                     ToDevice(boxes[i].y2)};
    // Below factor 1 a thin box can vanish: at 0.5, edges 1 and 2 both map to 1.
    if (b.x1 < b.x2 && b.y1 < b.y2) mapped.push_back(b);
  }
  // `device` must already be initialised, as its old contents are freed here. The boxes were
  // copied out before this.
  pixman_region32_fini(device);
  pixman_region32_init_rects(device, mapped.data(), static_cast<int>(mapped.size()));
}

}  // namespace platform::gdi
