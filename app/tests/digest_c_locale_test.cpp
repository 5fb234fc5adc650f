// The bytes that are hashed when the environment names the "C" locale (or none at all): an
// ASCII locale counts as UTF-8, so a Chinese password is hashed over its UTF-8 form, not as
// a row of '?'.
#include <gtest/gtest.h>
#include <win32/windows.h>

#include "password_digest.h"

namespace {

TEST(CLocaleDigest, NonAsciiPasswordIsHashedOverItsUtf8Form) {
  ASSERT_EQ(GetACP(), 65001u) << "run with LC_ALL=C";
  EXPECT_EQ(PasswordDigestBytes(u" 口令 "), "\xE5\x8F\xA3\xE4\xBB\xA4");
  // md5("口令") over UTF-8, and md5("??") for what an ASCII conversion would hash.
  EXPECT_EQ(DigestText(PasswordDigestBytes(u"口令")), u"604E28ADB9EE6C5C805A156CA4603152");
  EXPECT_NE(DigestText(PasswordDigestBytes(u"口令")), DigestText("??"));
}

}  // namespace
