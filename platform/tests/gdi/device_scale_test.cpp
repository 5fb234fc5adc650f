// Program pixels and device pixels: edges map by rounding and back to the pixel that holds
// them, so that shapes keep their neighbours and every device pixel has one program pixel.
#include <gtest/gtest.h>

#include "gdi/device_scale.h"
#include "gdi/pix_region.h"

namespace {

using platform::gdi::DeviceScale;
using platform::gdi::PixRegion;

TEST(DeviceScale, EveryDevicePixelBelongsToTheProgramPixelWhoseImageHoldsIt) {
  for (double factor : {1.0, 1.25, 1.5, 2.0, 2.5, 3.0}) {
    const DeviceScale scale(factor);
    for (int v = -40; v < 400; ++v) {
      SCOPED_TRACE(testing::Message() << factor << " at " << v);
      const int first = scale.ToDevice(v), next = scale.ToDevice(v + 1);
      ASSERT_LT(first, next);  // no program pixel vanishes
      for (int d = first; d < next; ++d) ASSERT_EQ(scale.ToProgram(d), v);
    }
  }
}

TEST(DeviceScale, KnownValues) {
  struct Case {
    double factor;
    int program, device;
  };
  const Case cases[] = {{1.0, 320, 320}, {2.0, 320, 640}, {1.5, 320, 480}, {1.5, 200, 300},
                        {1.5, 1, 2},     {1.5, 3, 5},     {1.25, 4, 5},    {2.0, -3, -6}};
  for (const Case& c : cases) {
    const DeviceScale scale(c.factor);
    EXPECT_EQ(scale.ToDevice(c.program), c.device) << c.factor << " " << c.program;
    EXPECT_EQ(scale.LengthToProgram(c.device), c.program) << c.factor << " " << c.device;
  }
}

TEST(DeviceScale, ScreensAndWorkAreasShrinkToWhatFitsInside) {
  const DeviceScale scale(1.5);
  const RECT screen = scale.InsideProgram(RECT{0, 0, 1280, 800});
  EXPECT_EQ(screen.right, 853);
  EXPECT_EQ(screen.bottom, 533);
  const RECT work = scale.InsideProgram(RECT{3, 25, 1280, 800});
  EXPECT_GE(scale.ToDevice(work.left), 3);
  EXPECT_GE(scale.ToDevice(work.top), 25);
  EXPECT_LE(scale.ToDevice(work.right), 1280);
  EXPECT_EQ(scale.ToDevice(work.left - 1) < 3, true);
}

TEST(DeviceScale, CoveringProgramHoldsEveryTouchedPixel) {
  const DeviceScale scale(1.5);
  const RECT program = scale.CoveringProgram(RECT{1, 1, 4, 2});
  // Device columns 1..3 are program pixels 0, 1 and 2; device row 1 is program row 0.
  EXPECT_EQ(program.left, 0);
  EXPECT_EQ(program.right, 3);
  EXPECT_EQ(program.top, 0);
  EXPECT_EQ(program.bottom, 1);
}

// Neighbouring rectangles (a rounded corner's staircase) stay neighbours: the mapped region
// has no gaps and no overlaps.
TEST(DeviceScale, RegionsKeepTheirShape) {
  for (double factor : {1.5, 2.0}) {
    const DeviceScale scale(factor);
    PixRegion program;
    const RECT pieces[] = {{0, 2, 10, 6}, {2, 0, 8, 1}, {1, 1, 9, 2}, {1, 6, 9, 7}, {2, 7, 8, 8}};
    for (const RECT& piece : pieces) {
      PixRegion part(piece);
      pixman_region32_union(program.get(), program.get(), part.get());
    }
    PixRegion device;
    scale.ToDevice(*program.get(), device.get());
    for (int y = 0; y < scale.ToDevice(8); ++y)
      for (int x = 0; x < scale.ToDevice(10); ++x) {
        const bool in_program = pixman_region32_contains_point(program.get(), scale.ToProgram(x),
                                                               scale.ToProgram(y), nullptr);
        const bool in_device = pixman_region32_contains_point(device.get(), x, y, nullptr);
        ASSERT_EQ(in_device, in_program) << factor << " at " << x << "," << y;
      }
  }
}

}  // namespace
