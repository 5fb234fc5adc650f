// The GDI+ subset: images from streams over global memory and from files, drawn with their
// own alpha; undecodable data draws nothing.
#include <cstring>

#include <win32/gdiplus.h>

#include "fixture_images.h"
#include "gdi_test_support.h"

namespace {

using gdi_test::Canvas;
using gdi_test::TempDir;
namespace fx = gdi_fixtures;

// Starts GDI+ before each test and shuts it down afterwards, so a test has to delete its images
// before it returns.
class GdiPlus : public ::testing::Test {
 protected:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token_, &input, nullptr), Gdiplus::Ok);
    EXPECT_NE(token_, 0u);
  }
  void TearDown() override { Gdiplus::GdiplusShutdown(token_); }

  // As the framework does: the bytes copied into a fixed global block, a stream over it.
  static Gdiplus::Image* ImageFromBytes(const fx::Bytes& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes.size());
    EXPECT_NE(block, nullptr);
    // An empty vector may have a null data pointer, so nothing is copied and the stream is made
    // over a zero-sized block.
    if (!bytes.empty()) {
      std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
      GlobalUnlock(block);
    }
    IStream* stream = nullptr;
    // TRUE passes ownership of the block to the stream. The returned image belongs to the caller,
    // who deletes it.
    EXPECT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    Gdiplus::Image* image = Gdiplus::Image::FromStream(stream);
    stream->Release();  // frees the block
    return image;
  }

  ULONG_PTR token_ = 0;
};

TEST_F(GdiPlus, StartupChecksTheVersion) {
  Gdiplus::GdiplusStartupInput input;
  input.GdiplusVersion = 7;
  ULONG_PTR token = 0;
  EXPECT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::UnsupportedGdiplusVersion);
  // The input still carries the unsupported version 7, so this result also shows that a null token
  // is reported ahead of a bad version.
  EXPECT_EQ(Gdiplus::GdiplusStartup(nullptr, &input, nullptr), Gdiplus::InvalidParameter);
}

