// DC state: selection, saved states, attributes, stock objects, object queries and stale
// handles.
#include "gdi_test_support.h"

namespace {

using gdi_test::Canvas;

TEST(SelectObject, ReturnsThePreviousObjectOfTheSameKind) {
  Canvas canvas(4, 4);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ original = SelectObject(canvas.dc(), red);
  // A new DC has the stock white brush selected, so that is what the first selection hands back.
  EXPECT_EQ(original, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(canvas.dc(), blue), red);
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_BRUSH), blue);
  // Putting the original back releases blue; red was already released when blue replaced it. Both
  // deletions depend on this.
  SelectObject(canvas.dc(), original);
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_TRUE(DeleteObject(blue));
}

TEST(SelectObject, ARegionSelectsTheClipAndReturnsItsComplexity) {
  Canvas canvas(10, 10);
  HRGN region = CreateRectRgn(0, 0, 5, 5);
  // For a region the return value is a complexity code and not a handle, hence the cast;
  // SIMPLEREGION means a single rectangle.
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(SelectObject(canvas.dc(), region)), SIMPLEREGION);
  RECT box{};
  EXPECT_EQ(GetClipBox(canvas.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 5);
  // The DC holds a copy: the region may be deleted at once.
  EXPECT_TRUE(DeleteObject(region));
}

TEST(DeleteObject, RefusesAnObjectSelectedIntoADCAndLeavesStockObjects) {
  Canvas canvas(2, 2);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(canvas.dc(), pen);
  // The refused deletion leaves the pen fully usable, as the type query shows, and it succeeds
  // once the pen is deselected.
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
  SelectObject(canvas.dc(), old);
  EXPECT_TRUE(DeleteObject(pen));
  // Deleting a stock object reports success but does nothing, so the handle still answers as a
  // pen.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
}

TEST(StaleHandles, FailInsteadOfReachingAnotherObject) {
  // One object of each kind is created and deleted before the canvas exists. The canvas then
  // creates new objects, and the old handles must not resolve to those.
  HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
  ASSERT_TRUE(DeleteObject(brush));
  HRGN region = CreateRectRgn(0, 0, 1, 1);
  ASSERT_TRUE(DeleteObject(region));
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_TRUE(DeleteDC(dc));
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
  ASSERT_TRUE(DeleteObject(bitmap));

  Canvas canvas(2, 2);
  RECT r{0, 0, 1, 1};
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_EQ(GetObjectType(brush), 0u);
  EXPECT_EQ(SelectObject(canvas.dc(), brush), nullptr);
  EXPECT_FALSE(FillRect(canvas.dc(), &r, brush));
  // ERROR is the region functions' failure code; the stale region is both destination and source
  // here.
  EXPECT_EQ(CombineRgn(region, region, nullptr, RGN_COPY), ERROR);
  EXPECT_FALSE(PtInRegion(region, 0, 0));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(SetBkColor(dc, RGB(0, 0, 0)), CLR_INVALID);
  // The dead DC is tried as the destination and then as the source, since either one must make the
  // copy fail.
  EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, canvas.dc(), 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
  EXPECT_EQ(SelectObject(canvas.dc(), bitmap), nullptr);
  BITMAP info{};
  EXPECT_EQ(GetObjectW(bitmap, sizeof info, &info), 0);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), nullptr);
  EXPECT_EQ(DrawTextW(dc, u"x", 1, &r, 0), 0);
}

