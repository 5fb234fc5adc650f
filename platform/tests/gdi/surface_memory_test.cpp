// Window surfaces over memory from an allocator: the picture moves along into new memory
// at each resize, and a refused allocation leaves the surface on memory of its own.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "gdi/surface.h"

namespace {

using platform::gdi::PixelAllocator;
using platform::gdi::PixelBlock;
using platform::gdi::Surface;

class VectorBlock : public PixelBlock {
 public:
  VectorBlock(int width, int height, int* alive)
      : pixels_(static_cast<size_t>(width) * height, 0x12345678u), alive_(alive) {
    ++*alive_;
  }
  ~VectorBlock() override { --*alive_; }
  VectorBlock(const VectorBlock&) = delete;
  VectorBlock& operator=(const VectorBlock&) = delete;
  std::uint32_t* data() override { return pixels_.data(); }

 private:
  std::vector<std::uint32_t> pixels_;
  int* alive_;
};

struct Allocations {
  int alive = 0;
  bool refuse = false;
  std::uint32_t* last = nullptr;
  PixelAllocator Allocator() {
    return [this](int width, int height) -> std::unique_ptr<PixelBlock> {
      if (refuse) return nullptr;
      auto block = std::make_unique<VectorBlock>(width, height, &alive);
      last = block->data();
      return block;
    };
  }
};

void PaintCorners(Surface& surface) {
  surface.row(0)[0] = 0xFF0000FFu;
  surface.row(surface.height() - 1)[surface.width() - 1] = 0xFF00FF00u;
}

TEST(SurfaceMemory, PictureMovesAlongIntoNewBlocksAtResizes) {
  Allocations allocations;
  Surface surface(4, 3, allocations.Allocator());
  ASSERT_EQ(surface.pixels(), allocations.last);
  EXPECT_EQ(surface.row(1)[1], 0xFF000000u);  // black, not what the block held
  PaintCorners(surface);

  struct ResizeCase {
    int width, height;
    std::uint32_t bottom_right;  // uncovered parts are black, never the block's old bytes
  };
  const ResizeCase cases[] = {{6, 5, 0xFF000000u}, {2, 2, 0xFF000000u}, {3, 4, 0xFF000000u}};
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    surface.Resize(c.width, c.height);
    EXPECT_EQ(surface.pixels(), allocations.last);
    EXPECT_EQ(allocations.alive, 1);  // the old block is gone
    EXPECT_EQ(surface.stride_bytes(), c.width * 4);
    EXPECT_EQ(surface.row(0)[0], 0xFF0000FFu);
    EXPECT_EQ(surface.row(c.height - 1)[c.width - 1], c.bottom_right);
  }
}

TEST(SurfaceMemory, RefusedAllocationKeepsOwnMemory) {
  Allocations allocations;
  allocations.refuse = true;
  Surface surface(4, 3, allocations.Allocator());
  EXPECT_NE(surface.pixels(), nullptr);
  PaintCorners(surface);
  // Refused now, granted at the next resize, refused again after it.
  allocations.refuse = false;
  surface.Resize(5, 3);
  EXPECT_EQ(surface.pixels(), allocations.last);
  allocations.refuse = true;
  surface.Resize(5, 4);
  EXPECT_NE(surface.pixels(), nullptr);
  EXPECT_EQ(allocations.alive, 0);
  EXPECT_EQ(surface.row(0)[0], 0xFF0000FFu);
  EXPECT_EQ(surface.row(3)[4], 0xFF000000u);
}

}  // namespace
