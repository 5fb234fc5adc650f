// Regions and clipping.
#include <memory>

#include "gdi/surface.h"
#include "gdi_test_support.h"

namespace {

using gdi_test::Canvas;

// One row of the CombineRgn table: `complexity` is the expected return value, and the points lie
// in the pixels on either side of the result's edges.
struct RegionCase {
  const char* name;
  int mode;
  int complexity;
  std::vector<POINT> inside;
  std::vector<POINT> outside;
};

// a = (0,0)-(10,10), b = (5,0)-(15,10): overlapping side by side.
TEST(CombineRgn, EachModeGivesItsAreaAndComplexity) {
  // The result's shape decides the complexity. With "or" the two rectangles fuse into 0,0-15,10, a
  // single box. With "xor" the shared strip from x = 5 to 10 drops out, leaving two separate
  // boxes, hence COMPLEXREGION.
  const RegionCase cases[] = {
      {"and", RGN_AND, SIMPLEREGION, {{5, 0}, {9, 9}}, {{4, 0}, {10, 5}}},
      {"or", RGN_OR, SIMPLEREGION, {{0, 0}, {14, 9}}, {{15, 0}, {0, 10}}},
      {"xor", RGN_XOR, COMPLEXREGION, {{0, 0}, {4, 9}, {10, 0}, {14, 9}}, {{5, 0}, {9, 5}}},
      {"diff", RGN_DIFF, SIMPLEREGION, {{0, 0}, {4, 9}}, {{5, 0}, {12, 5}}},
      {"copy", RGN_COPY, SIMPLEREGION, {{0, 0}, {9, 9}}, {{10, 0}}},
  };
  for (const RegionCase& c : cases) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 0, 15, 10);
    // CombineRgn writes into a region that already exists, so an empty one is made first to
    // receive the result.
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.complexity) << c.name;
    for (POINT p : c.inside)
      EXPECT_TRUE(PtInRegion(out, p.x, p.y)) << c.name << " " << p.x << "," << p.y;
    for (POINT p : c.outside)
      EXPECT_FALSE(PtInRegion(out, p.x, p.y)) << c.name << " " << p.x << "," << p.y;
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(out);
  }
}

TEST(CombineRgn, DisjointIntersectionIsANullRegion) {
  HRGN a = CreateRectRgn(0, 0, 5, 5);
  HRGN b = CreateRectRgn(5, 5, 9, 9);
  // The destination is also the first source. The squares meet only at corner 5,5, which `a`
  // excludes as its right and bottom edge, so no pixel is shared.
  EXPECT_EQ(CombineRgn(a, a, b, RGN_AND), NULLREGION);
  RECT box{1, 1, 1, 1};
  EXPECT_EQ(GetRgnBox(a, &box), NULLREGION);
  EXPECT_TRUE(IsRectEmpty(&box));
  EXPECT_EQ(CombineRgn(a, a, b, 99), ERROR);
  DeleteObject(a);
  DeleteObject(b);
}

TEST(PtInRegion, IncludesTheTopLeftEdgesAndExcludesTheBottomRight) {
  HRGN region = CreateRectRgn(2, 3, 6, 8);
  EXPECT_TRUE(PtInRegion(region, 2, 3));
  EXPECT_TRUE(PtInRegion(region, 5, 7));
  EXPECT_FALSE(PtInRegion(region, 6, 7));
  EXPECT_FALSE(PtInRegion(region, 5, 8));
  EXPECT_FALSE(PtInRegion(region, 1, 3));
  // The first begins at x = 6, the region's excluded right edge. The second shares just pixel 5,7.
  // The third has left equal to right, so it has no area to hit although it lies within the
  // region's bounds.
  const RECT touching_right{6, 3, 9, 8}, overlapping{5, 7, 9, 9}, empty{3, 4, 3, 6};
  EXPECT_FALSE(RectInRegion(region, &touching_right));
  EXPECT_TRUE(RectInRegion(region, &overlapping));
  EXPECT_FALSE(RectInRegion(region, &empty));
  DeleteObject(region);
}

