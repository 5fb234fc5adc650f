// What the window layer needs from the drawing layer: pixel surfaces that top-level windows
// own, device contexts that draw on a part of such a surface, and access to region data.
// Internal to the platform layer; callers above it use only <win32/windows.h>.
#pragma once

#include <cstdint>
#include <memory>

#include <pixman.h>

#include <win32/types.h>

namespace platform::gdi {

// A 32-bit pixel buffer, B, G, R, A bytes in memory (the 32 bpp DIB layout), row 0 at the
// top. Surfaces are shared: a DC keeps its surface alive while it exists.
class Surface {
 public:
  Surface(int width, int height);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int stride_bytes() const { return width_ * 4; }
  std::uint32_t* pixels() { return pixels_.get(); }
  const std::uint32_t* pixels() const { return pixels_.get(); }
  pixman_image_t* image() { return image_; }

  // New size; the overlapping part of the old content is kept, the rest is black.
  void Resize(int width, int height);

 private:
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<std::uint32_t[]> pixels_;
  pixman_image_t* image_ = nullptr;
};

// A DC whose logical (0, 0) lies at `origin` on the surface and which never draws outside
// `visible` (surface coordinates). Application clipping (SelectClipRgn and friends) is
// relative to the origin and always intersected with `visible`, as with a window DC.
HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin,
                    const pixman_region32_t& visible);
// Replaces the visible region of a surface DC (the window layer calls it when the window
// moves or its clipping changes while the DC is out).
void SetSurfaceDCVisible(HDC dc, POINT origin, const pixman_region32_t& visible);
// Frees a DC made by CreateSurfaceDC (ReleaseDC, EndPaint). FALSE for any other handle.
BOOL DeleteSurfaceDC(HDC dc);

// Region data behind an HRGN (null for a stale handle), and a new HRGN holding a copy.
const pixman_region32_t* RegionData(HRGN region);
HRGN CreateRegionFromData(const pixman_region32_t& data);
// Replaces the content of an existing HRGN; FALSE for a stale handle.
BOOL SetRegionData(HRGN region, const pixman_region32_t& data);

}  // namespace platform::gdi
