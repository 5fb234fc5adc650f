// A surface shown at a device scale: the picture is enlarged smoothly, and the text that the
// surface still shows is drawn again from glyphs rasterised at the scaled size, where the
// 96-dpi layout put it; text that was drawn over, and pixels that changed since, are not.
#include <cmath>
#include <vector>

#include "gdi/device_scale.h"
#include "gdi/objects.h"
#include "gdi/scaled_present.h"
#include "gdi/scaled_text.h"
#include "gdi_test_support.h"

namespace {

using gdi_test::Canvas;
using platform::gdi::DeviceScale;
using platform::gdi::PixRegion;
using platform::gdi::ScaledPresent;
using platform::gdi::Surface;

constexpr COLORREF kPaper = RGB(250, 250, 250);
constexpr COLORREF kInk = RGB(0, 0, 0);
const std::u16string kText = u"Hill 1|l";

Surface& SurfaceOf(HDC dc) {
  return *platform::gdi::FindDC(dc)->surface;
}

HFONT Font(int height) {
  return CreateFontW(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                     ANTIALIASED_QUALITY, 0, u"DejaVu Sans");
}

COLORREF At(const Surface& s, int x, int y) {
  const std::uint32_t p = s.row(y)[x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

class ScaledText : public ::testing::TestWithParam<double> {
 protected:
  void SetUp() override {
    scale_ = DeviceScale(GetParam());
    platform::gdi::SetTextScale(GetParam());
    font_ = Font(12);
  }
  void TearDown() override {
    platform::gdi::SetTextScale(1.0);
    DeleteObject(font_);
  }

  void Write(HDC dc, int x, int y) {
    HGDIOBJ old = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kInk);
    TextOutW(dc, x, y, kText.data(), static_cast<int>(kText.size()));
    SelectObject(dc, old);
  }

  // The text as a device at the scale should show it: glyphs of the scaled font, each at its
  // 96-dpi pen position scaled, on the paper.
  std::unique_ptr<Canvas> Expected(HDC program_dc, int x, int y, int width, int height) {
    std::vector<INT> after(kText.size());
    HGDIOBJ old = SelectObject(program_dc, font_);
    SIZE size{};
    GetTextExtentExPointW(program_dc, kText.data(), static_cast<int>(kText.size()), 0, nullptr,
                          after.data(), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(program_dc, &metrics);
    SelectObject(program_dc, old);
    std::vector<INT> dx(kText.size());
    int previous = scale_.ToDevice(x);
    for (size_t i = 0; i < kText.size(); ++i) {
      const int next = scale_.ToDevice(x + after[i]);
      dx[i] = next - previous;
      previous = next;
    }
    auto canvas = std::make_unique<Canvas>(scale_.ToDevice(width), scale_.ToDevice(height), kPaper);
    HFONT big = CreateFontW(-static_cast<int>(std::lround(12 * GetParam())), 0, 0, 0, FW_NORMAL, 0,
                            0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, u"DejaVu Sans");
    HGDIOBJ previous_font = SelectObject(canvas->dc(), big);
    SetBkMode(canvas->dc(), TRANSPARENT);
    SetTextColor(canvas->dc(), kInk);
    SetTextAlign(canvas->dc(), TA_BASELINE);
    ExtTextOutW(canvas->dc(), scale_.ToDevice(x), scale_.ToDevice(y + metrics.tmAscent), 0, nullptr,
                kText.data(), static_cast<UINT>(kText.size()), dx.data());
    SelectObject(canvas->dc(), previous_font);
    DeleteObject(big);
    return canvas;
  }

  const Surface& Show(ScaledPresent& present, HDC dc) {
    const Surface& surface = SurfaceOf(dc);
    PixRegion all(RECT{0, 0, surface.width(), surface.height()});
    PixRegion device_damage;
    return present.Render(surface, *all.get(), &device_damage);
  }

  // Fills the whole window with `colour`: the next presentation shows only that colour.
  void ExpectErasedTo(ScaledPresent& present, Canvas& window, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all{0, 0, window.width(), window.height()};
    FillRect(window.dc(), &all, brush);
    DeleteObject(brush);
    const Surface& shown = Show(present, window.dc());
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) ASSERT_EQ(At(shown, x, y), colour) << x << "," << y;
  }

  // Device pixels that differ from `expected` inside `area` (device coordinates).
  static int Differences(const Surface& shown, const Canvas& expected, const RECT& area) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (At(shown, x, y) != expected.At(x, y)) ++count;
    return count;
  }

  DeviceScale scale_;
  HFONT font_ = nullptr;
};

TEST_P(ScaledText, TextIsDrawnAgainFromGlyphsOfTheScaledFont) {
  Canvas window(80, 24, kPaper);
  Write(window.dc(), 4, 4);
  ScaledPresent present(scale_);
  const Surface& shown = Show(present, window.dc());
  ASSERT_EQ(shown.width(), scale_.ToDevice(80));
  ASSERT_EQ(shown.height(), scale_.ToDevice(24));
  const auto expected = Expected(window.dc(), 4, 4, 80, 24);
  EXPECT_GT(expected->CountNot(kPaper), 0);
  EXPECT_EQ(Differences(shown, *expected, RECT{0, 0, shown.width(), shown.height()}), 0);
}

// The dialog's way: text drawn in a back buffer and copied to the window.
TEST_P(ScaledText, TextCopiedByBitBltKeepsBeingDrawnAgain) {
  Canvas buffer(60, 20, kPaper);
  Write(buffer.dc(), 2, 2);
  Canvas window(80, 24, RGB(10, 20, 30));
  ASSERT_TRUE(BitBlt(window.dc(), 10, 3, 60, 20, buffer.dc(), 0, 0, SRCCOPY));
  ScaledPresent present(scale_);
  const Surface& shown = Show(present, window.dc());
  const auto expected = Expected(window.dc(), 12, 5, 80, 24);
  const RECT inside = scale_.ToDevice(RECT{11, 4, 69, 22});
  EXPECT_EQ(Differences(shown, *expected, inside), 0);
}

TEST_P(ScaledText, TextDrawnOverIsGone) {
  Canvas window(80, 24, kPaper);
  Write(window.dc(), 4, 4);
  ScaledPresent present(scale_);
  Show(present, window.dc());
  ExpectErasedTo(present, window, kPaper);
}

// A caret inverted through the text: its pixels show what the surface holds there, the rest
// of the text stays sharp.
TEST_P(ScaledText, PixelsChangedSinceTheTextShowTheSurface) {
  Canvas window(80, 24, kPaper);
  Write(window.dc(), 4, 4);
  PatBlt(window.dc(), 20, 2, 1, 20, DSTINVERT);
  ScaledPresent present(scale_);
  const Surface& shown = Show(present, window.dc());
  const auto expected = Expected(window.dc(), 4, 4, 80, 24);
  const RECT caret = scale_.ToDevice(RECT{20, 2, 21, 22});
  // Leave out the caret and the device pixels that the smooth enlargement of it touches.
  const RECT left{0, 0, caret.left - 2, shown.height()};
  const RECT right{caret.right + 2, 0, shown.width(), shown.height()};
  EXPECT_EQ(Differences(shown, *expected, left), 0);
  EXPECT_EQ(Differences(shown, *expected, right), 0);
  // The caret is there: where it inverted paper (on three rows, as the enlargement mixes
  // neighbours), the device shows it dark.
  const auto dark = [&](int y) { return window.At(20, y) == RGB(5, 5, 5); };
  for (int y = caret.top; y < caret.bottom; ++y) {
    const int program_y = scale_.ToProgram(y);
    if (!dark(program_y - 1) || !dark(program_y) || !dark(program_y + 1)) continue;
    EXPECT_LT(GetRValue(At(shown, caret.left, y)), 128) << y;
  }
}

// An edit box's selection: white asterisks on a highlight, then the box erased to white (as
// when typing replaces the selection). The presented box shows no ghost of the selected
// text, whose white ink pixels the erase left as they were.
TEST_P(ScaledText, SelectedTextErasedToItsInkColourIsGone) {
  constexpr COLORREF kWhite = RGB(255, 255, 255);
  Canvas window(80, 24, kWhite);
  HBRUSH highlight = CreateSolidBrush(RGB(51, 153, 255));
  RECT selection{4, 4, 60, 20};
  FillRect(window.dc(), &selection, highlight);
  DeleteObject(highlight);
  // The box's font is drawn without antialiasing: every ink pixel is white.
  HFONT box_font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                               NONANTIALIASED_QUALITY, 0, u"DejaVu Sans");
  HGDIOBJ old = SelectObject(window.dc(), box_font);
  SetBkMode(window.dc(), TRANSPARENT);
  SetTextColor(window.dc(), kWhite);
  TextOutW(window.dc(), 4, 4, u"********", 8);
  SelectObject(window.dc(), old);
  DeleteObject(box_font);
  ScaledPresent present(scale_);
  Show(present, window.dc());

