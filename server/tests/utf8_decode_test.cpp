#include <gtest/gtest.h>

#include "utf8_decode.h"

namespace checkpass::server {
namespace {

TEST(DecodeUtf8, DecodesWellFormedText) {
  const std::pair<std::string_view, std::u16string> cases[] = {
      {"", u""},
      {R"({"md5":"ab"})", u"{\"md5\":\"ab\"}"},
      {"\xc3\xa9", u"\u00e9"},
      {"\xe5\xaf\x86\xe7\xa0\x81", u"\u5bc6\u7801"},
      {"\xf0\x9f\x98\x80", u"\U0001F600"},  // a surrogate pair
      {"\xef\xbb\xbf{", u"\ufeff{"},        // a byte-order mark is a character
      {std::string_view("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& [bytes, text] : cases) {
    const auto decoded = DecodeUtf8(bytes);
    ASSERT_TRUE(decoded.has_value()) << bytes;
    EXPECT_EQ(*decoded, text) << bytes;
  }
}

TEST(DecodeUtf8, RefusesIllFormedSequences) {
  const std::string_view cases[] = {
      "\x80",              // stray continuation byte
      "\xc3",              // cut short
      "a\xe5\xaf",         // cut short after text
      "\xc3\x28",          // lead byte without its continuation
      "\xc0\xaf",          // overlong slash
      "\xe0\x80\xaf",      // overlong slash, three bytes
      "\xed\xa0\x80",      // a surrogate code point
      "\xf4\x90\x80\x80",  // past U+10FFFF
      "\xf8\x88\x80\x80\x80",
      "\xff",
  };
  for (std::string_view bytes : cases) EXPECT_FALSE(DecodeUtf8(bytes).has_value());
}

}  // namespace
}  // namespace checkpass::server
