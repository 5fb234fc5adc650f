// Run with LC_ALL=zh_CN.GBK in the environment: the ANSI code page is then GBK without any
// help from the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <win32/windows.h>

#include "conversion_helpers.h"

namespace {

TEST(LocaleEnvironment, GbkLocaleMakesTheThreadAnsiCodePage936) {
  const char* lc_all = std::getenv("LC_ALL");
  ASSERT_NE(lc_all, nullptr);
  ASSERT_STREQ(lc_all, "zh_CN.GBK");
  EXPECT_EQ(GetACP(), 936u);
  EXPECT_EQ(ToNarrow(CP_THREAD_ACP, u"\u53e3\u4ee4"), "\xBF\xDA\xC1\xEE");
  EXPECT_EQ(ToWide(CP_THREAD_ACP, "\xBF\xDA\xC1\xEE"), u"\u53e3\u4ee4");
  EXPECT_TRUE(IsDBCSLeadByte(0xBF));
  EXPECT_FALSE(IsDBCSLeadByte('a'));
  // UTF-8 stays UTF-8 whatever the locale.
  EXPECT_EQ(ToNarrow(CP_UTF8, u"\u53e3"), "\xE5\x8F\xA3");
}

}  // namespace
