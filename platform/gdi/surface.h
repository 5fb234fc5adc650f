// What the window layer needs from the drawing layer: pixel surfaces that top-level windows
// own, device contexts that draw on a part of such a surface, and access to region data.
// Internal to the platform layer; callers above it use only <win32/windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include <pixman.h>

#include <win32/types.h>

namespace platform::gdi {

class TextRuns;

// Pixel memory that someone else provides for a window surface (a backend sharing it with
// the display server, so that presenting copies nothing). It stays valid while it exists.
class PixelBlock {
 public:
  virtual ~PixelBlock() = default;
  // Packed top-down rows of the size it was made for.
  virtual std::uint32_t* data() = 0;
};
// Makes a block for width x height pixels; null when none can be had (the surface then
// keeps its own memory).
using PixelAllocator = std::function<std::unique_ptr<PixelBlock>(int width, int height)>;

// A 32-bit pixel buffer, B, G, R, A bytes in memory (the 32 bpp DIB layout), row 0 at the
// top. Surfaces are shared: a DC keeps its surface alive while it exists.
class Surface {
 public:
  // Black pixels in memory of its own, or from `allocate` when given (now and at each
  // resize) unless it refuses.
  explicit Surface(int width, int height, PixelAllocator allocate = nullptr);
  // A surface over memory the caller keeps alive (DIB sections): `top_row` is row 0 and
  // `stride_bytes` may be negative for bottom-up pictures. Such a surface cannot be resized.
  Surface(int width, int height, std::uint32_t* top_row, int stride_bytes);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // Distance from one row to the next; width * 4 for every surface except bottom-up DIB
  // sections (window surfaces are always packed top-down).
  int stride_bytes() const { return stride_bytes_; }
  // Row 0 (the top row).
  std::uint32_t* pixels() { return top_row_; }
  const std::uint32_t* pixels() const { return top_row_; }
  std::uint32_t* row(int y) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(top_row_) +
                                            static_cast<std::ptrdiff_t>(y) * stride_bytes_);
  }
  const std::uint32_t* row(int y) const {
    return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(top_row_) +
                                                  static_cast<std::ptrdiff_t>(y) * stride_bytes_);
  }
  pixman_image_t* image() { return image_; }

  // New size; the overlapping part of the old content is kept, the rest is black.
  // Ignored for surfaces over caller memory.
  void Resize(int width, int height);

  // The text drawn on it, for showing it at a device scale (see scaled_text.h); null when
  // none is recorded.
  std::shared_ptr<TextRuns> text_runs;

 private:
  int width_ = 0;
  int height_ = 0;
  int stride_bytes_ = 0;
  // Replaces the memory with a new block of the given size, keeping what overlaps.
  void Reallocate(int width, int height);

  std::unique_ptr<std::uint32_t[]> pixels_;  // own memory, or
  std::unique_ptr<PixelBlock> block_;        // memory from allocator_
  PixelAllocator allocator_;
  std::uint32_t* top_row_ = nullptr;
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

// A DC on the headless screen: measuring works, drawing on it is discarded (windows own
// their pixels). GetDC(NULL) hands this out; release it with DeleteDC.
HDC CreateScreenDC();
// The screen size that GetDeviceCaps(HORZRES/VERTRES) reports; 1280 x 800 until the
// backend says otherwise.
void SetScreenSize(int width, int height);
SIZE GetScreenSize();

}  // namespace platform::gdi