TEST(SaveDC, RestoreDCBringsBackAttributesObjectsAndClipping) {
  Canvas canvas(10, 10);
  HDC dc = canvas.dc();
  SetBkColor(dc, RGB(1, 1, 1));
  SetTextColor(dc, RGB(2, 2, 2));
  // The return value is the level number, counted from 1, and can be passed to RestoreDC later.
  int first = SaveDC(dc);
  EXPECT_EQ(first, 1);
  HBRUSH brush = CreateSolidBrush(RGB(3, 3, 3));
  SelectObject(dc, brush);
  SetBkColor(dc, RGB(4, 4, 4));
  SetBkMode(dc, TRANSPARENT);
  SetViewportOrgEx(dc, 5, 5, nullptr);
  IntersectClipRect(dc, 0, 0, 2, 2);
  // Level 2 records the new brush, background, mode, origin and clip, but still the text colour
  // from before level 1.
  EXPECT_EQ(SaveDC(dc), 2);
  SetTextColor(dc, RGB(6, 6, 6));
  // A negative argument counts back from the newest level, so only the text colour changed after
  // level 2 is undone.
  EXPECT_TRUE(RestoreDC(dc, -1));  // the latest state
  EXPECT_EQ(GetTextColor(dc), RGB(2, 2, 2));
  EXPECT_EQ(GetBkColor(dc), RGB(4, 4, 4));
  // A positive argument names a level by its number. This returns to the state before the brush
  // was selected and the origin moved.
  EXPECT_TRUE(RestoreDC(dc, first));
  EXPECT_EQ(GetBkColor(dc), RGB(1, 1, 1));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  EXPECT_EQ(origin.x, 0);
  RECT box{};
  GetClipBox(dc, &box);
  EXPECT_EQ(box.right, 10);
  // Restoring uses up the level, so both the absolute and the relative form now fail.
  EXPECT_FALSE(RestoreDC(dc, 1));  // nothing saved any more
  EXPECT_FALSE(RestoreDC(dc, -1));
  // This succeeds only because restoring level 1 put the stock brush back in the DC.
  EXPECT_TRUE(DeleteObject(brush));  // no longer selected
}

TEST(SaveDC, RestoringToAnOuterLevelDropsTheInnerOnes) {
  Canvas canvas(2, 2);
  HDC dc = canvas.dc();
  SaveDC(dc);
  SetTextColor(dc, RGB(1, 0, 0));
  SaveDC(dc);
  SetTextColor(dc, RGB(2, 0, 0));
  SaveDC(dc);
  // With three levels saved, -3 reaches the first, taken while the text colour was still the
  // default black.
  EXPECT_TRUE(RestoreDC(dc, -3));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  // Numbering starts again at 1, which proves that levels 2 and 3 went together with level 1.
  EXPECT_EQ(SaveDC(dc), 1);
}

TEST(DCAttributes, SettersReturnThePreviousValue) {
  Canvas canvas(2, 2);
  HDC dc = canvas.dc();
  // The first three old values are the DC's defaults: white background, black text, opaque mode.
  EXPECT_EQ(SetBkColor(dc, RGB(1, 2, 3)), RGB(255, 255, 255));
  EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(0, 0, 0));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetTextAlign(dc, TA_RIGHT | TA_BOTTOM), static_cast<UINT>(TA_LEFT | TA_TOP));
  EXPECT_EQ(GetTextAlign(dc), static_cast<UINT>(TA_RIGHT | TA_BOTTOM));
  POINT previous{};
  SetViewportOrgEx(dc, 3, 4, &previous);
  // The origin before the offset, (3, 4), is written to previous; the offset then adds to it and
  // gives (4, 5).
  OffsetViewportOrgEx(dc, 1, 1, &previous);
  EXPECT_EQ(previous.x, 3);
  POINT now{};
  GetViewportOrgEx(dc, &now);
  EXPECT_EQ(now.x, 4);
  EXPECT_EQ(now.y, 5);
  // 0 is no valid mode, so it can signal failure.
  EXPECT_EQ(SetBkMode(dc, 7), 0);  // not a mode
}

TEST(GetObjectW, DescribesEachObjectKind) {
  HBITMAP bitmap = CreateBitmap(7, 3, 1, 32, nullptr);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 7);
  EXPECT_EQ(info.bmHeight, 3);
  EXPECT_EQ(info.bmBitsPixel, 32);
  // With no buffer the call returns the size that one would need.
  EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
  DeleteObject(bitmap);

  LOGPEN pen{};
  HPEN handle = CreatePen(PS_DOT, 3, RGB(1, 2, 3));
  GetObjectW(handle, sizeof pen, &pen);
  EXPECT_EQ(pen.lopnStyle, static_cast<UINT>(PS_DOT));
  // LOGPEN keeps the width in the x member of a POINT.
  EXPECT_EQ(pen.lopnWidth.x, 3);
  EXPECT_EQ(pen.lopnColor, RGB(1, 2, 3));
  DeleteObject(handle);

  LOGBRUSH brush{};
  GetObjectW(GetStockObject(NULL_BRUSH), sizeof brush, &brush);
  EXPECT_EQ(brush.lbStyle, static_cast<UINT>(BS_NULL));

  LOGFONTW font{};
  ASSERT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font),
            static_cast<int>(sizeof font));
  // A negative lfHeight gives the character height rather than the cell height.
  EXPECT_LT(font.lfHeight, 0);
  EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_GUI_FONT)), static_cast<DWORD>(OBJ_FONT));
}

