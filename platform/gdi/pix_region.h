// A pixman region with value semantics, and conversions between RECT and pixman boxes.
#pragma once

#include <pixman.h>

#include <win32/types.h>

namespace platform::gdi {

class PixRegion {
 public:
  PixRegion() { pixman_region32_init(&region_); }
  explicit PixRegion(const RECT& rect);
  explicit PixRegion(const pixman_region32_t& other) {
    pixman_region32_init(&region_);
    pixman_region32_copy(&region_, const_cast<pixman_region32_t*>(&other));
  }
  PixRegion(const PixRegion& other) : PixRegion(other.region_) {}
  PixRegion& operator=(const PixRegion& other) {
    if (this != &other)
      pixman_region32_copy(&region_, const_cast<pixman_region32_t*>(&other.region_));
    return *this;
  }
  // Moving swaps the pixman structures: their rectangles live on the heap or inline.
  PixRegion(PixRegion&& other) noexcept : PixRegion() { Swap(other); }
  PixRegion& operator=(PixRegion&& other) noexcept {
    Swap(other);
    return *this;
  }
  ~PixRegion() { pixman_region32_fini(&region_); }

  pixman_region32_t* get() { return &region_; }
  const pixman_region32_t* get() const { return &region_; }
  pixman_region32_t* mut() const { return const_cast<pixman_region32_t*>(&region_); }

  bool empty() const { return !pixman_region32_not_empty(mut()); }
  RECT Bounds() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;
  void Translate(int dx, int dy) { pixman_region32_translate(&region_, dx, dy); }
  void Intersect(const PixRegion& other) {
    pixman_region32_intersect(&region_, &region_, other.mut());
  }
  void IntersectRect(const RECT& rect);
  void Union(const PixRegion& other) { pixman_region32_union(&region_, &region_, other.mut()); }
  void Subtract(const PixRegion& other) {
    pixman_region32_subtract(&region_, &region_, other.mut());
  }
  bool Contains(int x, int y) const {
    return pixman_region32_contains_point(mut(), x, y, nullptr) != 0;
  }
  void Set(const RECT& rect);
  void Set(const pixman_region32_t& source) {
    pixman_region32_copy(&region_, const_cast<pixman_region32_t*>(&source));
  }
  void Clear() { pixman_region32_clear(&region_); }

 private:
  void Swap(PixRegion& other) noexcept {
    pixman_region32_t held = region_;
    region_ = other.region_;
    other.region_ = held;
  }
  pixman_region32_t region_;
};

// out = a <mode> b for RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF and RGN_COPY (a); false for any
// other mode. `out` may be `a` or `b`.
bool CombineRegions(PixRegion& out, const PixRegion& a, const PixRegion& b, int mode);

// Rectangles with left > right or top > bottom are taken as empty.
RECT NormalizedEmptyRect(const RECT& rect);

}  // namespace platform::gdi
