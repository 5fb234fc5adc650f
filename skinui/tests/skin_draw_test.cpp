// Skins drawn into memory DCs, checked pixel by pixel against their source pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <skinui/bk_skins.h>

#include "fixtures/fixture_pictures.h"
#include "skin_loading.h"
#include "test_canvas.h"

namespace {

// ---- nine-part frame ----------------------------------------------------------------------

struct FramePart {
  // Goes into the part attribute as it stands. The flags beside it are this test's own statement
  // of which edges that word draws, kept apart from what the skin works out.
  const char* word;
  bool top, bottom, left, right;
};

// The frame's expected pixel at (x, y): a source pixel of the fixture, the centre colour,
// or the backdrop where nothing is drawn.
std::uint32_t ExpectedFramePixel(const FramePart& part, const RECT& rect, int x, int y,
                                 std::uint32_t centre) {
  using namespace fixture;
  // The fixture has one stretchable column, L, and one stretchable row, T, so R and B count what
  // lies beyond them. Columns 0 to 4 form the left edge, column 5 is repeated and column 6 starts
  // the right edge.
  const int L = 5, T = 32, R = kFrameWidth - L - 1, B = kFrameHeight - T - 1;
  // Right and bottom are exclusive, as in any RECT, so a skin that paints one pixel too far shows
  // up as a mismatch against the backdrop.
  if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) return kBackdropRgb;
  // An edge that is not drawn takes no room: the inner area then runs to that side of the
  // rectangle, and the stretched pixels or the centre colour fill the place of the edge.
  const int inner_left = rect.left + (part.left ? L : 0);
  const int inner_right = rect.right - (part.right ? R : 0);
  const int inner_top = rect.top + (part.top ? T : 0);
  const int inner_bottom = rect.bottom - (part.bottom ? B : 0);
  // These defaults are the stretched column and row. A pixel that lies between the edges on one
  // axis keeps the default there and so samples the repeated line.
  int sx = L, sy = T;
  bool edge_x = true, edge_y = true;
  // With rect.left 2 and a left edge, inner_left is 7, so x = 4 reads source column 2. On the
  // right, x = inner_right reads column 6, the first one after the stretched column.
  if (x < inner_left)
    sx = x - rect.left;
  else if (x >= inner_right)
    sx = L + 1 + (x - inner_right);
  else
    edge_x = false;
  // Rows follow the same scheme: y = inner_bottom reads source row 33, the first one below the
  // stretched row 32.
  if (y < inner_top)
    sy = y - rect.top;
  else if (y >= inner_bottom)
    sy = T + 1 + (y - inner_bottom);
  else
    edge_y = false;
  // Between the edges on both axes lies the centre, which takes the flat colour and not a source
  // pixel. Inside on one axis only is a stretched edge; inside on neither is a corner.
  if (!edge_x && !edge_y) return centre;
  return FramePixel(sx, sy);
}

TEST(SkinImgFrame, EachPartDrawsItsEdgesCornersAndCentre) {
  // Apart from "all", the words leave out sides: "top" has no bottom edge, "left" has no right
  // edge, "middle" keeps only left and right, and "center" keeps only top and bottom.
  const FramePart parts[] = {
      {"all", true, true, true, true},      {"top", true, false, true, true},
      {"middle", false, false, true, true}, {"bottom", false, true, true, true},
      {"left", true, true, true, false},    {"center", true, true, false, false},
      {"right", true, true, false, true},
  };
  // The rectangle is 25 by 44 and starts away from the origin, leaving a backdrop margin on all
  // four sides of the 30 by 50 canvas. Ignoring the offset or drawing outside would both be
  // caught.
  const RECT rect{2, 3, 27, 47};
  for (const FramePart& part : parts) {
    // Each load refills the one skin pool, so the pointer from the previous round must not be used
    // after this call.
    CBkSkinBase* skin = LoadSkin(std::string("<imgframe name=\"s\" src=\"201\" left=\"5\" "
                                             "top=\"32\" crbg=\"FDFDFE\" part=\"") +
                                 part.word + "\"/>");
    ASSERT_NE(skin, nullptr);
    TestCanvas canvas(30, 50, kBackdrop);
    skin->Draw(canvas.dc(), rect, 0);
    // Counting stops at five wrong pixels per part. A shifted frame could otherwise report up to
    // 1500 failures for every word.
    int mismatches = 0;
    for (int y = 0; y < canvas.height() && mismatches < 5; ++y) {
      for (int x = 0; x < canvas.width() && mismatches < 5; ++x) {
        // The centre argument has to match the crbg value in the XML above.
        const std::uint32_t expected = ExpectedFramePixel(part, rect, x, y, 0xFDFDFE);
        if (canvas.Rgb(x, y) != expected) {
          ++mismatches;
          ADD_FAILURE() << part.word << " at (" << x << "," << y
                        << "): " << HexRgb(canvas.Rgb(x, y)) << " instead of " << HexRgb(expected);
        }
      }
    }
  }
}

