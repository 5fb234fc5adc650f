// The bytes that are hashed when the ANSI set is the double-byte GBK (code page 936).
#include <openssl/md5.h>

#include <string>

#include <gtest/gtest.h>
#include <win32/windows.h>

#include "legacy_multibyte.h"
#include "password_digest.h"

namespace {

std::u16string OracleDigestText(const std::string& bytes) {
  unsigned char digest[16];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  MD5(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
#pragma GCC diagnostic pop
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string text;
  for (unsigned char b : digest) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

class GbkDigest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's environment names the zh_CN.GBK locale.
    ASSERT_EQ(GetACP(), 936u) << "run with LC_ALL=zh_CN.GBK";
  }
};

TEST_F(GbkDigest, ChinesePasswordIsHashedOverItsTwoByteForm) {
  const std::string gbk = "\xC3\xDC\xC2\xEB";  // 密码
  EXPECT_EQ(ToLegacyMultibyte(u"密码"), gbk);
  std::u16string digest = DigestText(PasswordDigestBytes(u"密码"));
  EXPECT_EQ(digest, OracleDigestText(gbk));
  EXPECT_NE(digest, OracleDigestText("\xE5\xAF\x86\xE7\xA0\x81"));  // the UTF-8 form's
}

TEST_F(GbkDigest, CharactersOutsideTheSetBecomeTheDefaultCharacter) {
  // Hangul is not in GBK: both passwords hash as "a?b".
  EXPECT_EQ(ToLegacyMultibyte(u"a가b"), "a?b");
  EXPECT_EQ(DigestText(PasswordDigestBytes(u"a가b")), DigestText(PasswordDigestBytes(u"a나b")));
}

TEST_F(GbkDigest, TrimmingStepsOverDoubleByteCharacters) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      // The ideographic space A1A1 is part of the password.
      {"\xA1\xA1pass\xA1\xA1", "\xA1\xA1pass\xA1\xA1"},
      {"  \xA1\xA1  ", "\xA1\xA1"},
      // Trail bytes in the ASCII range (0x40-0x7E) stay with their lead byte.
      {"ab\x81\x40", "ab\x81\x40"},
      {" \x81\x40 \x81\x7E  ", "\x81\x40 \x81\x7E"},
      {"\t\xC3\xDC\xC2\xEB\r\n", "\xC3\xDC\xC2\xEB"},
      // A lead byte followed by a space byte is walked as one character.
      {"ab\x81 ", "ab\x81 "},
      // A lead byte with nothing after it is a character of its own.
      {"ab\x81", "ab\x81"},
      {" \x81", "\x81"},
      {"   ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimMultibyte(c.in), c.out) << "input \"" << c.in << "\"";
}

TEST_F(GbkDigest, IdeographicSpaceAroundAPasswordChangesItsDigest) {
  EXPECT_EQ(PasswordDigestBytes(u"\u3000pass"), "\xA1\xA1pass");
  EXPECT_NE(DigestText(PasswordDigestBytes(u"\u3000pass")),
            DigestText(PasswordDigestBytes(u"pass")));
}

TEST_F(GbkDigest, FileTextIsReadBackInTheSameSet) {
  EXPECT_EQ(FromLegacyMultibyte("\xC3\xDC\xC2\xEB"), u"密码");
  // ASCII alone, and ASCII before and after a double-byte character.
  EXPECT_EQ(FromLegacyMultibyte("1f2e3d4c-5b6a-4798"), u"1f2e3d4c-5b6a-4798");
  EXPECT_EQ(FromLegacyMultibyte("ab\xC3\xDC"
                                "cd"),
            u"ab密cd");
}

}  // namespace
