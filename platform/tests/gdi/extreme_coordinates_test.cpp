// Coordinates and sizes at the ends of the int range draw what lies on the surface (or
// nothing), never overflow, and never allocate for the nominal size.
#include <climits>

#include <win32/gdiplus.h>

#include "fixture_images.h"
#include "gdi_test_support.h"

namespace {

using gdi_test::Canvas;

constexpr int kMin = INT_MIN;
constexpr int kMax = INT_MAX;

TEST(ExtremeCoordinates, DrawingCallsClipInsteadOfOverflowing) {
  Canvas canvas(8, 8, RGB(0, 0, 0));
  HDC dc = canvas.dc();
  // The width of this rectangle, INT_MAX - INT_MIN, is 2^32 - 1 and does not fit in an int:
  // computed in 32 bits it would wrap to -1 and look empty. The calls below must therefore clip
  // the edges before they subtract them.
  RECT huge{kMin, kMin, kMax, kMax};
  EXPECT_TRUE(FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
  EXPECT_EQ(canvas.CountNot(RGB(255, 255, 255)), 0);  // the whole surface, nothing more
  EXPECT_TRUE(FrameRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  EXPECT_TRUE(Rectangle(dc, kMin, kMin, kMax, kMax));
  EXPECT_TRUE(RoundRect(dc, kMin, kMin, kMax, kMax, kMax, kMax));
  EXPECT_TRUE(Ellipse(dc, kMin, 0, kMax, 8));
  MoveToEx(dc, kMin, kMin, nullptr);
  EXPECT_TRUE(LineTo(dc, kMax, kMax));
  // An origin of INT_MIN plus an extent of INT_MAX ends at -1, so this fill lies wholly off the
  // canvas and must still report success.
  EXPECT_TRUE(PatBlt(dc, kMin, kMin, kMax, kMax, WHITENESS));
  // Negative extents run left and up from the origin. INT_MAX + INT_MIN is -1, so this area does
  // cover the canvas, but the extent cannot be made positive by negating it, because -INT_MIN does
  // not fit in an int.
  EXPECT_TRUE(PatBlt(dc, kMax, kMax, kMin, kMin, BLACKNESS));
  Canvas source(2, 2);
  EXPECT_TRUE(StretchBlt(dc, kMin, kMin, kMax, kMax, source.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_TRUE(StretchBlt(dc, 0, 0, kMin, kMin, source.dc(), kMax, kMax, kMin, kMin, SRCCOPY));
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // A source rectangle outside the 2 × 2 source bitmap makes AlphaBlend fail, whereas the
  // StretchBlt above accepts one.
  EXPECT_FALSE(AlphaBlend(dc, 0, 0, 8, 8, source.dc(), kMax, kMax, kMax, kMax, blend));
  EXPECT_TRUE(TransparentBlt(dc, kMin, kMin, kMax, kMax, source.dc(), 0, 0, 2, 2, 0));
  TRIVERTEX v[2] = {{kMin, kMin, 0, 0, 0, 0}, {kMax, kMax, 0xFF00, 0xFF00, 0xFF00, 0}};
  GRADIENT_RECT mesh{0, 1};
  EXPECT_TRUE(GradientFill(dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_H));
  EXPECT_TRUE(GradientFill(dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_V));
  SetViewportOrgEx(dc, kMax, kMax, nullptr);
  // The second shift takes the origin past INT_MAX, and the clip rectangle is then translated by
  // it. The expected answer is still one rectangle, not an empty region.
  OffsetViewportOrgEx(dc, kMax, kMax, nullptr);
  EXPECT_EQ(IntersectClipRect(dc, kMin, kMin, kMax, kMax), SIMPLEREGION);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  EXPECT_TRUE(ExtTextOutW(dc, kMax, kMax, ETO_OPAQUE, &huge, u"x", 1, nullptr));
  EXPECT_TRUE(ExtTextOutW(dc, kMin, kMin, 0, nullptr, u"x", 1, nullptr));
  RECT text = huge;
  EXPECT_GT(DrawTextW(dc, u"words to wrap", -1, &text, DT_WORDBREAK | DT_CENTER), 0);
  text = huge;
  // DT_CALCRECT rewrites the rectangle to fit the text, so it works on a copy of huge. The left
  // edge is expected to stay negative, with the right edge beyond it.
  EXPECT_GT(DrawTextW(dc, u"measure", -1, &text, DT_CALCRECT | DT_SINGLELINE), 0);
  EXPECT_LT(text.left, 0);
  EXPECT_GT(text.right, text.left);
  HRGN region = CreateRectRgn(kMin, kMin, kMax, kMax);
  // Shifting the right edge from INT_MAX by another INT_MAX leaves the int range; the region must
  // remain a single rectangle.
  EXPECT_EQ(OffsetRgn(region, kMax, kMax), SIMPLEREGION);
  EXPECT_TRUE(FillRgn(dc, region, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))));
  DeleteObject(region);
}

TEST(ExtremeCoordinates, HugeIconAndImageSizesCostNoMemory) {
  Canvas canvas(8, 8, RGB(0, 0, 0));
  HICON icon = LoadIconW(nullptr, IDI_ERROR);
  EXPECT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, kMax, kMax, 0, nullptr, DI_NORMAL));
  EXPECT_TRUE(DrawIconEx(canvas.dc(), kMin, kMin, icon, kMax, kMax, 0, nullptr, DI_NORMAL));
  // Unlike drawing, loading has to produce a bitmap of the requested size: 2^20 × 2^20 pixels at 4
  // bytes each would be 2^42 bytes, so the request must yield null.
  EXPECT_EQ(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(810), IMAGE_ICON, 1 << 20, 1 << 20, 0),
      nullptr);
  gdi_fixtures::Bytes png = gdi_fixtures::MakePng(2, 2, [](int, int) { return 0xFFFF0000u; });
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, png.size());
  std::memcpy(GlobalLock(block), png.data(), png.size());
  GlobalUnlock(block);
  IStream* stream = nullptr;
  // TRUE makes the stream the owner of the block, so the test never frees the block itself.
  ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
  Gdiplus::Image image(stream);
  stream->Release();
  Gdiplus::Graphics graphics(canvas.dc());
  EXPECT_EQ(graphics.DrawImage(&image, kMin, kMin, kMax, kMax), Gdiplus::Ok);
  EXPECT_EQ(graphics.DrawImage(&image, Gdiplus::Rect(kMax, kMax, kMax, kMax), 0, 0, 2, 2,
                               Gdiplus::UnitPixel),
            Gdiplus::Ok);
  EXPECT_EQ(canvas.At(4, 4), RGB(255, 0, 0));
}

}  // namespace
