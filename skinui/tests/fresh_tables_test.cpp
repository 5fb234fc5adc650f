// Tables of a program that has not touched them before.
#include <gtest/gtest.h>

#include <string>

#include <skinui/bk_font_pool.h>

namespace {

// Reads real GDI font handles back with GetObjectW, so the checks cover what the pool created, not
// only what it was asked for.
TEST(FreshTables, TheBaseFontStartsAsTahomaAtHeightMinusEleven) {
  LOGFONTW stock{};
  ASSERT_NE(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock), 0);
  LOGFONTW base{};
  ASSERT_NE(GetObjectW(BkFontPool::GetFont(0), sizeof(base), &base), 0);
  EXPECT_EQ(std::u16string(base.lfFaceName), u"Tahoma");
  EXPECT_EQ(base.lfHeight, -11);
  EXPECT_EQ(base.lfQuality, ANTIALIASED_QUALITY);
  // Weight and character set are compared with the stock GUI font because they follow the system.
  EXPECT_EQ(base.lfWeight, stock.lfWeight);
  EXPECT_EQ(base.lfCharSet, stock.lfCharSet);
  LOGFONTW taller{};
  ASSERT_NE(GetObjectW(BkFontPool::GetFont(0x0200), sizeof(taller), &taller), 0);
  // The key's second byte is 2, which takes the height from -11 to -11 - 2 = -13.
  EXPECT_EQ(taller.lfHeight, -13);
  EXPECT_EQ(std::u16string(taller.lfFaceName), u"Tahoma");
}

}  // namespace
