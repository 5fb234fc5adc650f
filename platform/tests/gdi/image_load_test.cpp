// Bitmaps and icons from embedded resources and files, DrawIconEx, system icons and the
// classic check and radio glyphs.
#include "fixture_images.h"
#include "gdi_test_support.h"

namespace {

using gdi_test::Canvas;
using gdi_test::TempDir;
namespace fx = gdi_fixtures;

// Bitmaps and icons are loaded by resource id from the test's own module or from files in a
// TempDir, then drawn and compared with the fixture pixel functions. ColorOf turns a fixture's
// ARGB value into a COLORREF and drops the alpha, so transparency is tested by blending or by
// drawing on a green Canvas, where leftover green marks a clear pixel. A bitmap selected into a
// memory DC is swapped out again before it is deleted. The final test checks DrawFrameControl's
// glyphs against system colours.
COLORREF ColorOf(std::uint32_t argb) {
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// One embedded bitmap and what loading it must give. The pixel function counts y from the top,
// whichever way the file stores its rows.
struct BitmapCase {
  int id;
  int width;
  int height;
  int bits;
  std::uint32_t (*pixel)(int, int);
};

TEST(LoadBitmapW, KeepsTheFileDepthAndDecodesEveryPixel) {
  const BitmapCase cases[] = {
      {801, 4, 3, 8, fx::Bmp8Pixel},    // palette, bottom-up
      {802, 5, 2, 24, fx::Bmp24Pixel},  // bottom-up
      {803, 3, 3, 32, fx::Bmp32Pixel},  // top-down, with alpha
  };
  for (const BitmapCase& c : cases) {
    HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(c.id));
    ASSERT_NE(bitmap, nullptr) << c.id;
    BITMAP info{};
    ASSERT_NE(GetObjectW(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, c.width) << c.id;
    EXPECT_EQ(info.bmHeight, c.height) << c.id;
    EXPECT_EQ(info.bmBitsPixel, c.bits) << c.id;
    HDC dc = CreateCompatibleDC(nullptr);
    // The old bitmap is kept because GDI does not delete a bitmap that is still selected into a
    // DC; it goes back before the cleanup.
    HGDIOBJ old = SelectObject(dc, bitmap);
    // GetPixel counts rows from the top, so a bottom-up file passes only if its rows were put in
    // the right order.
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(GetPixel(dc, x, y), ColorOf(c.pixel(x, y))) << c.id << " " << x << "," << y;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // An id with no resource behind it gives null.
  EXPECT_EQ(LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(799)), nullptr);
}

TEST(LoadBitmapW, ThirtyTwoBitBitmapsKeepTheirAlphaForPerPixelBlending) {
  HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(803));
  ASSERT_NE(bitmap, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  Canvas target(3, 3, RGB(0, 0, 0));
  // A constant alpha of 255 leaves the bitmap's own alpha as the only thing that scales the
  // picture.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(target.dc(), 0, 0, 3, 3, dc, 0, 0, 3, 3, blend);
  EXPECT_EQ(target.At(0, 0), ColorOf(fx::Bmp32Pixel(0, 0)));  // opaque row
  EXPECT_EQ(target.At(0, 2), RGB(0, 0, 0));                   // transparent row
  // Over black the target adds nothing, so the red is the scaled source alone: 16 * 128 / 255 = 8
  // in whole numbers.
  EXPECT_EQ(GetRValue(target.At(0, 1)), (0x10 * 0x80) / 255);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST(LoadImageW, BitmapFromAFileAndCorruptFilesFail) {
  TempDir temp;
  std::string path = temp.File("picture.bmp");
  // The four pixels get the blue values 0, 1, 100 and 101, all different, so swapped axes or
  // flipped rows would show up. Pixel (1, 1) is 1 * 100 + 1 = 101.
  ASSERT_TRUE(fx::WriteFile(path, fx::MakeBmpFile(2, 2, 24, true, [](int x, int y) {
                              return 0xFF000000u | static_cast<std::uint32_t>(x * 100 + y);
                            })));
  std::u16string wide = TempDir::Wide(path);
  auto bitmap =
      static_cast<HBITMAP>(LoadImageW(nullptr, wide.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(bitmap, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 101));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);

  fx::Bytes truncated = fx::MakeBmpFile(64, 64, 24, false, [](int, int) { return 0xFF123456u; });
  // The header still declares 64 × 64 pixels while half of the file is gone, so the loader has to
  // compare the declared size with the data it has.
  truncated.resize(truncated.size() / 2);
  std::string broken = temp.File("broken.bmp");
  fx::WriteFile(broken, truncated);
  std::u16string broken_wide = TempDir::Wide(broken);
  EXPECT_EQ(LoadImageW(nullptr, broken_wide.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  // The signature is right, but five bytes are fewer than a bitmap file header needs.
  fx::WriteFile(broken, fx::Bytes{'B', 'M', 1, 2, 3});
  EXPECT_EQ(LoadImageW(nullptr, broken_wide.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  std::u16string missing = TempDir::Wide(temp.File("missing.bmp"));
  EXPECT_EQ(LoadImageW(nullptr, missing.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

// The icon group has a 16 × 16 PNG entry (red, right half transparent) and a 32 × 32 BMP
// entry (blue, left band transparent through the mask and alpha).
TEST(LoadImageW, IconPicksTheEntryOfTheAskedSize) {
  // The canvas is larger than either entry, so a pixel beside the drawn icon can be checked as
  // well.
  Canvas canvas(40, 40, RGB(0, 255, 0));
  auto small = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(810),
                                             IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
  ASSERT_NE(small, nullptr);
  ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, small, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(canvas.At(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(12, 2), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(17, 2), RGB(0, 255, 0));  // only 16 wide
  EXPECT_TRUE(DestroyIcon(small));
  // The icon was loaded without LR_SHARED, so the first call really destroyed it and the stale
  // handle must now be refused.
  EXPECT_FALSE(DestroyIcon(small));

  // The small icon's red is still on the canvas and has to go before the next drawing is judged.
  canvas.Fill(RGB(0, 255, 0));
  // With no size given, LR_DEFAULTSIZE asks for the system's 32 × 32, which selects the larger
  // entry.
  auto large = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(810),
                                             IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  ASSERT_NE(large, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(large, &info));
  BITMAP colour{};
  GetObjectW(info.hbmColor, sizeof colour, &colour);
  EXPECT_EQ(colour.bmWidth, 32);
  // GetIconInfo made these bitmaps for the caller; destroying the icon would not free them.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DrawIconEx(canvas.dc(), 0, 0, large, 32, 32, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(canvas.At(1, 10), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(20, 10), RGB(0, 0, 255));
  EXPECT_TRUE(DestroyIcon(large));
}

TEST(LoadImageW, IconFileWithPngAndBmpEntriesAndStretchedDrawing) {
  TempDir temp;
  std::string path = temp.File("mixed.ico");
  ASSERT_TRUE(
      fx::WriteFile(path, fx::MakeIco({{16, 16, 32, fx::MakePng(16, 16, fx::IconPngPixel)},
                                       {32, 32, 32, fx::MakeIconDib(32, 32, fx::IconBmpPixel)}})));
  std::u16string wide = TempDir::Wide(path);
  // Asking for 16 × 16 selects the PNG entry, so the drawing below has to enlarge it.
  auto icon =
      static_cast<HICON>(LoadImageW(nullptr, wide.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
  ASSERT_NE(icon, nullptr);
  Canvas canvas(40, 40, RGB(0, 255, 0));
  DrawIconEx(canvas.dc(), 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);  // stretched to 32
  // At double size, column 14 comes from source column 7 in the red half and column 18 from column
  // 9 in the clear half. Column 33 lies beyond the 32 drawn.
  EXPECT_EQ(canvas.At(14, 20), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(18, 20), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(33, 20), RGB(0, 255, 0));
  // A background brush fills the icon's rectangle first.
  DrawIconEx(canvas.dc(), 0, 0, icon, 32, 32, 0, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
             DI_NORMAL);
  // Column 18 is clear in the icon, so the brush shows there instead of the green that the first
  // drawing left.
  EXPECT_EQ(canvas.At(18, 20), RGB(255, 255, 255));
  DestroyIcon(icon);

  std::string junk = temp.File("junk.ico");
  // The header announces five entries, but only one byte follows it, so the directory runs past
  // the end of the file.
  fx::WriteFile(junk, fx::Bytes{0, 0, 1, 0, 5, 0, 1});
  std::u16string junk_wide = TempDir::Wide(junk);
  EXPECT_EQ(LoadImageW(nullptr, junk_wide.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE), nullptr);
}

TEST(LoadIconW, SystemIconsAreSharedAndDrawable) {
  const LPCWSTR ids[] = {IDI_APPLICATION, IDI_INFORMATION, IDI_WARNING, IDI_ERROR, IDI_QUESTION};
  for (LPCWSTR id : ids) {
    HICON icon = LoadIconW(nullptr, id);
    ASSERT_NE(icon, nullptr);
    // A second load must return the very same handle, not a fresh copy.
    EXPECT_EQ(LoadIconW(nullptr, id), icon);
    Canvas canvas(32, 32, RGB(0, 255, 0));
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    // Over 100 of the 1024 pixels must change, which rules out a blank or nearly blank picture.
    EXPECT_GT(canvas.CountNot(RGB(0, 255, 0)), 100);
    EXPECT_TRUE(DestroyIcon(icon));  // shared: stays alive
    EXPECT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  }
  HICON mine = LoadIconW(nullptr, MAKEINTRESOURCEW(810));
  EXPECT_EQ(mine, nullptr);  // no module: only system icons
  // The same id that fails without a module is found once the module is given.
  HICON own = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(810));
  EXPECT_NE(own, nullptr);
}

TEST(DrawFrameControl, CheckedAndUncheckedGlyphsDiffer) {
  for (UINT kind : {static_cast<UINT>(DFCS_BUTTONCHECK), static_cast<UINT>(DFCS_BUTTONRADIO)}) {
    Canvas off(13, 13, RGB(0, 255, 0)), on(13, 13, RGB(0, 255, 0)),
        inactive(13, 13, RGB(0, 255, 0));
    RECT r{0, 0, 13, 13};
    ASSERT_TRUE(DrawFrameControl(off.dc(), &r, DFC_BUTTON, kind | DFCS_TRANSPARENT));
    ASSERT_TRUE(DrawFrameControl(on.dc(), &r, DFC_BUTTON, kind | DFCS_CHECKED | DFCS_TRANSPARENT));
    ASSERT_TRUE(
        DrawFrameControl(inactive.dc(), &r, DFC_BUTTON, kind | DFCS_CHECKED | DFCS_INACTIVE));
    // (6, 6) is the centre of a 13 × 13 glyph: background when off, mark colour when checked, and
    // something other than that mark colour when inactive.
    EXPECT_EQ(off.At(6, 6), GetSysColor(COLOR_WINDOW)) << kind;
    EXPECT_EQ(on.At(6, 6), GetSysColor(COLOR_WINDOWTEXT)) << kind;
    EXPECT_NE(inactive.At(6, 6), GetSysColor(COLOR_WINDOWTEXT)) << kind;
    int differing = 0;
    // Each unequal pixel adds one. At least five must differ, so a mark of a single pixel would
    // not pass.
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 13; ++x) differing += off.At(x, y) != on.At(x, y);
    EXPECT_GT(differing, 4) << kind;
  }
  // The check box's sunken edge: shadow at the top left, highlight at the bottom right.
  Canvas box(13, 13);
  RECT r{0, 0, 13, 13};
  // Without DFCS_TRANSPARENT or DFCS_CHECKED this draws the plain box, whose two edge rings are
  // then sampled at (0, 0) and (1, 1).
  DrawFrameControl(box.dc(), &r, DFC_BUTTON, DFCS_BUTTONCHECK);
  EXPECT_EQ(box.At(0, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(box.At(12, 12), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(box.At(1, 1), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_FALSE(DrawFrameControl(box.dc(), &r, DFC_CAPTION, 0));
}

}  // namespace