TEST(CreateDIBSection, BottomUpRowsStartAtTheBottomOfTheMemory) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 2;
  // A positive height puts the last row first in memory; a negative one would make the bitmap
  // top-down.
  info.bmiHeader.biHeight = 3;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::uint32_t* bits = nullptr;
  HBITMAP bitmap =
      CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(bits[0], 0u);  // zero-filled
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SetPixel(dc, 1, 0, RGB(0x11, 0x22, 0x33));  // the top row
  // The top row is the third in memory, so pixel (1, 0) is at 2 * 2 + 1 = 5; 32-bit rows need no
  // padding. The mask drops the high byte, which is not part of the colour.
  EXPECT_EQ(bits[2 * 2 + 1] & 0xFFFFFF, 0x112233u);
  // The write goes straight to the bitmap's memory, and GetPixel must see it because the DC draws
  // on that same memory.
  bits[0] = 0xFF445566u;  // the bottom row's first pixel
  EXPECT_EQ(GetPixel(dc, 0, 2), RGB(0x44, 0x55, 0x66));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST(CreateCompatibleDC, StartsWithAOneByOneMonochromeBitmap) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  BITMAP info{};
  ASSERT_NE(GetObjectW(bitmap, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 1);
  EXPECT_EQ(info.bmBitsPixel, 1);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  // The capabilities describe the device and not the selected bitmap, so 32 bits are reported
  // although the bitmap has 1.
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  // A bitmap is selected into one DC at a time.
  HBITMAP shared = CreateBitmap(2, 2, 1, 32, nullptr);
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_NE(SelectObject(dc, shared), nullptr);
  // The second DC gets null while the first still holds the bitmap, and can take it once that DC
  // is deleted.
  EXPECT_EQ(SelectObject(other, shared), nullptr);
  DeleteDC(dc);  // releases the bitmap
  EXPECT_NE(SelectObject(other, shared), nullptr);
  DeleteDC(other);
  EXPECT_TRUE(DeleteObject(shared));
}

TEST(CreateCompatibleBitmap, RefusesSizesNoMemoryCouldHold) {
  HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  // At 4 bytes a pixel this would take 40,000,000,000 bytes, more than a 32-bit size can express.
  EXPECT_EQ(CreateCompatibleBitmap(dc, 100000, 100000), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(dc, -1, 5), nullptr);
  HBITMAP colour = CreateCompatibleBitmap(dc, 3, 2);  // the screen is colour
  BITMAP info{};
  GetObjectW(colour, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 32);
  DeleteObject(colour);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1280);
  EXPECT_EQ(CreateDCW(u"PRINTER", nullptr, nullptr, nullptr), nullptr);
  DeleteDC(dc);
}

TEST(GetPixel, SetPixelRespectsTheViewportAndAnswersOutsideTheSurface) {
  Canvas canvas(4, 4, RGB(0, 0, 0));
  SetViewportOrgEx(canvas.dc(), 1, 2, nullptr);
  // SetPixel returns the colour it stored. Logical (0, 0) is surface (1, 2), and GetPixel applies
  // the same shift, so both readings agree.
  EXPECT_EQ(SetPixel(canvas.dc(), 0, 0, RGB(7, 8, 9)), RGB(7, 8, 9));
  EXPECT_EQ(canvas.At(1, 2), RGB(7, 8, 9));
  EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), RGB(7, 8, 9));
  // Logical (5, 5) is surface (6, 7), outside the 4 by 4 canvas, so there is no colour to return.
  EXPECT_EQ(GetPixel(canvas.dc(), 5, 5), CLR_INVALID);
}

}  // namespace