// A missing crbg means the centre is left unpainted, not filled with some default. A crbg without
// a bitmap paints nothing either.
TEST(SkinImgFrame, WithoutCentreColourTheCentreStaysAndWithoutBitmapNothingIsDrawn) {
  CBkSkinBase* skin = LoadSkin(R"(<imgframe name="s" src="201" left="5" top="32"/>)");
  ASSERT_NE(skin, nullptr);
  TestCanvas canvas(30, 50, kBackdrop);
  skin->Draw(canvas.dc(), RECT{0, 0, 30, 50}, 0);
  // This point lies past the 5 left columns and the 32 top rows, in the centre, while (0, 0) in
  // the next check is a corner and proves that the frame itself was drawn.
  EXPECT_EQ(canvas.Rgb(15, 40), kBackdropRgb);
  EXPECT_EQ(canvas.Rgb(0, 0), fixture::FramePixel(0, 0));

  // No picture answers to this id, yet the skin is still created. Only drawing is affected.
  skin = LoadSkin(R"(<imgframe name="s" src="999" crbg="FFFFFF"/>)");
  ASSERT_NE(skin, nullptr);
  TestCanvas empty(10, 10, kBackdrop);
  skin->Draw(empty.dc(), RECT{0, 0, 10, 10}, 0);
  EXPECT_EQ(empty.Rgb(5, 5), kBackdropRgb);
}

TEST(SkinImgFrame, MaskModeAppliesToStretchedParts) {
  using namespace fixture;
  // The strip as a frame: left 1, top 1; its stretch row holds magenta at columns 5 and 9,
  // which fall into the right edge.
  CBkSkinBase* skin = LoadSkin(R"(<imgframe name="s" src="202" left="1" top="1" mode="mask"/>)");
  ASSERT_NE(skin, nullptr);
  // At 20 pixels wide, the right edge, which is all of the strip but its first two columns, starts
  // at x = 10. Source column 5 therefore lands on x = 13 and column 9 on x = 17.
  TestCanvas canvas(20, 10, kBackdrop);
  skin->Draw(canvas.dc(), RECT{0, 0, 20, 10}, 0);
  // Rows 1 to 8 all repeat source row 1. The first and last canvas rows belong to the top and
  // bottom edges and are left out.
  for (int y = 1; y < 9; ++y) {
    for (int dx = 0; dx < kStripWidth - 2; ++dx) {
      // The right edge begins after the left column 0 and the stretched column 1, hence the 2.
      const std::uint32_t source = StripPixel(2 + dx, 1);
      EXPECT_EQ(canvas.Rgb(10 + dx, y), source == kMagenta ? kBackdropRgb : source)
          << dx << "," << y;
    }
  }
  // Mask mode does not bring in a centre colour: without crbg this pixel between the edges stays
  // as it was.
  EXPECT_EQ(canvas.Rgb(5, 5), kBackdropRgb);
}

// ---- picture strips -----------------------------------------------------------------------

TEST(SkinImageList, DrawsThePictureOfTheStateUnscaledAtTheTopLeft) {
  using namespace fixture;
  CBkSkinBase* skin = LoadSkin(R"(<imglst name="s" src="202" subwidth="4"/>)");
  ASSERT_NE(skin, nullptr);
  for (DWORD index = 0; index < 3; ++index) {
    TestCanvas canvas(12, 8, kBackdrop);
    // The rectangle is only 2 by 1, smaller than a picture. The full picture must still appear,
    // since only the top left corner of the rectangle counts.
    skin->Draw(canvas.dc(), RECT{3, 2, 5, 3}, index);
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        const bool inside = x >= 3 && x < 3 + kStripPicture && y >= 2 && y < 2 + kStripHeight;
        // Picture n starts n picture widths into the strip, so for picture 2 the pixel at x = 3
        // comes from source column 8.
        const std::uint32_t expected =
            inside ? StripPixel(static_cast<int>(index) * kStripPicture + x - 3, y - 2)
                   : kBackdropRgb;
        // An ASSERT ends the test at the first wrong pixel, because a misplaced picture would fail
        // nearly everywhere.
        ASSERT_EQ(canvas.Rgb(x, y), expected) << "picture " << index << " at " << x << "," << y;
      }
    }
  }
}

