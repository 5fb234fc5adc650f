// Blits: stretching, raster operations, the monochrome mask technique, TransparentBlt and
// AlphaBlend arithmetic.
#include "gdi_test_support.h"

namespace {

using gdi_test::Canvas;

TEST(StretchBlt, OnePixelColumnFillsAWideAreaExactly) {
  Canvas source(1, 4);
  const COLORREF rows[4] = {RGB(10, 20, 30), RGB(200, 0, 0), RGB(0, 200, 0), RGB(1, 2, 3)};
  for (int y = 0; y < 4; ++y) SetPixel(source.dc(), 0, y, rows[y]);
  // White occurs in none of the rows, so a column that the stretch misses fails the comparison.
  Canvas target(97, 4, RGB(255, 255, 255));
  SetStretchBltMode(target.dc(), COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(target.dc(), 0, 0, 97, 4, source.dc(), 0, 0, 1, 4, SRCCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 97; ++x) ASSERT_EQ(target.At(x, y), rows[y]) << x << "," << y;
}

TEST(StretchBlt, IntegerScaleRepeatsEachSourcePixel) {
  Canvas source(2, 1);
  SetPixel(source.dc(), 0, 0, RGB(255, 0, 0));
  SetPixel(source.dc(), 1, 0, RGB(0, 0, 255));
  // Each source pixel covers 6 / 2 = 3 columns, and the single source row is repeated over all
  // three target rows.
  Canvas target(6, 3);
  StretchBlt(target.dc(), 0, 0, 6, 3, source.dc(), 0, 0, 2, 1, SRCCOPY);
  for (int x = 0; x < 6; ++x)
    EXPECT_EQ(target.At(x, 1), x < 3 ? RGB(255, 0, 0) : RGB(0, 0, 255)) << x;
}

TEST(StretchBlt, NegativeWidthMirrors) {
  Canvas source(3, 1);
  SetPixel(source.dc(), 0, 0, RGB(1, 1, 1));
  SetPixel(source.dc(), 1, 0, RGB(2, 2, 2));
  SetPixel(source.dc(), 2, 0, RGB(3, 3, 3));
  Canvas target(3, 1);
  // With a negative width the target runs leftwards from x = 2, so source pixel 0 lands at 2 and
  // source pixel 2 at 0.
  StretchBlt(target.dc(), 2, 0, -3, 1, source.dc(), 0, 0, 3, 1, SRCCOPY);
  EXPECT_EQ(target.At(0, 0), RGB(3, 3, 3));
  EXPECT_EQ(target.At(2, 0), RGB(1, 1, 1));
}

TEST(BitBlt, RasterOperationsCombineSourceAndDestinationBits) {
  struct Case {
    DWORD rop;
    COLORREF expected;
  };
  // The red bytes alone, 0xF0 and 0xCC, contain all four pairings of a source bit with a
  // destination bit, so a wrong truth table shows up.
  const COLORREF src = RGB(0xF0, 0x0F, 0x55), dst = RGB(0xCC, 0xAA, 0x0F);
  // The less familiar codes, worked on red: SRCERASE is source AND NOT destination, 0xF0 & 0x33 =
  // 0x30; MERGEPAINT is NOT source OR destination, 0x0F | 0xCC = 0xCF.
  const Case cases[] = {
      {SRCCOPY, src},
      {SRCAND, RGB(0xC0, 0x0A, 0x05)},
      {SRCPAINT, RGB(0xFC, 0xAF, 0x5F)},
      {SRCINVERT, RGB(0x3C, 0xA5, 0x5A)},
      {NOTSRCCOPY, RGB(0x0F, 0xF0, 0xAA)},
      {SRCERASE, RGB(0x30, 0x05, 0x50)},
      {MERGEPAINT, RGB(0xCF, 0xFA, 0xAF)},
      {DSTINVERT, RGB(0x33, 0x55, 0xF0)},
      {BLACKNESS, RGB(0, 0, 0)},
      {WHITENESS, RGB(255, 255, 255)},
  };
  Canvas source(1, 1, src);
  for (const Case& c : cases) {
    // Each case needs a fresh target, because the operation overwrites the destination that it
    // reads.
    Canvas target(1, 1, dst);
    ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 1, 1, source.dc(), 0, 0, c.rop)) << std::hex << c.rop;
    EXPECT_EQ(target.At(0, 0), c.expected) << std::hex << c.rop;
  }
}

