// The pieces of range answers: prefixes, lines and tags.
#include <gtest/gtest.h>

#include <set>

#include "store/digest.h"
#include "store/range_answer.h"

namespace checkpass::server {
namespace {

TEST(RangeAnswer, PrefixesAreFiveHexadecimalDigitsOfEitherCase) {
  // Signs, blanks and 0x are refused although common number parsers accept them. Length counts
  // too: four or six digits are no prefix.
  const std::pair<std::string_view, std::optional<std::uint32_t>> cases[] = {
      {"00000", 0x00000},      {"FFFFF", 0xFFFFF},       {"fffff", 0xFFFFF},
      {"aBc12", 0xABC12},      {"5F4DC", 0x5F4DC},       {"", std::nullopt},
      {"5F4D", std::nullopt},  {"5F4DCC", std::nullopt}, {"5F4DG", std::nullopt},
      {" 5F4D", std::nullopt}, {"5F4D ", std::nullopt},  {"+5F4D", std::nullopt},
      {"0x5F4", std::nullopt},
  };
  for (const auto& [text, prefix] : cases) EXPECT_EQ(ParseRangePrefix(text), prefix) << text;
  // Writing a prefix and parsing it again must give the same number, which for 0x0000A works only
  // if the leading zeros are written.
  for (const std::uint32_t prefix : {0x00000u, 0x0000Au, 0x5F4DCu, 0xFFFFFu}) {
    EXPECT_EQ(ParseRangePrefix(RangePrefixText(prefix)), prefix);
  }
  EXPECT_EQ(RangePrefixText(0xabcde), "ABCDE");
  EXPECT_EQ(RangePrefixText(0x0000a), "0000A");
}

TEST(RangeAnswer, LinesAreTheLastTwentySevenDigitsInUpperCaseWithTheCount) {
  // The result is dereferenced unchecked, so hex must be a valid digest of 32 digits.
  const auto digest = [](std::string_view hex) { return WidenDigest(*ParseHexDigest(hex)); };
  // All three share the prefix 5F4DC, which the lines leave out: 32 digits less 5 gives 27. The
  // middle count is the largest that 32 bits hold and would print as -1 if it were treated as
  // signed.
  const RangeEntry entries[] = {
      {digest("5f4dc00000000000000000000000000a"), 1},
      {digest("5f4dcc3b5aa765d61d8327deb882cf99"), 4294967295u},
      {digest("5F4DCFFFFFFFFFFFFFFFFFFFFFFFFFFF"), 10},
  };
  // Starts with text in it, to show that lines are appended and nothing is overwritten.
  std::string body = "kept:";
  AppendRangeLines(DigestKind::kMd5, entries, body);
  EXPECT_EQ(body,
            "kept:00000000000000000000000000A:1\r\n"
            "C3B5AA765D61D8327DEB882CF99:4294967295\r\n"
            "FFFFFFFFFFFFFFFFFFFFFFFFFFF:10\r\n");
  std::string empty;
  AppendRangeLines(DigestKind::kMd5, {}, empty);
  EXPECT_EQ(empty, "");
}

TEST(RangeAnswer, TagsAreQuotedAndFollowTheEntries) {
  const AnyDigest a =
      WidenDigest(*ParseHexDigest(std::string_view("abcde0123456789abcdef0123456789a")));
  const AnyDigest b =
      WidenDigest(*ParseHexDigest(std::string_view("abcdeffffffffffffffffffffffffff0")));
  const std::vector<RangeEntry> both{{a, 1}, {b, 2}};
  const std::string tag = RangeEntityTag(DigestKind::kMd5, 0xABCDE, both);
  // Sixteen hexadecimal digits and two quotes.
  EXPECT_EQ(tag.size(), 18u);
  EXPECT_EQ(tag.front(), '"');
  EXPECT_EQ(tag.back(), '"');
  EXPECT_EQ(tag.substr(1, 16).find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(RangeEntityTag(DigestKind::kMd5, 0xABCDE, both), tag);
  const std::vector<RangeEntry> recounted{{a, 1}, {b, 3}};
  const std::vector<RangeEntry> fewer{{a, 1}};
  // A set drops duplicates, so five members mean five different tags. A changed count or a missing
  // entry changes the tag, and so does the prefix alone, as the last two have no entries.
  const std::set<std::string> tags{tag, RangeEntityTag(DigestKind::kMd5, 0xABCDE, recounted),
                                   RangeEntityTag(DigestKind::kMd5, 0xABCDE, fewer),
                                   RangeEntityTag(DigestKind::kMd5, 0xABCDE, {}),
                                   RangeEntityTag(DigestKind::kMd5, 0xABCDF, {})};
  EXPECT_EQ(tags.size(), 5u);
}

}  // namespace
}  // namespace checkpass::server