TEST(SkinImageList, DrawsNothingPastTheLastPictureOrWithoutPictureWidth) {
  struct Case {
    const char* xml;
    DWORD state;
  };
  // The strip has pictures 0 to 2, so 3 is the first index past the end. The -1 becomes
  // 0xFFFFFFFF, which selects the whole bitmap for imghorzex but nothing here. The last two cases
  // lack the picture width and the source.
  const Case cases[] = {
      {R"(<imglst name="s" src="202" subwidth="4"/>)", 3},
      {R"(<imglst name="s" src="202" subwidth="4"/>)", static_cast<DWORD>(-1)},
      {R"(<imglst name="s" src="202"/>)", 0},
      {R"(<imglst name="s" subwidth="4"/>)", 0},
  };
  for (const Case& c : cases) {
    CBkSkinBase* skin = LoadSkin(c.xml);
    ASSERT_NE(skin, nullptr);
    TestCanvas canvas(16, 8, kBackdrop);
    skin->Draw(canvas.dc(), RECT{0, 0, 16, 8}, c.state);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(canvas.Rgb(x, y), kBackdropRgb) << c.xml;
  }
}

TEST(SkinImageList, MaskModeLeavesMaskColouredPixelsAlone) {
  using namespace fixture;
  // No maskcolor is given, so this also pins magenta as the default mask colour.
  CBkSkinBase* skin = LoadSkin(R"(<imglst name="s" src="202" subwidth="4" mode="mask"/>)");
  ASSERT_NE(skin, nullptr);
  TestCanvas canvas(4, 3, kBackdrop);
  // Picture 2 covers source columns 8 to 11, which puts the magenta pixel of column 9 at x = 1.
  skin->Draw(canvas.dc(), RECT{0, 0, 4, 3}, 2);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      const std::uint32_t source = StripPixel(2 * kStripPicture + x, y);
      EXPECT_EQ(canvas.Rgb(x, y), source == kMagenta ? kBackdropRgb : source) << x << "," << y;
    }
  }
  // Another mask colour makes the magenta pixel opaque and that colour transparent.
  skin = LoadSkin(
      "<imglst name=\"s\" src=\"202\" subwidth=\"4\" mode=\"mask\" "
      "maskcolor=\"708090\"/>");
  TestCanvas second(4, 3, kBackdrop);
  skin->Draw(second.dc(), RECT{0, 0, 4, 3}, 2);
  // Setting maskcolor replaces the default instead of adding to it: magenta is now copied like any
  // other colour, while the pixel at (0, 0), which has the new mask colour, is skipped.
  EXPECT_EQ(second.Rgb(1, 1), kMagenta);
  EXPECT_EQ(second.Rgb(0, 0), kBackdropRgb);
}

TEST(SkinImageList, AlphaModeBlendsStraightAlphaAndNeedsA32BitBitmap) {
  CBkSkinBase* skin = LoadSkin(R"(<imglst name="s" src="203" subwidth="2" mode="alpha"/>)");
  ASSERT_NE(skin, nullptr);
  // The three channels differ widely, so a blend that swaps red and blue cannot pass by chance.
  const COLORREF backdrop = RGB(20, 40, 250);
  TestCanvas canvas(2, 1, backdrop);
  skin->Draw(canvas.dc(), RECT{0, 0, 2, 1}, 0);
  const std::uint32_t src = fixture::kAlphaPixels[0];
  const int a = src >> 24;
  // Straight alpha: the source is multiplied here, not beforehand in the bitmap, and the division
  // truncates. For s = 200, a = 128 and d = 20 this is 28140 / 255 = 110.
  auto blend = [=](int s, int d) { return (s * a + d * (255 - a)) / 255; };
  // The pieces are joined as 0xRRGGBB, the order Rgb returns, whereas the COLORREF backdrop keeps
  // red in its lowest byte and has to go through RgbOf.
  const std::uint32_t expected = (blend((src >> 16) & 0xff, 20) << 16) |
                                 (blend((src >> 8) & 0xff, 40) << 8) | blend(src & 0xff, 250);
  EXPECT_EQ(canvas.Rgb(0, 0), expected);
  EXPECT_EQ(canvas.Rgb(1, 0), RgbOf(backdrop));

  skin = LoadSkin(R"(<imglst name="s" src="202" subwidth="4" mode="alpha"/>)");
  TestCanvas opaque(4, 3, kBackdrop);
  skin->Draw(opaque.dc(), RECT{0, 0, 4, 3}, 0);
  // Alpha mode on a bitmap without an alpha channel draws nothing at all. It does not fall back to
  // an opaque copy.
  EXPECT_EQ(opaque.Rgb(0, 0), kBackdropRgb);
}