TEST(Regions, OffsetEqualSetAndNormalisedCorners) {
  HRGN a = CreateRectRgn(10, 10, 0, 0);  // corners swapped: still 0,0-10,10
  RECT box{};
  EXPECT_EQ(GetRgnBox(a, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(OffsetRgn(a, 5, -2), SIMPLEREGION);
  GetRgnBox(a, &box);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.top, -2);
  HRGN b = CreateRectRgn(5, -2, 15, 8);
  EXPECT_TRUE(EqualRgn(a, b));
  SetRectRgn(b, 0, 0, 1, 1);
  EXPECT_FALSE(EqualRgn(a, b));
  // The corner ellipse is 10 × 10, so each corner curves over 5 pixels: 0,0 is cut off, while 10,0
  // lies on the straight part of the top edge.
  HRGN round = CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
  EXPECT_EQ(GetRgnBox(round, &box), COMPLEXREGION);
  EXPECT_FALSE(PtInRegion(round, 0, 0));
  EXPECT_TRUE(PtInRegion(round, 10, 0));
  EXPECT_TRUE(PtInRegion(round, 10, 10));
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(round);
}

TEST(Regions, HugeRoundedRegionsStayBoundedAndCorrectAtTheEdges) {
  HRGN ellipse = CreateEllipticRgn(0, 0, 1 << 30, 1 << 30);  // held to 27-bit coordinates
  ASSERT_NE(ellipse, nullptr);
  // This point tells whether the size was held. It is about the centre of an ellipse 1 << 27
  // across, but would fall outside one 1 << 30 across, near whose corner it lies.
  EXPECT_TRUE(PtInRegion(ellipse, 1 << 26, 1 << 26));
  EXPECT_FALSE(PtInRegion(ellipse, 0, 0));
  DeleteObject(ellipse);
}

TEST(Clipping, ClipRegionIsInDeviceUnitsAndClipRectInLogicalUnits) {
  Canvas canvas(20, 20, RGB(0, 0, 0));
  HDC dc = canvas.dc();
  SetViewportOrgEx(dc, 5, 5, nullptr);
  HRGN region = CreateRectRgn(0, 0, 10, 10);  // device units: the viewport does not move it
  EXPECT_EQ(SelectClipRgn(dc, region), SIMPLEREGION);
  EXPECT_EQ(IntersectClipRect(dc, 0, 0, 3, 3), SIMPLEREGION);  // device 5,5 - 8,8
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);  // logical
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 3);
  // With the origin at 5,5 this covers device 0,0-20,20, the whole canvas, so only the clip can
  // limit what is painted.
  RECT all{-5, -5, 15, 15};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(canvas.InkBox(RGB(0, 0, 0)).left, 5);
  EXPECT_EQ(canvas.InkBox(RGB(0, 0, 0)).right, 8);
  EXPECT_EQ(canvas.InkBox(RGB(0, 0, 0)).bottom, 8);
  EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
  GetClipBox(dc, &box);
  EXPECT_EQ(box.left, -5);
  EXPECT_EQ(box.right, 15);
  DeleteObject(region);
}

TEST(Clipping, ExtSelectClipRgnCombinesWithTheCurrentClip) {
  Canvas canvas(20, 20);
  HDC dc = canvas.dc();
  HRGN left = CreateRectRgn(0, 0, 10, 20);
  HRGN top = CreateRectRgn(0, 0, 20, 10);
  SelectClipRgn(dc, left);
  // The left half and the top half together form an L, which no single rectangle can describe.
  EXPECT_EQ(ExtSelectClipRgn(dc, top, RGN_OR), COMPLEXREGION);
  EXPECT_TRUE(PtVisible(dc, 15, 5));
  EXPECT_FALSE(PtVisible(dc, 15, 15));
  // Taking the top half away from the L leaves one box, 0,10-10,20.
  EXPECT_EQ(ExtSelectClipRgn(dc, top, RGN_DIFF), SIMPLEREGION);
  EXPECT_TRUE(PtVisible(dc, 5, 15));
  EXPECT_FALSE(PtVisible(dc, 5, 5));
  // A null region is refused with a combining mode. The clip survives the failed call: the next
  // step still cuts 0,10-10,20 down to 0,15-10,20.
  EXPECT_EQ(ExtSelectClipRgn(dc, nullptr, RGN_AND), ERROR);
  EXPECT_EQ(ExcludeClipRect(dc, 0, 10, 10, 15), SIMPLEREGION);
  EXPECT_FALSE(PtVisible(dc, 5, 12));
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(dc, copy), 1);
  EXPECT_TRUE(PtInRegion(copy, 5, 16));
  EXPECT_EQ(GetClipRgn(dc, nullptr), -1);  // a clip region and nowhere to copy it
  SelectClipRgn(dc, nullptr);
  EXPECT_EQ(GetClipRgn(dc, copy), 0);
  EXPECT_EQ(GetClipRgn(dc, nullptr), 0);  // none: 0 whatever the region argument
  DeleteObject(left);
  DeleteObject(top);
  DeleteObject(copy);
}