TEST_F(GdiPlus, PngWithAlphaBlendsOverAColouredBackground) {
  // Left half 50 % red, right half opaque green.
  Gdiplus::Image* image = ImageFromBytes(
      fx::MakePng(4, 2, [](int x, int) { return x < 2 ? 0x80FF0000u : 0xFF00FF00u; }));
  ASSERT_EQ(image->GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(image->GetWidth(), 4u);
  EXPECT_EQ(image->GetHeight(), 2u);
  Canvas canvas(8, 4, RGB(0, 0, 255));
  Gdiplus::Graphics graphics(canvas.dc());
  EXPECT_EQ(graphics.DrawImage(image, 1, 1), Gdiplus::Ok);
  // (255 × 128 + 0 × 127 + 127) / 255 = 128; blue (0 × 128 + 255 × 127 + 127) / 255 = 127.
  EXPECT_EQ(canvas.At(1, 1), RGB(128, 0, 127));
  EXPECT_EQ(canvas.At(3, 2), RGB(0, 255, 0));
  // Drawn at (1, 1), the 4 × 2 image covers columns 1 to 4 and rows 1 to 2. These three samples
  // lie just outside its left, right and bottom edges and must keep the background.
  EXPECT_EQ(canvas.At(0, 1), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(5, 1), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(1, 3), RGB(0, 0, 255));
  delete image;
}

TEST_F(GdiPlus, SourceRectangleOfAStripPicksOnePicture) {
  // Three 2 × 2 pictures side by side: red, green, blue.
  const std::uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  Gdiplus::Image* image =
      ImageFromBytes(fx::MakePng(6, 2, [&](int x, int) { return colours[x / 2]; }));
  Canvas canvas(6, 4, RGB(255, 255, 255));
  Gdiplus::Graphics graphics(canvas.dc());
  // The source rectangle starts at column 2, where x / 2 is 1, so exactly the green picture is
  // copied. Its neighbours must not bleed into the result.
  EXPECT_EQ(graphics.DrawImage(image, Gdiplus::Rect(1, 1, 2, 2), 2, 0, 2, 2, Gdiplus::UnitPixel),
            Gdiplus::Ok);
  EXPECT_EQ(canvas.At(1, 1), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(2, 2), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(3, 1), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(0, 1), RGB(255, 255, 255));
  // Stretched whole image.
  EXPECT_EQ(graphics.DrawImage(image, 0, 0, 3, 1), Gdiplus::Ok);
  // Six columns shrink to three, so each target pixel stands for one uniform 2 × 2 picture; even
  // averaging that block gives a pure colour.
  EXPECT_EQ(canvas.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(2, 0), RGB(0, 0, 255));
  delete image;
}

TEST_F(GdiPlus, EveryPngLayoutDecodesToTheSamePicture) {
  // Opaque black and white are the same in all four layouts, including grey, which stores neither
  // hue nor alpha. A side of 9 is one more than the 8 × 8 Adam7 block, so the interlaced passes
  // also meet partly filled blocks.
  auto pixel = [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u; };
  for (fx::PngKind kind :
       {fx::PngKind::kRgba8, fx::PngKind::kGrey8, fx::PngKind::kPalette, fx::PngKind::kRgba16}) {
    for (bool interlaced : {false, true}) {
      Gdiplus::Image* image = ImageFromBytes(fx::MakePng(9, 9, pixel, kind, interlaced));
      ASSERT_EQ(image->GetLastStatus(), Gdiplus::Ok);
      // The background matches neither colour of the pattern, so a pixel left undrawn is noticed.
      Canvas canvas(9, 9, RGB(1, 2, 3));
      Gdiplus::Graphics(canvas.dc()).DrawImage(image, 0, 0);
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
          ASSERT_EQ(canvas.At(x, y), (x + y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0))
              << static_cast<int>(kind) << interlaced << " " << x << "," << y;
      delete image;
    }
  }
}

TEST_F(GdiPlus, CorruptPngDrawsNothing) {
  fx::Bytes good = fx::MakePng(8, 8, [](int, int) { return 0xFFFF0000u; });
  std::vector<fx::Bytes> damaged;
  damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  fx::Bytes flipped = good;
  // The signature and IHDR take 8 + 25 = 33 bytes and IEND the last 12. Damage from byte 40 up to
  // IEND therefore leaves a plausible header, and the fault has to be found in the chunks between.
  for (size_t i = 40; i < flipped.size() - 12; i += 3) flipped[i] ^= 0x5A;
  damaged.push_back(flipped);
  damaged.emplace_back(good.begin(), good.begin() + 8);  // signature only
  damaged.push_back(fx::Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'});
  damaged.emplace_back();
  for (const fx::Bytes& bytes : damaged) {
    Gdiplus::Image* image = ImageFromBytes(bytes);
    // Bad data still yields an image object; the failure shows only in its status, and the object
    // has to be deleted as usual.
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->GetLastStatus(), Gdiplus::Ok);
    EXPECT_NE(image->GetLastStatus(), Gdiplus::Ok);  // stays failed
    EXPECT_EQ(image->GetWidth(), 0u);
    Canvas canvas(8, 8, RGB(0, 0, 255));
    Gdiplus::Graphics graphics(canvas.dc());
    EXPECT_NE(graphics.DrawImage(image, 0, 0), Gdiplus::Ok);
    // The canvas must be untouched: a picture that decodes in part must not be drawn in part.
    EXPECT_EQ(canvas.CountNot(RGB(0, 0, 255)), 0);
    delete image;
  }
}

TEST_F(GdiPlus, ImageFromFileWithColourManagement) {
  TempDir temp;
  std::string path = temp.File("close.png");
  ASSERT_TRUE(fx::WriteFile(path, fx::MakePng(3, 2, [](int, int) { return 0xFF102030u; })));
  std::u16string wide = TempDir::Wide(path);
  Gdiplus::Image* image = Gdiplus::Image::FromFile(wide.c_str(), TRUE);
  ASSERT_EQ(image->GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(image->GetWidth(), 3u);
  delete image;
  std::u16string missing = TempDir::Wide(temp.File("absent.png"));
  // A missing file also gives an object to delete, with a status that tells it apart from
  // undecodable data.
  image = Gdiplus::Image::FromFile(missing.c_str(), TRUE);
  EXPECT_EQ(image->GetLastStatus(), Gdiplus::FileNotFound);
  delete image;
}

TEST(MemoryStream, ReadSeekAndStatOverAGlobalBlock) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 10);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  for (int i = 0; i < 10; ++i) bytes[i] = static_cast<unsigned char>(i);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  // FALSE leaves the block with the test, which frees it at the end, after the stream is gone.
  ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
  unsigned char buffer[16] = {};
  ULONG read = 0;
  EXPECT_EQ(stream->Read(buffer, 4, &read), S_OK);
  EXPECT_EQ(read, 4u);
  EXPECT_EQ(buffer[3], 3);
  LARGE_INTEGER move{};
  // Two bytes before the end of a 10-byte block is position 8, so the 16-byte read that follows
  // can deliver only bytes 8 and 9.
  move.QuadPart = -2;
  ULARGE_INTEGER position{};
  EXPECT_EQ(stream->Seek(move, STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 8u);
  EXPECT_EQ(stream->Read(buffer, 16, &read), S_FALSE);  // short read at the end
  EXPECT_EQ(read, 2u);
  EXPECT_EQ(buffer[1], 9);
  STATSTG stat{};
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 10u);
  // The last read left the position at 10, so moving back 20 would land at -10, before the start,
  // and must be refused.
  move.QuadPart = -20;
  EXPECT_NE(stream->Seek(move, STREAM_SEEK_CUR, nullptr), S_OK);
  IUnknown* unknown = nullptr;
  EXPECT_EQ(stream->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  // Release returns the remaining count. QueryInterface added a second reference, so the first
  // release leaves 1 and the next leaves 0.
  EXPECT_EQ(unknown->Release(), 1u);
  EXPECT_EQ(stream->Release(), 0u);
  EXPECT_NE(GlobalLock(block), nullptr);  // not deleted on release
  GlobalUnlock(block);
  GlobalFree(block);
}

}  // namespace