// ---- horizontal stretch -------------------------------------------------------------------

TEST(SkinImgHorzExtend, StatePicksThePictureAndTheMiddleColumnStretches) {
  using namespace fixture;
  // With subwidth 5 and left 2, each picture has columns 0 and 1 as its left edge, column 2 as the
  // repeated one and columns 3 and 4 as its right edge.
  CBkSkinBase* skin = LoadSkin(R"(<imghorzex name="s" src="204" subwidth="5" left="2"/>)");
  ASSERT_NE(skin, nullptr);
  // Bit 0x2 wins over 0x1, so 0x3 gives picture 2, and 0x10 wins over both, so 0x11 and 0x12 give
  // picture 3.
  const std::pair<DWORD, int> cases[] = {{0x0, 0},  {0x1, 1},  {0x2, 2}, {0x3, 2},
                                         {0x10, 3}, {0x12, 3}, {0x11, 3}};
  for (const auto& [state, picture] : cases) {
    TestCanvas canvas(32, 4, kBackdrop);
    skin->Draw(canvas.dc(), RECT{1, 1, 31, 2}, state);
    const int offset = picture * kHorzPicture;
    for (int x = 0; x < 32; ++x) {
      std::uint32_t expected = kBackdropRgb;
      // The 30 pixels split into 2 from the left edge, 26 copies of column 2 and 2 from the right
      // edge.
      if (x >= 1 && x < 3)
        expected = HorzPixel(offset + x - 1, 0);
      else if (x >= 3 && x < 29)
        expected = HorzPixel(offset + 2, 0);
      else if (x >= 29 && x < 31)
        expected = HorzPixel(offset + 3 + (x - 29), 0);
      EXPECT_EQ(canvas.Rgb(x, 1), expected) << "state " << state << " x " << x;
    }
    // The rectangle is one row high and ends at y = 2, yet the bitmap's second row is painted
    // there. Height comes from the bitmap; row 3 proves that it stops after that.
    EXPECT_EQ(canvas.Rgb(5, 2), HorzPixel(offset + 2, 1)) << "full bitmap height";
    EXPECT_EQ(canvas.Rgb(5, 3), kBackdropRgb);
  }
}

TEST(SkinImgHorzExtend, MinusOneUsesTheWholeBitmapAndNarrowRectanglesWiden) {
  using namespace fixture;
  CBkSkinBase* skin = LoadSkin(R"(<imghorzex name="s" src="204" subwidth="5" left="2"/>)");
  ASSERT_NE(skin, nullptr);
  TestCanvas canvas(24, 2, kBackdrop);
  // State -1 treats the whole bitmap as a single picture. Four pixels cannot hold its edges, so
  // the drawing grows past the rectangle until the stretched column appears once and every source
  // column shows in order.
  skin->Draw(canvas.dc(), RECT{0, 0, 4, 2}, static_cast<DWORD>(-1));
  for (int x = 0; x < 24; ++x) {
    EXPECT_EQ(canvas.Rgb(x, 0), x < kHorzWidth ? HorzPixel(x, 0) : kBackdropRgb) << x;
  }
}

// ---- colour button ------------------------------------------------------------------------

int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  // The result is the largest difference of any one channel, not a sum: 0x400000 against 0x800000
  // gives 64, and so does 0x400000 against 0x000040.
  int distance = 0;
  for (int shift : {0, 8, 16}) {
    int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
    distance = std::max(distance, d < 0 ? -d : d);
  }
  return distance;
}

