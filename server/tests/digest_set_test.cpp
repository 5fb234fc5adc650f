/*
 * Checks a set of MD5 digests for membership, order, memory use, prefix ranges and counts, then
 * the merging of two such sets into one range. The digests come from seeded generators, so every
 * run sees the same ones, or are built by hand to lie at the ends of the range or right beside a
 * member. Results are compared with std::set, with a tally per prefix or with values worked out
 * beforehand.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "store/digest_set.h"
#include "store/leak_set.h"

namespace checkpass::server {
namespace {

// Takes one draw of the generator for each byte and keeps its low eight bits. Two calls with the
// same seed give the same sequence, the shorter list being the start of the longer.
std::vector<Md5Digest> RandomDigests(std::size_t count, std::uint32_t seed) {
  std::mt19937_64 random(seed);
  std::vector<Md5Digest> digests(count);
  for (Md5Digest& digest : digests) {
    for (std::uint8_t& byte : digest) byte = static_cast<std::uint8_t>(random());
  }
  return digests;
}

// The fourteen bytes between are zero, so two digests with the same first byte agree in all but
// the last one, and a search has to compare to the very end to tell them apart.
Md5Digest DigestWithFirstByte(std::uint8_t first, std::uint8_t last) {
  Md5Digest digest{};
  digest[0] = first;
  digest[15] = last;
  return digest;
}

// Every member is found and every non-member is not, from empty to tens of thousands.
TEST(DigestSet, FindsExactlyItsMembers) {
  // The size check needs the random digests to be distinct, as a repeated one would be stored
  // once; with 128 random bits each, a clash is practically impossible.
  for (const std::size_t count : {0u, 1u, 2u, 16u, 17u, 33u, 1000u, 50000u}) {
    const std::vector<Md5Digest> members = RandomDigests(count, 7);
    const std::vector<Md5Digest> others = RandomDigests(2000, 99);
    const DigestSet set = DigestSet::FromDigests(members);
    EXPECT_EQ(set.size(), count);
    for (const Md5Digest& digest : members) ASSERT_TRUE(set.Contains(digest)) << count;
    // The expected answer for the other digests is looked up rather than taken to be false, so a
    // chance match between the two seeds would not fail the test.
    const std::set<Md5Digest> oracle(members.begin(), members.end());
    for (const Md5Digest& digest : others) {
      ASSERT_EQ(set.Contains(digest), oracle.count(digest) == 1) << count;
    }
  }
}

// Five entries with c and a repeated must come out as three. The first bytes 0x00, 0x7f and 0xff
// lie on both sides of 0x80, so comparing bytes as signed numbers would put 0xff first and fail
// here.
TEST(DigestSet, KeepsOneOfEachDigestInByteOrder) {
  const Md5Digest a = DigestWithFirstByte(0x00, 1);
  const Md5Digest b = DigestWithFirstByte(0x7f, 2);
  const Md5Digest c = DigestWithFirstByte(0xff, 3);
  const DigestSet set = DigestSet::FromDigests({c, a, b, c, a});
  ASSERT_EQ(set.size(), 3u);
  EXPECT_EQ(set.digests()[0], a);
  EXPECT_EQ(set.digests()[1], b);
  EXPECT_EQ(set.digests()[2], c);
}

// Digests at both ends of the range, and near neighbours that differ only at the end.
TEST(DigestSet, RangeEdgesAndNearNeighbours) {
  std::vector<Md5Digest> members = RandomDigests(4096, 3);
  members.push_back(DigestWithFirstByte(0x00, 0x00));
  members.push_back(DigestWithFirstByte(0xff, 0xff));
  const DigestSet set = DigestSet::FromDigests(members);
  EXPECT_TRUE(set.Contains(DigestWithFirstByte(0x00, 0x00)));
  EXPECT_TRUE(set.Contains(DigestWithFirstByte(0xff, 0xff)));
  // Each of these two keys is one step from a member in the last byte: 0x01 is just above the
  // member ending in 0x00, 0xfe just below the one ending in 0xff.
  EXPECT_FALSE(set.Contains(DigestWithFirstByte(0x00, 0x01)));
  EXPECT_FALSE(set.Contains(DigestWithFirstByte(0xff, 0xfe)));
  Md5Digest all_ones;
  all_ones.fill(0xff);
  // The largest digest there can be sorts after the members, so the search ends at the end of the
  // list, where there is no digest to compare with.
  EXPECT_FALSE(set.Contains(all_ones));
  Md5Digest neighbour = members[10];
  // Flipping the lowest bit gives the digest directly above or directly below members[10],
  // depending on what that bit was.
  neighbour[15] ^= 1;
  EXPECT_FALSE(set.Contains(neighbour));
}

// One digest: found, and missed on either side of it.
TEST(DigestSet, SingleDigest) {
  const Md5Digest only = DigestWithFirstByte(0x80, 0x10);
  const DigestSet set = DigestSet::FromDigests({only});
  EXPECT_TRUE(set.Contains(only));
  EXPECT_FALSE(set.Contains(DigestWithFirstByte(0x80, 0x0f)));
  EXPECT_FALSE(set.Contains(DigestWithFirstByte(0x80, 0x11)));
  // This key parts from the member in its first byte, while the two misses above part from it only
  // in the last.
  EXPECT_FALSE(set.Contains(Md5Digest{}));
  EXPECT_EQ(set.MemoryBytes(), 16u);
}

// Lists that are not spread evenly, so that the position guessed from a digest's leading
// bits is far off: a tight cluster among spread digests, half sharing their first eight
// bytes (nothing to interpolate on), two clusters at the ends of the range.
TEST(DigestSet, FindsMembersOfSkewedLists) {
  std::vector<Md5Digest> clustered = RandomDigests(20000, 11);
  // All 20000 digests get the first byte 0x42. The even ones share their first eight bytes, so
  // only the last eight tell them apart.
  for (std::size_t i = 0; i < clustered.size(); ++i) {
    clustered[i][0] = 0x42;
    if (i % 2 == 0) std::fill(clustered[i].begin(), clustered[i].begin() + 8, 0x42);
  }
  std::vector<Md5Digest> at_ends = RandomDigests(20000, 13);
  for (std::size_t i = 0; i < at_ends.size(); ++i) {
    // Even entries begin with six bytes of 0x00 and odd ones with six of 0xff, which leaves ten
    // random bytes to tell them apart.
    std::fill(at_ends[i].begin(), at_ends[i].begin() + 6, i % 2 == 0 ? 0x00 : 0xff);
  }
  std::vector<Md5Digest> spread = RandomDigests(20000, 12);
  // The first half of each list goes into the set and the second half stays out. Both halves have
  // the same shape, so the misses checked below fall among the clusters too and not only in empty
  // stretches.
  std::vector<Md5Digest> members(clustered.begin(), clustered.begin() + 10000);
  members.insert(members.end(), spread.begin(), spread.begin() + 10000);
  members.insert(members.end(), at_ends.begin(), at_ends.begin() + 10000);
  const DigestSet set = DigestSet::FromDigests(members);
  for (const Md5Digest& digest : members) ASSERT_TRUE(set.Contains(digest));
  for (std::size_t i = 10000; i < 20000; ++i) {
    ASSERT_FALSE(set.Contains(clustered[i]));
    ASSERT_FALSE(set.Contains(spread[i]));
    ASSERT_FALSE(set.Contains(at_ends[i]));
  }
}

// Nothing but the digests: 16 bytes each, spare capacity from duplicates given back.
TEST(DigestSet, CostsSixteenBytesADigest) {
  for (const std::size_t count : {1u, 4096u, 100000u}) {
    EXPECT_EQ(DigestSet::FromDigests(RandomDigests(count, 5)).MemoryBytes(), count * 16);
  }
  const std::vector<Md5Digest> distinct = RandomDigests(5000, 6);
  std::vector<Md5Digest> with_duplicates;
  // Room for 20000 digests is reserved, 10000 are put in and 5000 of them are distinct. A set that
  // kept the capacity of the buffer moved into it would hold 320000 bytes instead of 80000.
  with_duplicates.reserve(20000);
  with_duplicates.insert(with_duplicates.end(), distinct.begin(), distinct.end());
  with_duplicates.insert(with_duplicates.end(), distinct.begin(), distinct.end());
  const DigestSet set = DigestSet::FromDigests(std::move(with_duplicates));
  EXPECT_EQ(set.size(), 5000u);
  EXPECT_EQ(set.MemoryBytes(), 5000u * 16);
  EXPECT_EQ(DigestSet().MemoryBytes(), 0u);
}

// A digest whose first 20 bits are prefix, the rest from the seed.
Md5Digest DigestInRange(std::uint32_t prefix, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  Md5Digest digest{};
  for (std::uint8_t& byte : digest) byte = static_cast<std::uint8_t>(random());
  // The prefix fills two bytes and the upper half of a third: 0x12345 gives 0x12, then 0x34, then
  // 0x5 in the upper half of digest[2], whose lower half stays random.
  digest[0] = static_cast<std::uint8_t>(prefix >> 12);
  digest[1] = static_cast<std::uint8_t>(prefix >> 4);
  digest[2] = static_cast<std::uint8_t>((prefix & 0xF) << 4 | (digest[2] & 0xF));
  return digest;
}

// Every range is the run of digests with its prefix, whatever the list: spread digests, a
// crowded range, ranges at both ends and empty ranges between full ones.
TEST(DigestSet, RangesAreTheRunsOfTheirPrefix) {
  std::vector<Md5Digest> members = RandomDigests(30000, 17);
  for (std::uint64_t i = 0; i < 3000; ++i) members.push_back(DigestInRange(0x12345, i));
  for (std::uint64_t i = 0; i < 40; ++i) {
    members.push_back(DigestInRange(0x00000, 100 + i));
    members.push_back(DigestInRange(0xFFFFF, 200 + i));
    members.push_back(DigestInRange(0x12344, 300 + i));
  }
  Md5Digest zero{};
  Md5Digest ones;
  ones.fill(0xff);
  members.push_back(zero);
  members.push_back(ones);
  const DigestSet set = DigestSet::FromDigests(members);
  // Reads the prefix from the stored digests themselves, so the bounds RangeOf gives are checked
  // against the list and not against another call of RangeOf.
  const auto prefix_at = [&](std::size_t i) { return RangePrefixOf(set.digests()[i]); };
  // Besides both ends and the crowded range with its neighbours, two prefixes are taken from
  // members, so those two ranges cannot be empty.
  const std::uint32_t probes[] = {0x00000,
                                  0x00001,
                                  0x12343,
                                  0x12344,
                                  0x12345,
                                  0x12346,
                                  0x80000,
                                  0xFFFFE,
                                  0xFFFFF,
                                  RangePrefixOf(members[5]),
                                  RangePrefixOf(members[7777])};
  for (const std::uint32_t prefix : probes) {
    const auto [first, last] = set.RangeOf(prefix);
    ASSERT_LE(first, last);
    ASSERT_LE(last, set.size());
    for (std::size_t i = first; i < last; ++i) ASSERT_EQ(prefix_at(i), prefix) << prefix;
    // The digest before the range must have a smaller prefix and the one at last a larger one.
    // With the loop above this shows that the run is complete; for an empty range it shows that
    // first and last mark the place where its digests would be.
    if (first > 0) {
      ASSERT_LT(prefix_at(first - 1), prefix) << prefix;
    }
    if (last < set.size()) {
      ASSERT_GT(prefix_at(last), prefix) << prefix;
    }
  }
  // Exactly 3000 holds only while none of the 30000 random digests falls into this range. About
  // one seed in 35 would put one there, so a change of the seed or the count above can break this
  // line.
  EXPECT_EQ(set.RangeOf(0x12345).second - set.RangeOf(0x12345).first, 3000u);
  EXPECT_EQ(set.RangeOf(0x00000).first, 0u);
  EXPECT_EQ(set.RangeOf(0xFFFFF).second, set.size());
  // Every range of a small set, against a count of its members.
  const DigestSet small = DigestSet::FromDigests(RandomDigests(3000, 23));
  // At most 3000 ranges can hold a digest, so nearly all of this loop checks that empty ranges
  // have length zero.
  std::vector<std::size_t> per_range(kRangeCount);
  for (const Md5Digest& digest : small.digests()) ++per_range[RangePrefixOf(digest)];
  for (std::uint32_t prefix = 0; prefix < kRangeCount; ++prefix) {
    const auto [first, last] = small.RangeOf(prefix);
    ASSERT_EQ(last - first, per_range[prefix]) << prefix;
  }
  EXPECT_EQ(DigestSet().RangeOf(0x12345), (std::pair<std::size_t, std::size_t>{0, 0}));
}

// A digest's count is the sum of its entries; the count column stays only when needed.
TEST(DigestSet, CountsAreSummedAndKeptOnlyWhenTheyAreNotAllOne) {
  const Md5Digest a = DigestWithFirstByte(0x10, 1);
  const Md5Digest b = DigestWithFirstByte(0x20, 2);
  const Md5Digest c = DigestWithFirstByte(0x30, 3);
  struct Case {
    const char* name;
    LeakEntries entries;
    std::vector<std::uint32_t> counts;  // empty: no column
  };
  // Before sorting, counts[i] belongs to digests[i]; an empty list of counts gives each digest the
  // count 1.
  const auto entries = [](std::vector<Md5Digest> digests, std::vector<std::uint32_t> counts) {
    return LeakEntries{std::move(digests), std::move(counts)};
  };
  // The expected counts follow the sorted digests, not the input: b, a, c with 5, 1, 7 comes out
  // as 1, 5, 7, and the 2 and 40 of a become 42. Twice 4000000000 does not fit 32 bits, so that
  // sum must stop at kMaxLeakCount instead of wrapping round.
  const Case cases[] = {
      {"plain and unique", entries({c, a, b}, {}), {}},
      {"plain with a duplicate", entries({c, a, c, b, c}, {}), {1, 1, 3}},
      {"counted", entries({b, a, c}, {5, 1, 7}), {1, 5, 7}},
      {"counted, all ones", entries({b, a}, {1, 1}), {}},
      {"counted duplicates add up", entries({a, b, a}, {2, 1, 40}), {42, 1}},
      {"sums stop at the most", entries({a, a}, {4000000000u, 4000000000u}), {kMaxLeakCount}},
  };
  for (const Case& test : cases) {
    LeakEntries copy = test.entries;
    const DigestSet set = DigestSet::FromEntries(std::move(copy));
    EXPECT_TRUE(std::is_sorted(set.digests().begin(), set.digests().end())) << test.name;
    EXPECT_EQ(std::vector<std::uint32_t>(set.counts().begin(), set.counts().end()), test.counts)
        << test.name;
    // Sixteen bytes a digest, and four more for its count when the column is kept.
    EXPECT_EQ(set.MemoryBytes(), set.size() * (test.counts.empty() ? 16 : 20)) << test.name;
    for (std::size_t i = 0; i < set.size(); ++i) {
      EXPECT_EQ(set.CountAt(i), test.counts.empty() ? 1 : test.counts[i]) << test.name;
    }
  }
}

// Sources are merged into one range, a digest in two of them once with both counts.
TEST(LeakSet, CollectsARangeAcrossSources) {
  const Md5Digest shared = DigestInRange(0xABCDE, 1);
  const Md5Digest first_only = DigestInRange(0xABCDE, 2);
  const Md5Digest second_only = DigestInRange(0xABCDE, 3);
  const Md5Digest elsewhere = DigestInRange(0xABCDF, 4);
  LeakSet leaks;
  // The shared digest has the count 3 here and an implied 1 in the second set, so the merged entry
  // must say 4. The digest in 0xABCDF belongs to the very next range and must stay out.
  leaks.Add(DigestSet::FromEntries(LeakEntries{{shared, first_only, elsewhere}, {3, 1, 1}}));
  leaks.Add(DigestSet::FromDigests({second_only, shared}));
  std::vector<RangeEntry> entries{{WidenDigest(elsewhere), 9}};  // replaced, not appended to
  leaks.CollectRange(DigestKind::kMd5, 0xABCDE, entries);
  std::vector<std::pair<Md5Digest, std::uint32_t>> expected = {
      {shared, 4}, {first_only, 1}, {second_only, 1}};
  // Past their prefix the digests are random, so their order is found by sorting; CollectRange has
  // to give one ascending list, not one source after the other.
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i].digest, WidenDigest(expected[i].first));
    EXPECT_EQ(entries[i].count, expected[i].second);
  }
  // An empty range must clear the three entries left by the call before.
  leaks.CollectRange(DigestKind::kMd5, 0x00000, entries);
  EXPECT_TRUE(entries.empty());
}

}  // namespace
}  // namespace checkpass::server
