// How the program's own 96-dpi pixels map onto the pixels of a device that shows them at a
// factor (1.5, 2 ...). Edges map by rounding, so that neighbouring rectangles stay
// neighbours and a region keeps its shape; a device pixel maps back to the program pixel
// whose mapped rectangle holds it.
#pragma once

#include <pixman.h>

#include <win32/types.h>

namespace platform::gdi {

class DeviceScale {
 public:
  DeviceScale() = default;
  explicit DeviceScale(double factor) : factor_(factor) {}

  double factor() const { return factor_; }
  bool identity() const { return factor_ == 1.0; }

  // A program coordinate (an edge, or a size from 0) in device pixels.
  int ToDevice(long long value) const;
  // The program pixel that holds device pixel `value`.
  int ToProgram(long long value) const;
  // A device length in program pixels, rounded.
  int LengthToProgram(long long value) const;

  RECT ToDevice(const RECT& r) const;
  // The program rectangle whose device rectangle lies inside `device` (screens, work areas).
  RECT InsideProgram(const RECT& device) const;
  // A device rectangle's program pixels: every program pixel that it touches.
  RECT CoveringProgram(const RECT& device) const;
  // Each rectangle of `program` mapped to the device.
  void ToDevice(const pixman_region32_t& program, pixman_region32_t* device) const;

 private:
  double factor_ = 1.0;
};

}  // namespace platform::gdi