  ExpectErasedTo(present, window, kWhite);
}

// Pictures are enlarged smoothly: an edge between two colours gets a mixed pixel, flat areas
// keep their colour.
TEST_P(ScaledText, PicturesAreEnlargedSmoothly) {
  Canvas window(8, 4, RGB(0, 0, 0));
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 8; ++x) SetPixel(window.dc(), x, y, RGB(255, 255, 255));
  ScaledPresent present(scale_);
  const Surface& shown = Show(present, window.dc());
  const int row = shown.height() / 2;
  EXPECT_EQ(At(shown, 0, row), RGB(0, 0, 0));
  EXPECT_EQ(At(shown, shown.width() - 1, row), RGB(255, 255, 255));
  bool mixed = false;
  for (int x = 0; x < shown.width(); ++x) {
    const int red = GetRValue(At(shown, x, row));
    mixed = mixed || (red > 30 && red < 225);
  }
  EXPECT_TRUE(mixed);
}

INSTANTIATE_TEST_SUITE_P(Factors, ScaledText, ::testing::Values(2.0, 1.5));

TEST(ScaledTextAtFactorOne, NothingIsRecorded) {
  platform::gdi::SetTextScale(1.0);
  Canvas window(80, 24, kPaper);
  HFONT font = Font(12);
  SelectObject(window.dc(), font);
  TextOutW(window.dc(), 4, 4, kText.data(), static_cast<int>(kText.size()));
  EXPECT_EQ(SurfaceOf(window.dc()).text_runs, nullptr);
  SelectObject(window.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

}  // namespace
