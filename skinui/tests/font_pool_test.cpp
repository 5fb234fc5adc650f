// Fonts by key: weight, underline, italic and size derived from the base font.
#include <gtest/gtest.h>

#include <skinui/bk_font_pool.h>

namespace {

LOGFONTW FontOf(HFONT font) {
  // Zeroed first, so that a failed GetObjectW is reported by the check and the caller still gets
  // defined values.
  LOGFONTW logfont{};
  EXPECT_NE(GetObjectW(font, sizeof(logfont), &logfont), 0);
  return logfont;
}

std::u16string FaceOf(HFONT font) {
  return FontOf(font).lfFaceName;
}

TEST(BkFontPool, KeyBitsSelectStyleAndSize) {
  // The low byte holds style bits: 4 is bold, and 3 sets italic and underline together. The high
  // byte is a signed size change in pixels. A negative lfHeight gives the character height, so
  // taller means a lower number: 0x01 subtracts 1 and 0xFF, which is -1, adds 1.
  const LOGFONTW base = FontOf(BkFontPool::GetFont(0));
  const LOGFONTW bold = FontOf(BkFontPool::GetFont(0x0004));
  EXPECT_EQ(bold.lfWeight, FW_BOLD);
  EXPECT_EQ(bold.lfHeight, base.lfHeight);
  const LOGFONTW taller = FontOf(BkFontPool::GetFont(0x0104));
  EXPECT_EQ(taller.lfWeight, FW_BOLD);
  EXPECT_EQ(taller.lfHeight, base.lfHeight - 1);
  const LOGFONTW smaller = FontOf(BkFontPool::GetFont(0xFF00));
  EXPECT_EQ(smaller.lfHeight, base.lfHeight + 1);
  EXPECT_EQ(smaller.lfWeight, FW_NORMAL);
  const LOGFONTW styled = FontOf(BkFontPool::GetFont(0x0003));
  EXPECT_EQ(styled.lfItalic, 1);
  EXPECT_EQ(styled.lfUnderline, 1);
  EXPECT_EQ(styled.lfQuality, ANTIALIASED_QUALITY);
}

TEST(BkFontPool, KeysAreCachedSeparatelyEvenWithoutMeaningfulBits) {
  EXPECT_EQ(BkFontPool::GetFont(4), BkFontPool::GetFont(4));
  // Bit 8 changes nothing in the font, yet the whole key is the cache key, so it gets a handle of
  // its own.
  EXPECT_NE(BkFontPool::GetFont(8), BkFontPool::GetFont(0));
  EXPECT_EQ(FontOf(BkFontPool::GetFont(8)).lfHeight, FontOf(BkFontPool::GetFont(0)).lfHeight);
}

TEST(BkFontPool, TallerKeysMeasureTaller) {
  HDC dc = CreateCompatibleDC(nullptr);
  auto height_of = [dc](HFONT font) {
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, u"Hg", 2, &size);
    SelectObject(dc, old);
    return size.cy;
  };
  EXPECT_GT(height_of(BkFontPool::GetFont(0x0800)), height_of(BkFontPool::GetFont(0)));
  DeleteDC(dc);
}

TEST(BkFontPool, ResetChangesOnlyTheKeyZeroFont) {
  // Fetched before the reset, so that it is already cached with the old base font.
  HFONT earlier = BkFontPool::GetFont(0x0010);
  const std::u16string earlier_face = FaceOf(earlier);
  BkFontPool::ResetDefaultFont();
  const LOGFONTW base = FontOf(BkFontPool::GetFont(0));
  EXPECT_EQ(std::u16string(base.lfFaceName), u"宋体");
  EXPECT_EQ(base.lfHeight, -12);
  EXPECT_EQ(BkFontPool::GetFont(0x0010), earlier);
  EXPECT_EQ(FaceOf(earlier), earlier_face);
  // No test in this file asks for this key earlier, so the font is created now, from the new base.
  // A key cached before the reset could still have the old height.
  EXPECT_EQ(FontOf(BkFontPool::GetFont(0x0020)).lfHeight, -12);
}

}  // namespace
