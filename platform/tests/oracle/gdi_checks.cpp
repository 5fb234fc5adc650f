// Memory DCs: the clip region's answers, DrawIconEx with AND and XOR masks, regions and
// rectangles. No display is needed on either side.
#include <cstdint>
#include <vector>

#include "platform/tests/gdi/masked_icon_dib.h"
#include "tests/support/oracle/oracle.h"

namespace {

// A 32 bpp top-down DIB selected into a memory DC, filled with one colour.
class Surface {
 public:
  // Expects width and height above zero. The DC is created in the initializer list because the
  // steps in the body draw on it or select into it.
  Surface(int width, int height, COLORREF fill) : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // The minus sign is what makes the rows run from the top down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The pixel memory belongs to the bitmap and goes with it, so the pointer is not kept; drawing
    // and reading go through the DC.
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Keeps the bitmap the DC was born with, which the destructor has to select again.
    old_ = SelectObject(dc_, bitmap_);
    RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc_, &all, brush);
    // The brush was passed to FillRect and not selected into the DC, so it can go at once.
    DeleteObject(brush);
  }
  ~Surface() {
    // The order matters: a bitmap cannot be deleted while it is selected into a DC, so the first
    // one goes back before the DIB is deleted, and the DC goes last.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A copy would hold the same handles and release them a second time.
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  HDC dc() const { return dc_; }
  // The mask leaves the three colour bytes, so the result compares directly with RGB(). Keep the
  // point inside the surface: outside it GetPixel gives CLR_INVALID, which the mask would turn
  // into white.
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y) & 0xFFFFFF; }

 private:
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

ORACLE_TEST(GetClipRgnAnswersWithAndWithoutAClipRegion) {
  Surface surface(20, 20, RGB(255, 255, 255));
  HDC dc = surface.dc();
  // GetClipRgn fills a region that already exists, so an empty one is made to receive the answer.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  ORACLE_EQ(GetClipRgn(dc, copy), 0);
  ORACLE_EQ(GetClipRgn(dc, nullptr), 0);
  HRGN clip = CreateRectRgn(2, 3, 10, 12);
  // The DC takes a copy of the region, so the handle stays with the test and is deleted at the
  // end.
  ORACLE_EQ(SelectClipRgn(dc, clip), SIMPLEREGION);
  ORACLE_EQ(GetClipRgn(dc, copy), 1);
  RECT box{};
  ORACLE_EQ(GetRgnBox(copy, &box), SIMPLEREGION);
  ORACLE_CHECK(box.left == 2 && box.top == 3 && box.right == 10 && box.bottom == 12);
  // With a clip region set, a null target is an error, -1; without one, as above, the answer is 0
  // before the target matters.
  ORACLE_EQ(GetClipRgn(dc, nullptr), -1);
  ORACLE_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  ORACLE_CHECK(box.left == 2 && box.top == 3 && box.right == 10 && box.bottom == 12);
  ORACLE_CHECK(PtVisible(dc, 2, 3));
  // The right edge is outside: columns 2 to 9 are visible, 10 is not.
  ORACLE_CHECK(!PtVisible(dc, 10, 3));
  // Rows 3 and 4 go over the full width, which leaves the single rectangle (2, 5) to (10, 12).
  // Cutting out a part of the width would have made the region complex.
  ORACLE_EQ(ExcludeClipRect(dc, 2, 3, 10, 5), SIMPLEREGION);
  ORACLE_CHECK(!PtVisible(dc, 4, 4));
  // A null region removes the clipping, after which the whole surface is visible again and
  // GetClipRgn is back to 0.
  ORACLE_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
  ORACLE_EQ(GetClipRgn(dc, copy), 0);
  DeleteObject(clip);
  DeleteObject(copy);
}

