// A window surface shown at a device scale: its pixels enlarged smoothly (bilinear) into a
// surface of device size, with every recorded run of text that the surface still shows
// drawn again from glyphs rasterised at the scaled font size.
#pragma once

#include <memory>
#include <vector>

#include <pixman.h>

#include "gdi/device_scale.h"
#include "gdi/pix_region.h"
#include "gdi/scaled_text.h"
#include "gdi/surface.h"

namespace platform::gdi {

class ScaledPresent {
 public:
  explicit ScaledPresent(DeviceScale scale) : scale_(scale) {}

  // Brings the device picture up to date inside `damage` (program pixels) and returns it;
  // *device_damage gets the device pixels that changed.
  const Surface& Render(const Surface& surface, const pixman_region32_t& damage,
                        PixRegion* device_damage);

 private:
  // The pixels where a run (by its place in the surface's list) is the newest one shown.
  struct Claim {
    size_t run;
    PixRegion area;
    std::u16string text;  // the glyphs still shown
  };
  // Copies `surface` inside `area` to background_, with the background that each run still
  // shown had before it there; tells which run owns which pixels, and which runs are gone.
  std::vector<Claim> TakeBackground(const Surface& surface, const PixRegion& area,
                                    std::vector<size_t>* gone);
  void Enlarge(const PixRegion& device_area);
  void DrawRuns(const std::vector<TextRun>& runs, const std::vector<Claim>& claims,
                const PixRegion& device_damage);

  DeviceScale scale_;
  std::shared_ptr<Surface> device_;
  std::unique_ptr<Surface> background_;  // program pixels, text taken away
};

}  // namespace platform::gdi