TEST(SurfaceDC, NeverDrawsOutsideItsVisibleRegion) {
  auto surface = std::make_shared<platform::gdi::Surface>(30, 30);
  pixman_region32_t visible;
  // pixman takes x, y, width and height, not two corners as CreateRectRgn does: this is
  // 10,10-20,20 on the surface.
  pixman_region32_init_rect(&visible, 10, 10, 10, 10);
  HDC dc = platform::gdi::CreateSurfaceDC(surface, POINT{10, 10}, visible);
  ASSERT_NE(dc, nullptr);
  // Application clipping wider than the visible part cannot widen it.
  HRGN wide = CreateRectRgn(-50, -50, 100, 100);
  SelectClipRgn(dc, wide);
  RECT everything{-100, -100, 100, 100};
  FillRect(dc, &everything, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  int painted = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      bool white = (surface->pixels()[y * 30 + x] & 0xFFFFFF) == 0xFFFFFF;
      bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
      EXPECT_EQ(white, inside) << x << "," << y;
      painted += white;
    }
  EXPECT_EQ(painted, 100);
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  // The clip box is logical: surface x from 10 to 20, less the origin of 10, gives 0 to 10.
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 10);
  // A new visible region after a move.
  pixman_region32_t moved;
  pixman_region32_init_rect(&moved, 0, 0, 5, 5);
  platform::gdi::SetSurfaceDCVisible(dc, POINT{0, 0}, moved);
  // Dropping the application's clip leaves the new visible region as the only limit.
  SelectClipRgn(dc, nullptr);
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 5);
  EXPECT_TRUE(platform::gdi::DeleteSurfaceDC(dc));
  EXPECT_FALSE(platform::gdi::DeleteSurfaceDC(dc));
  HDC memory = CreateCompatibleDC(nullptr);
  // A memory DC is not a surface DC, so the call refuses it and DeleteDC must still release it.
  EXPECT_FALSE(platform::gdi::DeleteSurfaceDC(memory));
  DeleteDC(memory);
  pixman_region32_fini(&visible);
  pixman_region32_fini(&moved);
  DeleteObject(wide);
}

TEST(SurfaceRegions, RegionDataRoundTripsThroughHandles) {
  pixman_region32_t data;
  pixman_region32_init_rect(&data, 1, 2, 3, 4);
  HRGN region = platform::gdi::CreateRegionFromData(data);
  EXPECT_TRUE(PtInRegion(region, 1, 2));
  const pixman_region32_t* back = platform::gdi::RegionData(region);
  ASSERT_NE(back, nullptr);
  // The cast is needed because pixman's counting function takes a non-const pointer, though it
  // only reads the region.
  EXPECT_EQ(pixman_region32_n_rects(const_cast<pixman_region32_t*>(back)), 1);
  pixman_region32_t other;
  pixman_region32_init_rect(&other, 50, 50, 1, 1);
  EXPECT_TRUE(platform::gdi::SetRegionData(region, other));
  EXPECT_TRUE(PtInRegion(region, 50, 50));
  DeleteObject(region);
  // The handle is stale now, so both calls must report failure. `back` came from the deleted
  // region and must not be used from here on.
  EXPECT_EQ(platform::gdi::RegionData(region), nullptr);
  EXPECT_FALSE(platform::gdi::SetRegionData(region, other));
  pixman_region32_fini(&data);
  pixman_region32_fini(&other);
}

}  // namespace
