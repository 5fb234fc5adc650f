// Padding of range answers: exact lengths, lines that every client of the public convention
// reads, padding placed among the listed lines in suffix order, and a padded length that
// says nothing about how many digests a range holds or how large their counts are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "querylib/exchange/answer_verdict.h"
#include "store/range_padding.h"

namespace checkpass::server {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// count listed lines of suffix_digits digits, in suffix order, with counts from 1 to
// 4,294,967,295 so that their lengths vary as real counts do.
std::string ListedLines(std::size_t count, std::size_t suffix_digits, unsigned seed) {
  std::vector<std::string> lines;
  std::uint64_t state = seed * 0x9E3779B97F4A7C15u + 1;
  const auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (std::size_t i = 0; i < count; ++i) {
    std::string line;
    for (std::size_t d = 0; d < suffix_digits; ++d) line.push_back(kHex[next() % 16]);
    const unsigned digits = 1 + next() % 10;
    std::uint64_t value = next() % static_cast<std::uint64_t>(std::pow(10.0, digits));
    value = std::min<std::uint64_t>(std::max<std::uint64_t>(value, 1), 4294967295u);
    lines.push_back(line + ":" + std::to_string(value) + "\r\n");
  }
  std::sort(lines.begin(), lines.end());
  std::string body;
  for (const std::string& line : lines) body += line;
  return body;
}

std::vector<std::string> Lines(const std::string& body) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < body.size()) {
    const std::size_t end = body.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the body does not end with CR LF";
      break;
    }
    lines.push_back(body.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Every line is SUFFIX:COUNT as the public convention writes it, padding has a count of 0
// in at most 20 digits, the whole is in suffix order and holds every listed line.
void ExpectPaddedForm(const std::string& padded, const std::string& listed,
                      std::size_t suffix_digits) {
  const std::vector<std::string> lines = Lines(padded);
  for (const std::string& line : lines) {
    ASSERT_EQ(line.find_first_not_of(kHex), suffix_digits) << line;
    ASSERT_EQ(line[suffix_digits], ':') << line;
    const std::string count = line.substr(suffix_digits + 1);
    ASSERT_FALSE(count.empty()) << line;
    ASSERT_LE(count.size(), 20u) << line;
    ASSERT_EQ(count.find_first_not_of("0123456789"), std::string::npos) << line;
  }
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
  std::multiset<std::string> kept;
  for (const std::string& line : lines) {
    if (line.find_first_not_of('0', suffix_digits + 1) != std::string::npos) kept.insert(line);
  }
  const std::vector<std::string> wanted = Lines(listed);
  EXPECT_EQ(kept, std::multiset<std::string>(wanted.begin(), wanted.end()));
}

TEST(RangePadding, FillsExactlyToEveryLengthFromTheLeastPaddingOn) {
  PaddingRandom random;
  for (const std::size_t digits : {27u, 35u}) {
    SCOPED_TRACE(digits);
    for (const std::size_t listed_count : {0u, 1u, 7u}) {
      const std::string listed = ListedLines(listed_count, digits, 3);
      const std::size_t least = listed.size() + LeastPadding(digits);
      for (std::size_t length = least; length < least + 3 * ShortestPaddingLine(digits); ++length) {
        const std::string padded = PadRangeLines(listed, digits, length, random);
        ASSERT_EQ(padded.size(), length);
        ExpectPaddedForm(padded, listed, digits);
      }
      // Too little room for padding gives the lines as they are.
      EXPECT_EQ(PadRangeLines(listed, digits, listed.size(), random), listed);
      EXPECT_EQ(PadRangeLines(listed, digits, least - 1, random), listed);
    }
  }
}

// Listed lines sit among the padding where their suffixes put them, not in a block: over
// many answers, the first listed line of a one-line range is found at every depth.
TEST(RangePadding, ListedLinesAreInterleavedInSuffixOrder) {
  PaddingRandom random;
  const std::string listed = "7" + std::string(26, 'A') + ":3\r\n";
  std::set<std::size_t> positions;
  for (int i = 0; i < 50; ++i) {
    const std::string padded = PadRangeAnswer(listed, 27, random);
    ExpectPaddedForm(padded, listed, 27);
    positions.insert(padded.find(listed) / 1000);
  }
  EXPECT_GT(positions.size(), 1u);
  const std::string padded = PadRangeAnswer(listed, 27, random);
  const std::size_t at = padded.find(listed);
  EXPECT_GT(at, padded.size() / 4) << "a suffix starting with 7 lies near the middle";
  EXPECT_LT(at, padded.size() * 3 / 4);
  EXPECT_EQ(querylib::RangeAnswerVerdict(padded, std::string(listed.substr(0, 27))), 1);
  EXPECT_EQ(querylib::RangeAnswerVerdict(padded, std::string(27, 'B')), 0);
}

// The fault this guards against: a padded length that keeps the listed lines' own length
// mod 31, or grows with the range, placed an encrypted answer among a few ranges. Over many
// answers of ranges of 0, 1, 100 and 1,000 listed digests with counts of every length, the
// lengths spread the same way over the same span.
TEST(RangePadding, PaddedLengthSaysNothingOfTheRange) {
  PaddingRandom random;
  for (const std::size_t digits : {27u, 35u}) {
    SCOPED_TRACE(digits);
    const PaddedLengths span = PaddedLengthSpan(digits);
    const std::size_t shortest = ShortestPaddingLine(digits);
    const std::size_t width = span.most - span.least;
    constexpr int kAnswers = 600;
    std::map<std::size_t, std::vector<std::size_t>> lengths;
    for (const std::size_t listed_count : {0u, 1u, 100u, 1000u}) {
      const std::string listed = ListedLines(listed_count, digits, 11);
      ASSERT_LE(listed.size(), MaxHiddenLength(digits)) << listed_count;
      for (int i = 0; i < kAnswers; ++i) {
        const std::string padded = PadRangeAnswer(listed, digits, random);
        if (i < 3) ExpectPaddedForm(padded, listed, digits);
        ASSERT_GE(padded.size(), span.least);
        ASSERT_LE(padded.size(), span.most);
        lengths[listed_count].push_back(padded.size());
      }
    }
    for (const auto& [listed_count, of_range] : lengths) {
      SCOPED_TRACE(listed_count);
      // Every remainder mod the shortest line, as a uniform length gives.
      std::set<std::size_t> remainders;
      double sum = 0;
      for (const std::size_t length : of_range) {
        remainders.insert(length % shortest);
        sum += static_cast<double>(length - span.least);
      }
      EXPECT_EQ(remainders.size(), shortest);
      // The mean lies at the middle of the span (the standard error of 600 uniform draws is
      // 1.2 % of the width; 8 % is far outside chance).
      EXPECT_NEAR(sum / kAnswers, width / 2.0, width * 0.08);
      // And the spread is the same as for the empty range: the largest gap between the two
      // distribution functions stays within what two samples of 600 give by chance.
      std::vector<std::size_t> mine = of_range, empty = lengths.at(0);
      std::sort(mine.begin(), mine.end());
      std::sort(empty.begin(), empty.end());
      double largest_gap = 0;
      for (std::size_t probe = span.least; probe <= span.most; probe += width / 50) {
        const auto below = [&](const std::vector<std::size_t>& sample) {
          return static_cast<double>(std::upper_bound(sample.begin(), sample.end(), probe) -
                                     sample.begin()) /
                 static_cast<double>(sample.size());
        };
        largest_gap = std::max(largest_gap, std::abs(below(mine) - below(empty)));
      }
      EXPECT_LT(largest_gap, 0.12);
    }
  }
}

// Two generators, or one generator over time, never hand out the same bytes.
TEST(RangePadding, RandomBytesDoNotRepeat) {
  PaddingRandom first, second;
  std::set<std::uint64_t> seen;
  for (int i = 0; i < 2000; ++i) {
    seen.insert(first.Next());
    seen.insert(second.Next());
  }
  EXPECT_EQ(seen.size(), 4000u);
}

}  // namespace
}  // namespace checkpass::server
