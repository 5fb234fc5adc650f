// PNG strips through GDI+ and the PNG cache.
#include <gtest/gtest.h>

#include <string>

#include <win32/gdiplus.h>

#include <skinui/bk_png_pool.h>
#include <skinui/bk_skins.h>

#include "fixtures/fixture_pictures.h"
#include "skin_loading.h"
#include "test_canvas.h"

namespace {

TEST(PngSkin, StateSelectsThePictureOfTheStrip) {
  using namespace fixture;
  CBkSkinBase* skin = LoadSkin(R"(<png name="s" src="301" subwidth="2"/>)");
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->GetSkinSize().cx, kPngPicture);
  EXPECT_EQ(skin->GetSkinSize().cy, kPngHeight);
  EXPECT_FALSE(skin->IgnoreState());
  for (DWORD picture = 0; picture < 3; ++picture) {
    TestCanvas canvas(6, 5, kBackdrop);
    // The target is one pixel square, yet the loop below expects a two by two area: the picture is
    // drawn at its own size from the rectangle's top-left corner.
    skin->Draw(canvas.dc(), RECT{1, 1, 2, 2}, picture);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x) {
        std::uint32_t expected = kBackdropRgb;
        if (x >= 1 && x < 3 && y >= 1 && y < 3) {
          // Picture n starts at strip column n * kPngPicture, so for picture 2 the canvas column x
          // = 1 reads source column 2 * kPngPicture.
          const std::uint32_t source =
              PngPixel(static_cast<int>(picture) * kPngPicture + x - 1, y - 1);
          // A fully transparent source pixel must leave the backdrop; the others are expected in
          // their plain colour, without blending.
          expected = (source >> 24) == 0 ? kBackdropRgb : (source & 0xFFFFFF);
        }
        EXPECT_EQ(canvas.Rgb(x, y), expected) << "picture " << picture << " at " << x << "," << y;
      }
    }
  }
}

TEST(PngSkin, WithoutPictureWidthTheWholeImageIsDrawnAndPastTheLastNothing) {
  using namespace fixture;
  CBkSkinBase* whole = LoadSkin(R"(<png name="s" src="301"/>)");
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(whole->IgnoreState());
  EXPECT_EQ(whole->GetSkinSize().cx, kPngWidth);
  TestCanvas canvas(8, 3, kBackdrop);
  // State 5 has no effect here, as a skin without subwidth ignores the state. The image ends after
  // column 5, so column 6 keeps the backdrop.
  whole->Draw(canvas.dc(), RECT{0, 0, 1, 1}, 5);
  EXPECT_EQ(canvas.Rgb(5, 1), PngPixel(5, 1) & 0xFFFFFF);
  EXPECT_EQ(canvas.Rgb(6, 1), kBackdropRgb);

  CBkSkinBase* strip = LoadSkin(R"(<png name="s" src="301" subwidth="2"/>)");
  TestCanvas past(8, 3, kBackdrop);
  // The strip holds pictures 0 to 2, so 3 is the first index past the end. The next call tries the
  // largest DWORD, where index times width would wrap around in 32 bits.
  strip->Draw(past.dc(), RECT{0, 0, 2, 2}, 3);
  strip->Draw(past.dc(), RECT{0, 0, 2, 2}, static_cast<DWORD>(-1));
  for (int x = 0; x < 8; ++x) EXPECT_EQ(past.Rgb(x, 0), kBackdropRgb) << x;
}

TEST(PngSkin, TheProgramsButtonStripsHoldThreePictures) {
  ASSERT_TRUE(BkSkinPool::Load());
  CBkSkinBase* close = BkSkinPool::Get("msgbox_close_png");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->GetSkinSize().cx, 28);
  EXPECT_EQ(close->GetSkinSize().cy, 20);
  TestCanvas canvas(28, 20, kBackdrop);
  // The picture past the end is drawn first, while the canvas is still untouched; after picture 0
  // the backdrop check would prove nothing.
  close->Draw(canvas.dc(), RECT{0, 0, 28, 20}, 3);
  EXPECT_EQ(canvas.Rgb(14, 10), kBackdropRgb);
  close->Draw(canvas.dc(), RECT{0, 0, 28, 20}, 0);
  EXPECT_NE(canvas.Rgb(14, 3), kBackdropRgb);
}

TEST(BkPngPool, MissingResourcesAreNotCachedAndFilesAreCachedEvenUndecodable) {
  EXPECT_EQ(BkPngPool::Get(999), nullptr);
  // Asked twice, because a failed lookup must leave no entry behind that a second call could
  // return.
  EXPECT_EQ(BkPngPool::Get(999), nullptr);
  EXPECT_EQ(BkPngPool::Get(fixture::kStripPng), BkPngPool::Get(fixture::kStripPng));
  Gdiplus::Image* broken = BkPngPool::GetFromFile(u"/nonexistent/skinui.png");
  // A file that cannot be read still yields an Image object, and its failure shows in
  // GetLastStatus. Callers therefore can't take a non-null pointer as a usable picture. The same
  // pointer on the next call shows that the failed object is cached.
  ASSERT_NE(broken, nullptr);
  EXPECT_NE(broken->GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(BkPngPool::GetFromFile(u"/nonexistent/skinui.png"), broken);

  // A file wins over a resource; an undecodable one draws nothing.
  CBkSkinBase* skin = LoadSkin(R"(<png name="s" src="301" file="/nonexistent/skinui.png"/>)");
  ASSERT_NE(skin, nullptr);
  TestCanvas canvas(6, 2, kBackdrop);
  skin->Draw(canvas.dc(), RECT{0, 0, 6, 2}, 0);
  EXPECT_EQ(canvas.Rgb(0, 0), kBackdropRgb);
}

}  // namespace
