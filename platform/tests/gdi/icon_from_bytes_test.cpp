// CreateIconFromResourceEx: icons and cursors from one image's bytes in memory (PNG or an
// icon DIB), their sizes and hot spots, and damaged bytes refused cleanly.
#include <algorithm>

#include "fixture_images.h"
#include "gdi_test_support.h"
#include "masked_icon_dib.h"

namespace {

using gdi_test::Canvas;
namespace fx = gdi_fixtures;

// Passed by every call below except the one that checks that 0x00040000 is refused.
constexpr DWORD kVersion = 0x00030000;

// Takes the bytes by value because the API wants a non-const pointer, so const fixtures and
// temporaries can both be passed. With cx, cy and flags left at 0 the image keeps its own size.
// The caller owns the returned handle and must destroy it.
HICON FromBytes(fx::Bytes bytes, BOOL icon = TRUE, int cx = 0, int cy = 0, UINT flags = 0) {
  return CreateIconFromResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), icon, kVersion,
                                  cx, cy, flags);
}

// A cursor resource: the hot spot as two WORDs, then the image.
fx::Bytes CursorBytes(WORD x, WORD y, const fx::Bytes& image) {
  // Each WORD is stored low byte first: x = 3, y = 5 gives 03 00 05 00, and the image starts at
  // offset 4.
  fx::Bytes bytes(4 + image.size());
  bytes[0] = static_cast<unsigned char>(x);
  bytes[1] = static_cast<unsigned char>(x >> 8);
  bytes[2] = static_cast<unsigned char>(y);
  bytes[3] = static_cast<unsigned char>(y >> 8);
  std::copy(image.begin(), image.end(), bytes.begin() + 4);
  return bytes;
}

struct IconShape {
  int width;
  int height;
  BOOL is_icon;
  DWORD hot_x;
  DWORD hot_y;
};

// GetIconInfo hands out new bitmaps that the caller owns, so both are deleted here once the size
// has been read; the icon itself stays with the caller. On failure the shape is all zeros, which
// fails the callers' size checks.
IconShape ShapeOf(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return IconShape{0, 0, FALSE, 0, 0};
  BITMAP bitmap{};
  GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return IconShape{bitmap.bmWidth, bitmap.bmHeight, info.fIcon, info.xHotspot, info.yHotspot};
}

TEST(CreateIconFromResourceEx, PngAndDibImagesBecomeIconsWithTheirPixels) {
  struct Case {
    const char* name;
    fx::Bytes bytes;
    int size;
    std::uint32_t (*pixel)(int, int);
  };
  const Case cases[] = {
      {"PNG", fx::MakePng(16, 16, fx::IconPngPixel), 16, fx::IconPngPixel},
      {"icon DIB", fx::MakeIconDib(32, 32, fx::IconBmpPixel), 32, fx::IconBmpPixel},
  };
  for (const Case& c : cases) {
    HICON icon = FromBytes(c.bytes);
    ASSERT_NE(icon, nullptr) << c.name;
    const IconShape shape = ShapeOf(icon);
    EXPECT_EQ(shape.width, c.size) << c.name;
    EXPECT_EQ(shape.height, c.size) << c.name;
    EXPECT_TRUE(shape.is_icon) << c.name;
    // Green appears in neither picture, so a pixel that is still green was left untouched by the
    // icon.
    Canvas canvas(c.size, c.size, RGB(0, 255, 0));
    // Width and height 0 without DI_DEFAULTSIZE draw the icon at its own size, which fills the
    // canvas exactly.
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    for (int x = 0; x < c.size; ++x) {
      // The expected colour comes from row 0 but the canvas is read at the middle row, so the
      // fixture's colours must depend on the column alone. Alpha counts as all or nothing here: a
      // partly transparent pixel would need a blended expectation.
      const std::uint32_t argb = c.pixel(x, 0);
      const COLORREF expected =
          (argb >> 24) ? RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF) : RGB(0, 255, 0);
      EXPECT_EQ(canvas.At(x, c.size / 2), expected) << c.name << " x " << x;
    }
    DestroyIcon(icon);
  }
}

TEST(CreateIconFromResourceEx, MaskedPixelsXorTheirColourOntoTheDestination) {
  // (destination AND mask) XOR colour: black leaves the destination, white inverts it.
  const std::vector<std::uint32_t> colours = {0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF};
  const std::vector<bool> mask = {true, true, true, false};
  HICON icon = FromBytes(fx::MaskedIconDib(colours, mask));
  ASSERT_NE(icon, nullptr);
  Canvas canvas(4, 1, RGB(0x30, 0x60, 0x90));
  ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(canvas.At(0, 0), RGB(0x30, 0x60, 0x90));  // transparent
  // Each channel is XORed with 0xFF: 0x30 becomes 0xCF, 0x60 becomes 0x9F and 0x90 becomes 0x6F.
  EXPECT_EQ(canvas.At(1, 0), RGB(0xCF, 0x9F, 0x6F));  // inverted
  EXPECT_EQ(canvas.At(2, 0), RGB(0xCF, 0x60, 0x90));  // red XORed
  // The mask is clear here, so the AND zeroes the destination and the colour stands alone.
  EXPECT_EQ(canvas.At(3, 0), RGB(0x00, 0x00, 0xFF));  // opaque blue
  DestroyIcon(icon);
}

