// Pixel surfaces.
#include "gdi/surface.h"

#include <algorithm>
#include <cstring>

namespace platform::gdi {

namespace {
// Pixman uses the given memory in place and does not free it, so the pixels must outlive the
// image.
pixman_image_t* MakeImage(int width, int height, std::uint32_t* top_row, int stride_bytes) {
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, top_row, stride_bytes);
}
}  // namespace

// Sizes below 1 become 1, so there is always a buffer. It starts as opaque black, not as the zeros
// make_unique leaves.
Surface::Surface(int width, int height) : width_(std::max(width, 1)), height_(std::max(height, 1)) {
  stride_bytes_ = width_ * 4;
  pixels_ = std::make_unique<std::uint32_t[]>(static_cast<size_t>(width_) * height_);
  std::fill_n(pixels_.get(), static_cast<size_t>(width_) * height_, 0xFF000000u);
  top_row_ = pixels_.get();
  image_ = MakeImage(width_, height_, top_row_, stride_bytes_);
}

// Leaves pixels_ null, which is how Resize recognises caller memory.
Surface::Surface(int width, int height, std::uint32_t* top_row, int stride_bytes)
    : width_(width), height_(height), stride_bytes_(stride_bytes), top_row_(top_row) {
  image_ = MakeImage(width_, height_, top_row_, stride_bytes_);
}

Surface::~Surface() {
  if (image_) pixman_image_unref(image_);
}

void Surface::Resize(int width, int height) {
  if (!pixels_) return;
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == width_ && height == height_) return;
  auto pixels = std::make_unique<std::uint32_t[]>(static_cast<size_t>(width) * height);
  std::fill_n(pixels.get(), static_cast<size_t>(width) * height, 0xFF000000u);
  int keep_width = std::min(width, width_), keep_height = std::min(height, height_);
  // Copied row by row because the row length changes: going from width 100 to 150, row 1 moves
  // from index 100 to 150.
  for (int y = 0; y < keep_height; ++y)
    std::memcpy(pixels.get() + static_cast<size_t>(y) * width,
                pixels_.get() + static_cast<size_t>(y) * width_,
                static_cast<size_t>(keep_width) * 4);
  // The old image points into the old buffer, so it goes before that buffer is replaced. Pointers
  // obtained earlier from pixels(), row() or image() are invalid after this.
  if (image_) pixman_image_unref(image_);
  text_runs.reset();
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  stride_bytes_ = width * 4;
  top_row_ = pixels_.get();
  image_ = MakeImage(width_, height_, top_row_, stride_bytes_);
}

}  // namespace platform::gdi
