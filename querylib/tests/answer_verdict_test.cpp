// The verdict of an answer body, apart from any transfer, for both exchanges.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "querylib/exchange/answer_verdict.h"
#include "querylib/tests/exchange_fixture.h"

namespace querylib {
namespace {

using querylib_test::AnswerWithTrust;

// Of these bodies only the string "yes" gives 0. The other bodies that are not empty fold to 1,
// even a valid answer behind a single NUL byte, and the empty one gives 2. RunDigestQuery relies
// on that last row when it clears the body of an answer whose status is not 200.
TEST(DigestAnswerVerdict, ReadsTrustAndFoldsUnusableBodies) {
  const std::pair<std::string, std::int32_t> cases[] = {
      {AnswerWithTrust("\"yes\""), 0},
      {AnswerWithTrust("\"no\""), 1},
      {AnswerWithTrust("1"), 1},
      {R"({"data":{"info":[]}})", 1},
      {"not json", 1},
      {std::string(1, '\0') + AnswerWithTrust("\"yes\""), 1},
      {"", 2},
  };
  for (const auto& [body, verdict] : cases) EXPECT_EQ(DigestAnswerVerdict(body), verdict) << body;
}

// 27 digits, what is left of a 32-digit hash once the five-digit prefix is taken off. kOther has
// the same length, so its lines are well formed and simply do not match.
constexpr std::string_view kSuffix = "0123456789ABCDEF0123456789A";
constexpr std::string_view kOther = "FEDCBA9876543210FEDCBA98765";

// The default end is CR LF; rows pass "\n" for a bare LF, or "" for a last line that is cut off
// before its end.
std::string Line(std::string_view suffix, std::string_view count, std::string_view end = "\r\n") {
  return std::string(suffix) + ":" + std::string(count) + std::string(end);
}

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Each row expects 0 (not listed), 1 (listed) or 2 (no answer). One malformed line makes the whole
// body 2, even when it follows a match, so the parser may not stop at the first hit. A count of
// zero in any spelling is padding and does not count as listed.
TEST(RangeAnswerVerdict, MatchesTheSuffixLocallyAndRefusesMalformedRanges) {
  std::string padded;
  // Each padding line is 31 bytes (27 digits, a colon, a zero and CR LF), so this body is 31000
  // bytes long.
  for (int i = 0; i < 1000; ++i) padded += Line(kOther, "0");
  struct Case {
    const char* name;
    std::string body;
    std::int32_t verdict;
  };
  // The two long counts mark the limit on digits: 20 digits are accepted, 21 are refused as
  // malformed. A last line may lack its line end, but an empty line is malformed wherever it
  // stands.
  const Case cases[] = {
      {"empty range", "", 0},
      {"listed", Line(kSuffix, "5"), 1},
      {"listed among others", Line(kOther, "3") + Line(kSuffix, "1") + Line(kOther, "9"), 1},
      {"not listed", Line(kOther, "3"), 0},
      {"listed in lower case", Line(Lower(kSuffix), "2"), 1},
      {"count 0 is padding", Line(kSuffix, "0"), 0},
      {"count 0000 is padding", Line(kSuffix, "0000"), 0},
      {"leading zeros", Line(kSuffix, "007"), 1},
      {"padding and the real line", Line(kSuffix, "0") + Line(kSuffix, "4"), 1},
      {"LF line ends", Line(kOther, "1", "\n") + Line(kSuffix, "1", "\n"), 1},
      {"last line without its end", Line(kOther, "1") + Line(kSuffix, "12", ""), 1},
      {"a thousand padding lines", padded + Line(kSuffix, "1"), 1},
      {"only padding", padded, 0},
      {"20-digit count", Line(kSuffix, "18446744073709551615"), 1},
      {"21-digit count", Line(kSuffix, "184467440737095516150"), 2},
      {"empty line at the end", Line(kSuffix, "1") + "\r\n", 2},
      {"a lone line end", "\n", 2},
      {"empty line between", Line(kOther, "1") + "\n" + Line(kSuffix, "1"), 2},
      {"malformed line after the match", Line(kSuffix, "1") + "garbage\n", 2},
      {"malformed line before a miss", "garbage\n" + Line(kOther, "1"), 2},
      {"negative count", Line(kSuffix, "-1"), 2},
      {"plus sign", Line(kSuffix, "+1"), 2},
      {"blank before the count", Line(kSuffix, " 1"), 2},
      {"blank after the count", Line(kSuffix, "1 "), 2},
      {"no count", Line(kSuffix, ""), 2},
      {"no colon", std::string(kSuffix) + "\r\n", 2},
      {"suffix a digit short", Line(kSuffix.substr(1), "1"), 2},
      {"suffix a digit long", Line(std::string(kSuffix) + "0", "1"), 2},
      {"whole digest", Line("01234" + std::string(kSuffix), "1"), 2},
      {"not hexadecimal", Line("G" + std::string(kSuffix.substr(1)), "1"), 2},
      {"lone CR at the end", Line(kSuffix, "1", "\r"), 2},
      {"CR CR LF", Line(kSuffix, "1", "\r\r\n"), 2},
      {"NUL byte", Line(kSuffix, "1") + std::string(1, '\0'), 2},
      {"byte-order mark", "\xEF\xBB\xBF" + Line(kSuffix, "1"), 2},
      {"a JSON answer", AnswerWithTrust("\"yes\""), 2},
      {"an HTML page", "<html><body>not found</body></html>\n", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RangeAnswerVerdict(c.body, kSuffix), c.verdict) << c.name;
  }
}

// The suffix asked for is checked as well as the body. 27 and 35 hex digits in either case are
// accepted; 26, 28, 34 or none give 2.
TEST(RangeAnswerVerdict, TheAskedSuffixMustBeOfAKindsLength) {
  const std::string body = Line(kSuffix, "1");
  EXPECT_EQ(RangeAnswerVerdict(body, Lower(kSuffix)), 1);
  EXPECT_EQ(RangeAnswerVerdict(body, kSuffix.substr(1)), 2);
  EXPECT_EQ(RangeAnswerVerdict(body, std::string(kSuffix) + "0"), 2);
  EXPECT_EQ(RangeAnswerVerdict(body, "Z" + std::string(kSuffix.substr(1))), 2);
  EXPECT_EQ(RangeAnswerVerdict("", ""), 2);
  // These two bodies are both empty, so the suffix length alone decides: 34 digits fit no kind,
  // while 35 fit SHA-1 and an empty range is then a plain miss.
  EXPECT_EQ(RangeAnswerVerdict("", std::string(34, 'A')), 2);
  EXPECT_EQ(RangeAnswerVerdict("", std::string(35, 'A')), 0);
}

// SHA-1 ranges have 35-digit suffixes; a range of the other length is another kind's and
// never an answer. The count of a listed suffix comes back, 0 otherwise.
TEST(RangeAnswerVerdict, GivesTheCountOfTheKindsSuffix) {
  // The last 35 of the hash's 40 digits; the first five, 5BAA6, are the part a range request would
  // carry.
  constexpr std::string_view kSha1 = "1EC41E8670B0E3FBB137F773CF1EC821A1D";  // of "password"
  constexpr std::string_view kSha1Other = "0000000000000000000000000000000000A";
  struct Case {
    const char* name;
    std::string body;
    std::string_view suffix;
    std::int32_t verdict;
    std::uint64_t count;
  };
  // Lines that repeat the suffix are summed, so 2, 0 and 5 give 7. A 20-digit number above
  // UINT64_MAX, or a sum that passes it, stays at UINT64_MAX instead of wrapping to a small count.
  // In the last row the 5 already read must not come back, because the malformed line after it
  // voids the answer.
  const Case cases[] = {
      {"SHA-1 listed", Line(kSha1Other, "3") + Line(kSha1, "10434004", ""), kSha1, 1, 10434004},
      {"SHA-1 not listed", Line(kSha1Other, "3"), kSha1, 0, 0},
      {"SHA-1 padding", Line(kSha1, "0") + Line(kSha1Other, "0"), kSha1, 0, 0},
      {"SHA-1 lower case", Line(Lower(kSha1), "7", "\n"), kSha1, 1, 7},
      {"MD5 lines for a SHA-1 suffix", Line(kOther, "3"), kSha1, 2, 0},
      {"SHA-1 lines for a 27-digit suffix", Line(kSha1Other, "3"), kSuffix, 2, 0},
      {"27-digit listed", Line(kSuffix, "37359"), kSuffix, 1, 37359},
      {"leading zeros", Line(kSuffix, "00042"), kSuffix, 1, 42},
      {"repeated lines add up", Line(kSuffix, "2") + Line(kSuffix, "0") + Line(kSuffix, "5"),
       kSuffix, 1, 7},
      {"largest count", Line(kSuffix, "18446744073709551615"), kSuffix, 1, UINT64_MAX},
      {"count past the largest saturates", Line(kSuffix, "99999999999999999999"), kSuffix, 1,
       UINT64_MAX},
      {"sum past the largest saturates", Line(kSuffix, "18446744073709551615") + Line(kSuffix, "1"),
       kSuffix, 1, UINT64_MAX},
      {"malformed after the match", Line(kSuffix, "5") + "x\n", kSuffix, 2, 0},
  };
  for (const Case& c : cases) {
    // No row expects 99, so a call that leaves count unwritten fails the check, also where the
    // expected count is 0.
    std::uint64_t count = 99;
    EXPECT_EQ(RangeAnswerVerdict(c.body, c.suffix, count), c.verdict) << c.name;
    EXPECT_EQ(count, c.count) << c.name;
  }
}

}  // namespace
}  // namespace querylib
