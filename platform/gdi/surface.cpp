// Pixel surfaces.
#include "gdi/surface.h"

#include <algorithm>
#include <cstring>

namespace platform::gdi {

namespace {
// The image refers to the given memory without copying or owning it, so it has to be released
// before that memory.
pixman_image_t* MakeImage(int width, int height, std::uint32_t* top_row, int stride_bytes) {
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, top_row, stride_bytes);
}
}  // namespace

Surface::Surface(int width, int height, PixelAllocator allocate) : allocator_(std::move(allocate)) {
  // At least 1 x 1. The old size is still 0 x 0 here, so nothing is copied.
  Reallocate(std::max(width, 1), std::max(height, 1));
}

Surface::Surface(int width, int height, std::uint32_t* top_row, int stride_bytes)
    : width_(width), height_(height), stride_bytes_(stride_bytes), top_row_(top_row) {
  image_ = MakeImage(width_, height_, top_row_, stride_bytes_);
}

Surface::~Surface() {
  if (image_) pixman_image_unref(image_);
}

void Surface::Resize(int width, int height) {
  // With neither own memory nor a block, the pixels belong to the caller.
  if (!pixels_ && !block_) return;
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == width_ && height == height_) return;
  // Recorded runs are dropped even though the overlapping pixels survive.
  text_runs.reset();
  Reallocate(width, height);
}

void Surface::Reallocate(int width, int height) {
  std::unique_ptr<PixelBlock> block = allocator_ ? allocator_(width, height) : nullptr;
  std::unique_ptr<std::uint32_t[]> pixels;
  if (!block) pixels = std::make_unique<std::uint32_t[]>(static_cast<size_t>(width) * height);
  std::uint32_t* top = block ? block->data() : pixels.get();
  // Opaque black, where make_unique alone would leave the alpha bytes 0.
  std::fill_n(top, static_cast<size_t>(width) * height, 0xFF000000u);
  const int keep_width = std::min(width, width_), keep_height = std::min(height, height_);
  // row() still reads through the old pointer and stride, so the members change only after this
  // loop. Going from 100 x 50 to 80 x 60 keeps 80 x 50.
  for (int y = 0; y < keep_height; ++y)
    std::memcpy(top + static_cast<size_t>(y) * width, row(y), static_cast<size_t>(keep_width) * 4);
  if (image_) pixman_image_unref(image_);
  // The old memory goes only now: it was the source of the copy.
  pixels_ = std::move(pixels);
  block_ = std::move(block);
  width_ = width;
  height_ = height;
  stride_bytes_ = width * 4;
  top_row_ = top;
  image_ = MakeImage(width_, height_, top_row_, stride_bytes_);
}

}  // namespace platform::gdi
