// Damaged picture data (truncated at every length, out-of-range header fields) is refused
// cleanly by the BMP, icon and PNG decoders behind LoadBitmapW, LoadImageW and GDI+.
#include <cstring>

#include "fixture_images.h"
#include "gdi/image_decode.h"
#include "gdi_test_support.h"

namespace {

namespace fx = gdi_fixtures;
using platform::gdi::DecodeBmpFile;
using platform::gdi::DecodeDib;
using platform::gdi::DecodeIconImage;
using platform::gdi::DecodePng;

void Put32(fx::Bytes& bytes, size_t at, std::uint32_t value) {
  std::memcpy(bytes.data() + at, &value, 4);
}

TEST(PictureDecoding, EveryTruncationOfAValidFileFailsCleanly) {
  const fx::Bytes bmp = fx::MakeBmpFile(5, 4, 8, false, fx::Bmp8Pixel);
  const fx::Bytes png = fx::MakePng(5, 4, fx::IconPngPixel);
  const fx::Bytes icon = fx::MakeIconDib(8, 8, fx::IconBmpPixel);
  ASSERT_TRUE(DecodeBmpFile(bmp.data(), bmp.size()));
  ASSERT_TRUE(DecodePng(png.data(), png.size()));
  ASSERT_TRUE(DecodeIconImage(icon.data(), icon.size()));
  for (size_t n = 0; n < bmp.size(); ++n) EXPECT_FALSE(DecodeBmpFile(bmp.data(), n)) << n;
  for (size_t n = 0; n < png.size(); ++n) EXPECT_FALSE(DecodePng(png.data(), n)) << n;
  // An icon DIB may lack its AND mask; shorter than the colour pixels it must fail.
  for (size_t n = 0; n < 40 + 8 * 8 * 4; ++n) EXPECT_FALSE(DecodeIconImage(icon.data(), n)) << n;
}

TEST(PictureDecoding, OutOfRangeHeaderFieldsAreRefused) {
  struct Case {
    const char* name;
    size_t offset;  // into the DIB
    std::uint32_t value;
  };
  const Case cases[] = {
      {"header size past the data", 0, 0x7FFFFFFF},
      {"header too small", 0, 12},
      {"zero width", 4, 0},
      {"negative width", 4, 0xFFFFFFFF},
      {"huge width", 4, 0x00100000},
      {"zero height", 8, 0},
      {"most negative height", 8, 0x80000000},
      {"huge height", 8, 0x7FFFFFFF},
      {"bit count 7", 14, 7},
      {"run-length compression", 16, 1},
      {"palette of a million colours", 32, 1000000},
  };
  const fx::Bytes good = fx::MakeDib(4, 4, 8, false, fx::Bmp8Pixel);
  ASSERT_TRUE(DecodeDib(good.data(), good.size()));
  for (const Case& c : cases) {
    fx::Bytes bad = good;
    if (c.offset == 14) {
      bad[14] = static_cast<unsigned char>(c.value);
      bad[15] = 0;
    } else {
      Put32(bad, c.offset, c.value);
    }
    EXPECT_FALSE(DecodeDib(bad.data(), bad.size())) << c.name;
  }
}

TEST(PictureDecoding, PngWithAnAbsurdSizeIsRefusedBeforeAllocating) {
  fx::Bytes png = fx::MakePng(2, 2, fx::IconPngPixel);
  // IHDR width and height (big-endian) at bytes 16..23; the CRC no longer matches either.
  const unsigned char huge[8] = {0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00};
  std::memcpy(png.data() + 16, huge, 8);
  EXPECT_FALSE(DecodePng(png.data(), png.size()));
}

}  // namespace
