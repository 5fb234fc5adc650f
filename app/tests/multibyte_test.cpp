// The bytes that are hashed, in a UTF-8 locale: conversion, trimming, and the digest of the
// trimmed bytes.
#include <string>

#include <gtest/gtest.h>
#include <win32/windows.h>

#include "legacy_multibyte.h"
#include "password_digest.h"

namespace {

TEST(LegacyMultibyte, TheAnsiSetOfThisTestIsUtf8) {
  // The test's environment names a UTF-8 locale; every case below relies on it.
  ASSERT_EQ(GetACP(), 65001u);
}

TEST(LegacyMultibyte, ConvertsUpToTheFirstZero) {
  struct Case {
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {u"", ""},
      {u"password", "password"},
      {u"密码", "\xE5\xAF\x86\xE7\xA0\x81"},
      {std::u16string(u"ab\0cd", 5), "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToLegacyMultibyte(c.text), c.bytes);
}

TEST(LegacyMultibyte, ReadsBackUpToTheFirstZeroByte) {
  EXPECT_EQ(FromLegacyMultibyte(std::string("abc\0def", 7)), u"abc");
  EXPECT_EQ(FromLegacyMultibyte("\xE5\xAF\x86"), u"密");
  EXPECT_EQ(FromLegacyMultibyte(""), u"");
}

TEST(TrimMultibyte, RemovesOnlyCLocaleWhiteSpaceAroundTheText) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {" ", ""},
      {" \t\n\v\f\r", ""},
      {"password", "password"},
      {"  password  ", "password"},
      {"\tpass\r\n", "pass"},
      {"pass word", "pass word"},
      {" a b ", "a b"},
      {"x", "x"},
      // No byte of 0x80 and above is white space: no-break space and NEL stay.
      {"\xC2\xA0pass\xC2\xA0", "\xC2\xA0pass\xC2\xA0"},
      {"\x85pass\xA0", "\x85pass\xA0"},
      {"\xE3\x80\x80pass", "\xE3\x80\x80pass"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimMultibyte(c.in), c.out) << "input \"" << c.in << "\"";
}

TEST(PasswordDigestBytes, SurroundingSpacesDoNotChangeTheDigestButInnerOnesDo) {
  const std::u16string plain = DigestText(PasswordDigestBytes(u"secret"));
  EXPECT_EQ(plain, u"5EBE2294ECD0E0F08EAB7690D2A6EE69");
  EXPECT_EQ(DigestText(PasswordDigestBytes(u"  secret\t")), plain);
  EXPECT_EQ(DigestText(PasswordDigestBytes(u"\r\nsecret ")), plain);
  EXPECT_NE(DigestText(PasswordDigestBytes(u"sec ret")), plain);
}

TEST(PasswordDigestBytes, WhiteSpaceOnlyPasswordsLeaveNothingToHash) {
  for (const char16_t* password : {u"", u" ", u"   ", u"\t", u"\r\n", u" \t \n "})
    EXPECT_TRUE(PasswordDigestBytes(password).empty());
}

TEST(PasswordDigestBytes, NonAsciiPasswordsAreHashedOverTheirUtf8Form) {
  EXPECT_EQ(PasswordDigestBytes(u"密码"), "\xE5\xAF\x86\xE7\xA0\x81");
}

}  // namespace