TEST(PatBlt, PaintsTheSelectedBrush) {
  Canvas target(4, 4, RGB(0, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(9, 8, 7));
  HGDIOBJ old = SelectObject(target.dc(), brush);
  // The rectangle covers 1 and 2 on both axes; its far edge, 3, is exclusive.
  ASSERT_TRUE(PatBlt(target.dc(), 1, 1, 2, 2, PATCOPY));
  EXPECT_EQ(target.At(1, 1), RGB(9, 8, 7));
  EXPECT_EQ(target.At(2, 2), RGB(9, 8, 7));
  EXPECT_EQ(target.At(3, 3), RGB(0, 0, 0));
  // DSTINVERT uses neither source nor brush, so the black pixel turns white although the brush is
  // still selected.
  ASSERT_TRUE(PatBlt(target.dc(), 0, 0, 1, 1, DSTINVERT));
  EXPECT_EQ(target.At(0, 0), RGB(255, 255, 255));
  EXPECT_FALSE(PatBlt(target.dc(), 0, 0, 1, 1, SRCCOPY));  // needs a source
  // The brush must leave the DC first: an object that is still selected is not deleted.
  SelectObject(target.dc(), old);
  DeleteObject(brush);
}

TEST(BitBlt, ColourToMonochromeMapsTheSourceBackgroundToWhite) {
  Canvas colour(3, 1);
  SetPixel(colour.dc(), 0, 0, RGB(255, 0, 255));
  SetPixel(colour.dc(), 1, 0, RGB(10, 10, 10));
  SetPixel(colour.dc(), 2, 0, RGB(250, 250, 250));
  HDC mask_dc = CreateCompatibleDC(nullptr);
  HBITMAP mask = CreateBitmap(3, 1, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mask_dc, mask);
  // The background colour is read from the source DC, and must be set before the copy. Only an
  // exact match becomes white; other colours become black, whatever their brightness.
  SetBkColor(colour.dc(), RGB(255, 0, 255));
  BitBlt(mask_dc, 0, 0, 3, 1, colour.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mask_dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mask_dc, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(mask_dc, 2, 0), RGB(0, 0, 0));  // near-white is not the background
  SelectObject(mask_dc, old);
  DeleteObject(mask);
  DeleteDC(mask_dc);
}

TEST(BitBlt, MonochromeToColourUsesTextAndBackgroundColours) {
  HDC mask_dc = CreateCompatibleDC(nullptr);
  // The highest bit is the leftmost pixel, so 0x80 sets pixel 0 and clears pixel 1.
  const unsigned char bits[2] = {0x80, 0};  // white, black (rows padded to 16 bits)
  HBITMAP mask = CreateBitmap(2, 1, 1, 1, bits);
  HGDIOBJ old = SelectObject(mask_dc, mask);
  Canvas target(2, 1);
  // In this direction the colours come from the destination DC: set bits take its background
  // colour, clear bits its text colour.
  SetTextColor(target.dc(), RGB(1, 2, 3));
  SetBkColor(target.dc(), RGB(200, 100, 50));
  BitBlt(target.dc(), 0, 0, 2, 1, mask_dc, 0, 0, SRCCOPY);
  EXPECT_EQ(target.At(0, 0), RGB(200, 100, 50));
  EXPECT_EQ(target.At(1, 0), RGB(1, 2, 3));
  SelectObject(mask_dc, old);
  DeleteObject(mask);
  DeleteDC(mask_dc);
}

// The classic transparent blit: a mask from the key colour, then SRCAND of the mask and
// SRCPAINT of the source with its key pixels blacked out.
TEST(BitBlt, MonochromeMaskTechniqueLeavesKeyColouredPixelsUntouched) {
  const COLORREF key = RGB(255, 0, 255);
  Canvas picture(4, 1);
  SetPixel(picture.dc(), 0, 0, key);
  SetPixel(picture.dc(), 1, 0, RGB(10, 200, 30));
  SetPixel(picture.dc(), 2, 0, key);
  // A genuinely black picture pixel looks the same as a blacked-out key pixel later on. Only the
  // mask tells them apart, which is why this one must come out black and not as the target's
  // colour.
  SetPixel(picture.dc(), 3, 0, RGB(0, 0, 0));
  HDC mask_dc = CreateCompatibleDC(picture.dc());
  HBITMAP mask = CreateCompatibleBitmap(mask_dc, 4, 1);  // monochrome: the DC holds its default
  BITMAP info{};
  GetObjectW(mask, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  HGDIOBJ old = SelectObject(mask_dc, mask);
  // The mask has to be taken while the key colour is still in the picture, since the SRCAND
  // further down erases it.
  SetBkColor(picture.dc(), key);
  BitBlt(mask_dc, 0, 0, 4, 1, picture.dc(), 0, 0, SRCCOPY);
  // Black out the key pixels of the picture: the mask's white (key) pixels become the
  // background colour black, its black pixels the text colour white, then SRCAND.
  SetTextColor(picture.dc(), RGB(255, 255, 255));
  SetBkColor(picture.dc(), RGB(0, 0, 0));
  // AND with white keeps a pixel and AND with black clears it, so the picture is now black, (10,
  // 200, 30), black, black. The mask itself is unchanged and is used again below.
  BitBlt(picture.dc(), 0, 0, 4, 1, mask_dc, 0, 0, SRCAND);

  Canvas target(4, 1, RGB(50, 60, 70));
  // The colours are now the other way round: key pixels become white and keep the target, the rest
  // become black and clear a hole for the picture.
  SetTextColor(target.dc(), RGB(0, 0, 0));
  SetBkColor(target.dc(), RGB(255, 255, 255));
  BitBlt(target.dc(), 0, 0, 4, 1, mask_dc, 0, 0, SRCAND);
  // OR with black changes nothing, so this works only because each pixel is black on one side:
  // (50, 60, 70) | 0 at the key pixels, 0 | (10, 200, 30) at pixel 1.
  BitBlt(target.dc(), 0, 0, 4, 1, picture.dc(), 0, 0, SRCPAINT);
  EXPECT_EQ(target.At(0, 0), RGB(50, 60, 70));
  EXPECT_EQ(target.At(1, 0), RGB(10, 200, 30));
  EXPECT_EQ(target.At(2, 0), RGB(50, 60, 70));
  EXPECT_EQ(target.At(3, 0), RGB(0, 0, 0));
  SelectObject(mask_dc, old);
  DeleteObject(mask);
  DeleteDC(mask_dc);
}

TEST(TransparentBlt, SkipsTheKeyColourAndStretches) {
  const COLORREF key = RGB(255, 0, 255);
  Canvas picture(2, 1);
  SetPixel(picture.dc(), 0, 0, key);
  SetPixel(picture.dc(), 1, 0, RGB(1, 2, 3));
  Canvas target(4, 2, RGB(9, 9, 9));
  // The scale is 2 both ways: the key pixel spans columns 0 and 1, which keep the target's colour,
  // and the other pixel spans columns 2 and 3.
  ASSERT_TRUE(TransparentBlt(target.dc(), 0, 0, 4, 2, picture.dc(), 0, 0, 2, 1, key));
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(target.At(0, y), RGB(9, 9, 9));
    EXPECT_EQ(target.At(1, y), RGB(9, 9, 9));
    EXPECT_EQ(target.At(2, y), RGB(1, 2, 3));
    EXPECT_EQ(target.At(3, y), RGB(1, 2, 3));
  }
  EXPECT_FALSE(TransparentBlt(target.dc(), 0, 0, 4, 2, nullptr, 0, 0, 2, 1, key));
}

TEST(AlphaBlend, StraightPerPixelAlphaGivesExactChannels) {
  struct Case {
    std::uint32_t source;  // 0xAARRGGBB
    BYTE constant;
    BYTE format;
    COLORREF expected;  // over RGB(100, 50, 200)
  };
  // The colour channels are straight, not premultiplied: the second case has full red at alpha 0
  // and must still leave the target alone. In the last case black at a = 51 gives 100*204/255 =
  // 80, 50*204/255 = 40 and 200*204/255 = 160.
  const Case cases[] = {
      {0xFFFF0000u, 255, AC_SRC_ALPHA, RGB(255, 0, 0)},
      {0x00FF0000u, 255, AC_SRC_ALPHA, RGB(100, 50, 200)},
      // a = 128: (255*128 + 100*127)/255 = 177, (0 + 50*127)/255 = 24, (200*127)/255 = 99
      {0x80FF0000u, 255, AC_SRC_ALPHA, RGB(177, 24, 99)},
      // a = 128 * 128 / 255 = 64: (255*64 + 100*191)/255 = 138, 50*191/255 = 37, 200*191/255 = 149
      {0x80FF0000u, 128, AC_SRC_ALPHA, RGB(138, 37, 149)},
      // constant alpha only: a = 51 whatever the pixel's alpha byte
      {0x00000000u, 51, 0, RGB(80, 40, 160)},
  };
  for (const Case& c : cases) {
    Canvas source(1, 1);
    // The pixel is written raw because a COLORREF has no alpha to pass on.
    source.SetRaw(0, 0, c.source);
    Canvas target(1, 1, RGB(100, 50, 200));
    BLENDFUNCTION blend{AC_SRC_OVER, 0, c.constant, c.format};
    ASSERT_TRUE(AlphaBlend(target.dc(), 0, 0, 1, 1, source.dc(), 0, 0, 1, 1, blend));
    EXPECT_EQ(target.At(0, 0), c.expected) << std::hex << c.source << " " << int(c.constant);
  }
}

TEST(AlphaBlend, FailsForASourceRectangleOffTheSource) {
  Canvas source(2, 2);
  Canvas target(2, 2);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // The source rectangle runs from 1 to 3 on a surface of size 2. AlphaBlend refuses the whole
  // call here, whereas BitBlt copies the part that lies on the source.
  EXPECT_FALSE(AlphaBlend(target.dc(), 0, 0, 2, 2, source.dc(), 1, 1, 2, 2, blend));
}

TEST(BitBlt, OverlappingCopyWithinOneSurfaceReadsTheOriginalPixels) {
  Canvas canvas(4, 1);
  for (int x = 0; x < 4; ++x) SetPixel(canvas.dc(), x, 0, RGB(x, x, x));
  // Pixels 0 to 2 move to 1 to 3. Copying in place from left to right would read pixels already
  // overwritten and spread pixel 0 over the row; the expected row is 0, 0, 1, 2.
  BitBlt(canvas.dc(), 1, 0, 3, 1, canvas.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(canvas.At(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(2, 0), RGB(1, 1, 1));
  EXPECT_EQ(canvas.At(3, 0), RGB(2, 2, 2));
}

// A 1:1 copy takes every source pixel, alpha included, to its place, and touches nothing
// outside the clip, the viewport-shifted rectangle or the part that the source covers.
TEST(BitBlt, SrcCopyPutsEachSourcePixelInPlaceWithinClipAndSource) {
  // Every pixel gets a different value, so a copy shifted by one is noticed. The index reaches 5 *
  // 16 + 7 = 87, and 87 * 0x010203 = 0x57AF05 stays below the alpha byte, which is 0x40
  // throughout.
  Canvas source(8, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      source.SetRaw(x, y, 0x40000000u | static_cast<std::uint32_t>(y * 16 + x) * 0x010203u);
  struct Case {
    int x, y, width, height, src_x, src_y;
  };
  const Case cases[] = {
      {0, 0, 8, 6, 0, 0},    // all of it
      {-3, 2, 9, 9, 1, -2},  // off the target's left and the source's top and bottom
      {5, 1, 7, 3, 4, 2},    // off the target's and the source's right
      {2, 3, 4, 4, -6, 1},   // only partly under the source
  };
  for (const Case& c : cases) {
    Canvas target(10, 10, RGB(255, 255, 255));
    // The origin is set before the clip calls because they take logical coordinates and convert
    // them with the origin in force at that time.
    SetViewportOrgEx(target.dc(), 1, 0, nullptr);
    IntersectClipRect(target.dc(), 0, 0, 7, 8);  // logical: surface x 1..7, y 0..7
    // This cuts a hole at surface x 3..4, y 2..3, so the clip is no longer a single rectangle.
    ExcludeClipRect(target.dc(), 2, 2, 4, 4);
    ASSERT_TRUE(
        BitBlt(target.dc(), c.x, c.y, c.width, c.height, source.dc(), c.src_x, c.src_y, SRCCOPY));
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        const int lx = x - 1;  // logical
        // The surface pixel is mapped back to the source pixel that should supply it. In the
        // second case surface (1, 4) has lx = 0, so sx = 0 + 3 + 1 = 4 and sy = 4 - 2 - 2 = 0;
        // rows 2 and 3 give a negative sy and stay untouched.
        const int sx = lx - c.x + c.src_x, sy = y - c.y + c.src_y;
        const bool in_clip = lx >= 0 && lx < 7 && y < 8 && !(lx >= 2 && lx < 4 && y >= 2 && y < 4);
        const bool in_rect = lx >= c.x && lx < c.x + c.width && y >= c.y && y < c.y + c.height;
        const bool on_source = sx >= 0 && sx < 8 && sy >= 0 && sy < 6;
        // Pixel (9, 9) is outside the clip in every case, so it still holds the fill value, alpha
        // byte included, and serves as the reference for untouched pixels.
        const std::uint32_t want =
            in_clip && in_rect && on_source ? source.Raw(sx, sy) : target.Raw(9, 9);
        ASSERT_EQ(target.Raw(x, y), want)
            << "case " << c.x << "," << c.y << " at " << x << "," << y;
      }
  }
}

}  // namespace
