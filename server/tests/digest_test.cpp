/*
 * Checks the conversion between hexadecimal text and 16-byte digests in both directions, and MD5
 * hashing against known digests. Parsing returns an optional that is empty for refused text, so it
 * has to be tested before the bytes are read.
 */
#include <gtest/gtest.h>

#include "store/digest.h"
#include "store/md5_hasher.h"

namespace checkpass::server {
namespace {

TEST(ParseHexDigest, AcceptsExactlyThirtyTwoHexDigitsOfEitherCase) {
  struct Case {
    std::string_view text;
    bool valid;
  };
  const Case cases[] = {
      {"5f933566e6a228758725650790720349", true},
      {"5F4DCC3B5AA765D61D8327DEB882CF99", true},
      {"5f4DCC3b5aa765d61d8327deb882CF99", true},
      {"5f4dcc3b5aa765d61d8327deb882cf9", false},    // 31 digits
      {"5f933566e6a2287587256507907203490", false},  // 33 digits
      {"5f4dcc3b5aa765d61d8327deb882cf9g", false},
      {"5f4dcc3b5aa765d61d8327deb882cf9 ", false},
      {" 5f4dcc3b5aa765d61d8327deb882cf9", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseHexDigest(c.text).has_value(), c.valid) << c.text;
  }
}

TEST(ParseHexDigest, BothCasesGiveTheSameBytes) {
  const auto lower = ParseHexDigest(std::string_view("00ff10ab0123456789abcdefabcdef01"));
  // This text is UTF-16 and the other is narrow, so the comparison covers both character types as
  // well as both cases; DigestToHex then writes lower case although the input was upper.
  const auto upper = ParseHexDigest(std::u16string_view(u"00FF10AB0123456789ABCDEFABCDEF01"));
  ASSERT_TRUE(lower && upper);
  EXPECT_EQ(*lower, *upper);
  EXPECT_EQ((*lower)[0], 0x00);
  EXPECT_EQ((*lower)[1], 0xff);
  EXPECT_EQ((*lower)[15], 0x01);
  EXPECT_EQ(DigestToHex(*upper), "00ff10ab0123456789abcdefabcdef01");
}

TEST(Md5Hasher, MatchesKnownDigestsAndIsReusable) {
  // One hasher takes all five texts, and "a" comes again after longer ones: anything left over
  // from an earlier text would change its digest.
  Md5Hasher hasher;
  const std::pair<std::string_view, std::string_view> known[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"password", "5f933566e6a228758725650790720349"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
  };
  for (const auto& [text, hex] : known) EXPECT_EQ(DigestToHex(hasher.Hash(text)), hex) << text;
}

}  // namespace
}  // namespace checkpass::server