// One state value with the gradient it must select. Top is compared exactly, bottom only by
// nearness.
struct ButtonState {
  DWORD state;
  std::uint32_t top;     // first gradient row
  std::uint32_t bottom;  // colour the last gradient row approaches
};

TEST(SkinButton, EachStateFillsItsGradientInsideBackgroundAndBorder) {
  CBkSkinBase* skin = LoadSkin(
      "<button name=\"s\" bg=\"101010\" border=\"202020\" bgup=\"400000\" bgdown=\"800000\" "
      "bguphover=\"004000\" bgdownhover=\"008000\" bguppush=\"000040\" bgdownpush=\"000080\"/>");
  ASSERT_NE(skin, nullptr);
  // State 0x3 shows that pushed beats hover, and 0x4, for which there are no colours of its own,
  // uses the normal gradient.
  const ButtonState states[] = {
      {0x0, 0x400000, 0x800000}, {0x1, 0x004000, 0x008000}, {0x2, 0x000040, 0x000080},
      {0x3, 0x000040, 0x000080}, {0x4, 0x400000, 0x800000},
  };
  for (const ButtonState& s : states) {
    TestCanvas canvas(20, 24, kBackdrop);
    skin->Draw(canvas.dc(), RECT{0, 0, 20, 24}, s.state);
    // From the outside in come one pixel of border, one of background, then the gradient. On a 20
    // by 24 canvas the gradient covers columns 2 to 17 and rows 2 to 21.
    EXPECT_EQ(canvas.Rgb(0, 0), 0x202020u) << s.state;
    EXPECT_EQ(canvas.Rgb(19, 23), 0x202020u) << s.state;
    EXPECT_EQ(canvas.Rgb(1, 1), 0x101010u) << s.state;
    EXPECT_EQ(canvas.Rgb(2, 2), s.top) << s.state;
    EXPECT_EQ(canvas.Rgb(17, 2), s.top) << s.state;
    const std::uint32_t last = canvas.Rgb(10, 21);
    // The last gradient row comes close to the end colour without having to equal it, so the check
    // asks only that it is nearer to the end than to the start.
    EXPECT_LT(ChannelDistance(last, s.bottom), ChannelDistance(last, s.top))
        << s.state << " last row " << HexRgb(last);
    EXPECT_EQ(canvas.Rgb(10, 22), 0x101010u) << s.state;
  }
}

TEST(SkinButton, DisabledShowsBackgroundAndBorderOnly) {
  CBkSkinBase* skin = LoadSkin(R"(<button name="s" bg="101010" border="202020"/>)");
  ASSERT_NE(skin, nullptr);
  TestCanvas canvas(10, 10, kBackdrop);
  // The hover bit is set as well, to show that 0x10 overrides it.
  skin->Draw(canvas.dc(), RECT{0, 0, 10, 10}, 0x10 | 0x1);
  EXPECT_EQ(canvas.Rgb(0, 5), 0x202020u);
  for (int x = 1; x < 9; ++x) EXPECT_EQ(canvas.Rgb(x, 5), 0x101010u) << x;
}

TEST(SkinButton, NoPaintOnlyHoverAndNoBorder) {
  CBkSkinBase* skin = LoadSkin(R"(<button name="s" nopaint="1"/>)");
  TestCanvas first(6, 6, kBackdrop);
  skin->Draw(first.dc(), RECT{0, 0, 6, 6}, 0x1);
  EXPECT_EQ(first.Rgb(3, 3), kBackdropRgb);

  skin = LoadSkin(R"(<button name="s" onlyhover="1" bg="101010" bgup="400000"/>)");
  TestCanvas second(6, 6, kBackdrop);
  skin->Draw(second.dc(), RECT{0, 0, 6, 6}, 0x2);
  EXPECT_EQ(second.Rgb(3, 3), kBackdropRgb);
  // This draws on the same canvas on purpose: the check before it proved the canvas untouched
  // after state 0x2, so any change now comes from the hover state.
  skin->Draw(second.dc(), RECT{0, 0, 6, 6}, 0x1);
  EXPECT_NE(second.Rgb(3, 3), kBackdropRgb);

  // Equal start and end colours make the gradient flat, so both corners can be compared exactly.
  // They hold the fill itself because neither border nor background ring is left.
  skin = LoadSkin(R"(<button name="s" noborder="1" bgup="400000" bgdown="400000"/>)");
  TestCanvas third(6, 6, kBackdrop);
  skin->Draw(third.dc(), RECT{0, 0, 6, 6}, 0);
  EXPECT_EQ(third.Rgb(0, 0), 0x400000u);
  EXPECT_EQ(third.Rgb(5, 5), 0x400000u);
}