ORACLE_TEST(DrawIconExAndsTheMaskThenXorsTheColour) {
  // (destination AND mask) XOR colour: black keeps the destination, white inverts it.
  const std::vector<std::uint32_t> colours = {0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF};
  // True is a mask bit of 1, which keeps the destination for the XOR; false clears it first.
  const std::vector<bool> mask = {true, true, true, false};
  std::vector<unsigned char> bytes = gdi_fixtures::MaskedIconDib(colours, mask);
  // Its own size, given: a size of 0 would mean the system's icon size.
  HICON icon = CreateIconFromResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), TRUE,
                                        0x00030000, 4, 1, 0);
  ORACLE_CHECK(icon != nullptr);
  if (!icon) return;
  Surface surface(4, 1, RGB(0x30, 0x60, 0x90));
  ORACLE_CHECK(DrawIconEx(surface.dc(), 0, 0, icon, 4, 1, 0, nullptr, DI_NORMAL));
  ORACLE_EQ(surface.At(0, 0), RGB(0x30, 0x60, 0x90));
  // Worked through by channel: 30 XOR FF is CF, 60 XOR FF is 9F, 90 XOR FF is 6F. The red pixel
  // after it flips only the first channel, and the last one, with its mask bit 0, starts from
  // black and so shows its own colour.
  ORACLE_EQ(surface.At(1, 0), RGB(0xCF, 0x9F, 0x6F));
  ORACLE_EQ(surface.At(2, 0), RGB(0xCF, 0x60, 0x90));
  ORACLE_EQ(surface.At(3, 0), RGB(0x00, 0x00, 0xFF));
  DestroyIcon(icon);
}

ORACLE_TEST(RegionsCombineAndCompare) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  ORACLE_EQ(CombineRgn(out, a, b, RGN_AND), SIMPLEREGION);
  RECT box{};
  GetRgnBox(out, &box);
  ORACLE_CHECK(box.left == 5 && box.top == 5 && box.right == 10 && box.bottom == 10);
  // Two squares that overlap at a corner make no rectangle, hence COMPLEXREGION. Point (14, 2)
  // lies in the bounding box of the result but in neither square.
  ORACLE_EQ(CombineRgn(out, a, b, RGN_OR), COMPLEXREGION);
  ORACLE_CHECK(PtInRegion(out, 14, 14));
  ORACLE_CHECK(!PtInRegion(out, 14, 2));
  ORACLE_CHECK(!PtInRegion(out, 15, 15));  // right and bottom edges are outside
  ORACLE_EQ(CombineRgn(out, a, a, RGN_DIFF), NULLREGION);
  ORACLE_EQ(GetRgnBox(out, &box), NULLREGION);
  // Moves the region in place, from (0, 0)-(10, 10) to (5, 5)-(15, 15). EqualRgn compares areas
  // and not handles, so it now equals both the new region and b.
  ORACLE_EQ(OffsetRgn(a, 5, 5), SIMPLEREGION);
  HRGN shifted = CreateRectRgn(5, 5, 15, 15);
  ORACLE_CHECK(EqualRgn(a, shifted));
  ORACLE_CHECK(EqualRgn(a, b));
  RECT inside{6, 6, 7, 7};
  ORACLE_CHECK(RectInRegion(a, &inside));
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(out);
  DeleteObject(shifted);
}

ORACLE_TEST(RectanglesIntersectAndUnite) {
  RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, out{};
  ORACLE_CHECK(IntersectRect(&out, &a, &b));
  ORACLE_CHECK(out.left == 5 && out.top == 5 && out.right == 10 && out.bottom == 10);
  RECT apart{30, 30, 40, 40};
  // Without an overlap the output is set to an empty rectangle, so the result of the earlier call
  // does not survive in it.
  ORACLE_CHECK(!IntersectRect(&out, &a, &apart));
  ORACLE_CHECK(IsRectEmpty(&out));
  ORACLE_CHECK(UnionRect(&out, &a, &b));
  ORACLE_CHECK(out.left == 0 && out.top == 0 && out.right == 20 && out.bottom == 20);
  POINT corner{10, 10};
  ORACLE_CHECK(!PtInRect(&a, corner));
  RECT grown = a;
  // Positive amounts grow and negative ones shrink, on both sides: 0..10 becomes -2..12 across and
  // 3..7 down.
  ORACLE_CHECK(InflateRect(&grown, 2, -3));
  ORACLE_CHECK(grown.left == -2 && grown.top == 3 && grown.right == 12 && grown.bottom == 7);
  // 7 * 3 / 2 is 10.5, which becomes 11, and -10.5 becomes -11. A divisor of 0 gives -1 instead of
  // a fault.
  ORACLE_EQ(MulDiv(7, 3, 2), 11);  // rounded half away from zero
  ORACLE_EQ(MulDiv(-7, 3, 2), -11);
  ORACLE_EQ(MulDiv(1, 1, 0), -1);
}