TEST(CreateIconFromResourceEx, SizesAndCursorHotSpots) {
  const fx::Bytes png = fx::MakePng(16, 16, fx::IconPngPixel);
  struct Case {
    const char* name;
    int cx;
    int cy;
    UINT flags;
    int width;
    int height;
  };
  // A size of 0 means the image's own 16 × 16 unless LR_DEFAULTSIZE is set, while an explicit size
  // wins over that flag. 48 × 24 is not square, so swapped dimensions would show.
  const Case cases[] = {
      {"own size", 0, 0, 0, 16, 16},
      {"default size", 0, 0, LR_DEFAULTSIZE, 32, 32},
      {"asked size", 48, 24, LR_DEFAULTSIZE, 48, 24},
  };
  for (const Case& c : cases) {
    HICON icon = FromBytes(png, TRUE, c.cx, c.cy, c.flags);
    ASSERT_NE(icon, nullptr) << c.name;
    EXPECT_EQ(ShapeOf(icon).width, c.width) << c.name;
    EXPECT_EQ(ShapeOf(icon).height, c.height) << c.name;
    DestroyIcon(icon);
  }
  // One oversized dimension is enough for refusal; the height of 16 is ordinary.
  EXPECT_EQ(FromBytes(png, TRUE, 1025, 16), nullptr) << "larger than icons may be";

  HICON cursor = FromBytes(CursorBytes(3, 5, png), FALSE);
  ASSERT_NE(cursor, nullptr);
  IconShape shape = ShapeOf(cursor);
  EXPECT_FALSE(shape.is_icon);
  EXPECT_EQ(shape.hot_x, 3u);
  EXPECT_EQ(shape.hot_y, 5u);
  DestroyIcon(cursor);
  // Scaling 16 to 32 doubles both coordinates: 3 becomes 6 and 5 becomes 10.
  cursor = FromBytes(CursorBytes(3, 5, png), FALSE, 32, 32);
  ASSERT_NE(cursor, nullptr);
  shape = ShapeOf(cursor);
  EXPECT_EQ(shape.hot_x, 6u) << "the hot spot scales with the picture";
  EXPECT_EQ(shape.hot_y, 10u);
  DestroyIcon(cursor);
}

TEST(CreateIconFromResourceEx, DamagedOrMisdescribedBytesGiveNoIcon) {
  const fx::Bytes png = fx::MakePng(16, 16, fx::IconPngPixel);
  const fx::Bytes dib = fx::MakeIconDib(8, 8, fx::IconBmpPixel);
  fx::Bytes copy = png;
  // The length claims 100 bytes, so the null pointer itself has to be noticed.
  EXPECT_EQ(CreateIconFromResourceEx(nullptr, 100, TRUE, kVersion, 0, 0, 0), nullptr);
  EXPECT_EQ(CreateIconFromResourceEx(copy.data(), static_cast<DWORD>(copy.size()), TRUE, 0x00040000,
                                     0, 0, 0),
            nullptr)
      << "unknown format version";
  EXPECT_EQ(CreateIconFromResourceEx(copy.data(), static_cast<DWORD>(copy.size()), TRUE, kVersion,
                                     -1, 0, 0),
            nullptr);
  // Three bytes are one short of the two WORDs.
  EXPECT_EQ(FromBytes(fx::Bytes{1, 0, 2}, FALSE), nullptr) << "a cursor shorter than its hot spot";
  // Starts at 0, so empty input is covered, and stops one byte short of the whole file, which is
  // valid.
  for (size_t n = 0; n < png.size(); ++n) {
    EXPECT_EQ(FromBytes(fx::Bytes(png.begin(), png.begin() + static_cast<long>(n))), nullptr) << n;
  }
  // Shorter than the colour pixels (the AND mask may be missing).
  for (size_t n = 0; n < 40 + 8 * 8 * 4; ++n) {
    // The bound is 296: a 40-byte header plus 64 pixels of 4 bytes each.
    EXPECT_EQ(FromBytes(fx::Bytes(dib.begin(), dib.begin() + static_cast<long>(n))), nullptr) << n;
  }
}

}  // namespace