// ---- gradation ----------------------------------------------------------------------------

TEST(SkinGradation, VerticalGradientOverItsSizeThenTheEndColour) {
  CBkSkinBase* skin =
      LoadSkin(R"(<gradation name="s" from="0000FF" to="FF0000" direction="vert" size="10"/>)");
  ASSERT_NE(skin, nullptr);
  TestCanvas canvas(6, 34, kBackdrop);
  // Size 10 counts from the top of the rectangle: rows 2 to 11 carry the gradient, and rows 12 to
  // 31 are plain end colour.
  skin->Draw(canvas.dc(), RECT{1, 2, 5, 32}, 0);
  EXPECT_EQ(canvas.Rgb(2, 2), 0x0000FFu);
  // Row 7 is halfway through the gradient, where red and blue are each near 0x80. The loose bound
  // of 0x40 leaves room for rounding.
  const std::uint32_t middle = canvas.Rgb(2, 7);
  EXPECT_GT(middle >> 16, 0x40u);
  EXPECT_GT(middle & 0xFF, 0x40u);
  for (int y = 12; y < 32; ++y) EXPECT_EQ(canvas.Rgb(3, y), 0xFF0000u) << y;
  EXPECT_EQ(canvas.Rgb(2, 1), kBackdropRgb);
  EXPECT_EQ(canvas.Rgb(2, 32), kBackdropRgb);
  EXPECT_EQ(canvas.Rgb(0, 10), kBackdropRgb);
}

TEST(SkinGradation, HorizontalGradientIsClippedAndUnsetColoursAreWhite) {
  // No direction means horizontal, and the missing end colour counts as white.
  CBkSkinBase* skin = LoadSkin(R"(<gradation name="s" from="000000" size="40"/>)");
  ASSERT_NE(skin, nullptr);
  TestCanvas canvas(30, 4, kBackdrop);
  skin->Draw(canvas.dc(), RECT{0, 0, 20, 3}, 0);
  EXPECT_EQ(canvas.Rgb(0, 0), 0x000000u);
  // The gradient is 40 long but the rectangle only 20 wide, so column 19 is about halfway, near
  // 0x79. The gradient is cut off, not squeezed to fit.
  EXPECT_LT(canvas.Rgb(19, 1) & 0xFF, 0xFFu);
  EXPECT_GT(canvas.Rgb(19, 1) & 0xFF, canvas.Rgb(5, 1) & 0xFF);
  EXPECT_EQ(canvas.Rgb(20, 1), kBackdropRgb);
  EXPECT_EQ(canvas.Rgb(5, 3), kBackdropRgb);
}

TEST(SkinDraw, AbsurdSizesDrawWithoutFault) {
  // Values at the limits of int, where a sum such as left + 1 or a product such as 3 * subwidth no
  // longer fits in 32 bits, plus negative ones. The attributes are accepted at loading, so drawing
  // has to cope with them.
  const char* skins[] = {
      R"(<imghorzex name="s" src="204" subwidth="2000000000" left="2"/>)",
      R"(<imghorzex name="s" src="204" left="2147483647"/>)",
      R"(<gradation name="s" from="000000" to="FFFFFF" size="2147483647" direction="vert"/>)",
      R"(<imgframe name="s" src="201" left="2147483647" top="-2147483647"/>)",
      R"(<imglst name="s" src="202" subwidth="-4"/>)",
  };
  for (const char* xml : skins) {
    CBkSkinBase* skin = LoadSkin(xml);
    ASSERT_NE(skin, nullptr) << xml;
    TestCanvas canvas(20, 20, kBackdrop);
    // No pixels are compared; the test passes by getting through each state, including the one
    // that selects the whole bitmap.
    for (DWORD state : {0u, 1u, 0x12u, 0xFFFFFFFFu})
      skin->Draw(canvas.dc(), RECT{0, 0, 20, 20}, state);
    // The size is worked out from the same extreme attributes, so it is called too, and its value
    // is ignored.
    skin->GetSkinSize();
  }
}

}  // namespace
