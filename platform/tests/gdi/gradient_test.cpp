// GradientFill as callers reach it: LoadLibraryW(u"msimg32.dll") and GetProcAddress.
#include "gdi_test_support.h"

namespace {

using gdi_test::Canvas;
using GradientFillProc = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

// Returns null if the library or the export is not found, so callers assert on the result before
// using it. The module is not freed, which keeps the returned pointer valid.
GradientFillProc LookUpGradientFill() {
  HMODULE module = LoadLibraryW(u"msimg32.dll");
  if (!module) return nullptr;
  return reinterpret_cast<GradientFillProc>(
      reinterpret_cast<void*>(GetProcAddress(module, "GradientFill")));
}

// Vertex colours have 16 bits per channel with the 8-bit value in the high byte: 200 becomes
// 51200, and 255 becomes 0xFF00.
TRIVERTEX Vertex(LONG x, LONG y, COLORREF color) {
  return TRIVERTEX{x,
                   y,
                   static_cast<COLOR16>(GetRValue(color) << 8),
                   static_cast<COLOR16>(GetGValue(color) << 8),
                   static_cast<COLOR16>(GetBValue(color) << 8),
                   0};
}

TEST(GradientFill, IsExportedByMsimg32) {
  HMODULE module = LoadLibraryW(u"msimg32.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "GradientFill"), nullptr);
  EXPECT_NE(GetProcAddress(module, "AlphaBlend"), nullptr);
  EXPECT_NE(GetProcAddress(module, "TransparentBlt"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "NoSuchFunction"), nullptr);
}

TEST(GradientFill, VerticalRampStartsWithTheFirstColourAndApproachesTheSecond) {
  GradientFillProc fill = LookUpGradientFill();
  ASSERT_NE(fill, nullptr);
  Canvas canvas(4, 20, RGB(1, 1, 1));
  // The ramp covers rows 5 to 14, and row y has gone (y - 5) / 10 of the way. The background
  // differs from the black start, so the checks on rows 4 and 15 show that nothing is drawn
  // outside.
  TRIVERTEX v[2] = {Vertex(0, 5, RGB(0, 0, 0)), Vertex(4, 15, RGB(200, 100, 250))};
  GRADIENT_RECT mesh{0, 1};
  ASSERT_TRUE(fill(canvas.dc(), v, 2, &mesh, 1, GRADIENT_FILL_RECT_V));
  EXPECT_EQ(canvas.At(0, 4), RGB(1, 1, 1));
  EXPECT_EQ(canvas.At(0, 5), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(3, 10), RGB(100, 50, 125));  // halfway
  EXPECT_EQ(canvas.At(0, 14), RGB(180, 90, 225));  // 9/10 of the way: the far edge is exclusive
  EXPECT_EQ(canvas.At(0, 15), RGB(1, 1, 1));
  for (int y = 6; y < 15; ++y)
    EXPECT_GE(GetRValue(canvas.At(2, y)), GetRValue(canvas.At(2, y - 1)));
}

TEST(GradientFill, HorizontalRampRunsLeftToRightAndRowsAreEqual) {
  GradientFillProc fill = LookUpGradientFill();
  ASSERT_NE(fill, nullptr);
  Canvas canvas(10, 3, RGB(1, 1, 1));
  TRIVERTEX v[2] = {Vertex(0, 0, RGB(255, 0, 0)), Vertex(10, 3, RGB(0, 0, 255))};
  GRADIENT_RECT mesh{0, 1};
  ASSERT_TRUE(fill(canvas.dc(), v, 2, &mesh, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(canvas.At(0, 0), RGB(255, 0, 0));
  // Fractions are cut off, not rounded: halfway gives 127.5 and so 127. At column 9, red is 25.5
  // and becomes 25, and blue is 229.5 and becomes 229.
  EXPECT_EQ(canvas.At(5, 1), RGB(127, 0, 127));
  EXPECT_EQ(canvas.At(9, 2), RGB(25, 0, 229));
  for (int x = 0; x < 10; ++x) EXPECT_EQ(canvas.At(x, 0), canvas.At(x, 2));
}

TEST(GradientFill, RejectsVertexIndexesOutOfRange) {
  Canvas canvas(4, 4);
  TRIVERTEX v[2] = {Vertex(0, 0, 0), Vertex(4, 4, 0)};
  // With two vertices the valid indexes are 0 and 1, so 2 is the first one past the end and the
  // whole call must fail.
  GRADIENT_RECT mesh{0, 2};
  EXPECT_FALSE(GradientFill(canvas.dc(), v, 2, &mesh, 1, GRADIENT_FILL_RECT_H));
}

}  // namespace
