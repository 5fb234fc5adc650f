#include <gtest/gtest.h>

#include <random>
#include <set>

#include "digest_set.h"

namespace checkpass::server {
namespace {

std::vector<Md5Digest> RandomDigests(std::size_t count, std::uint32_t seed) {
  std::mt19937_64 random(seed);
  std::vector<Md5Digest> digests(count);
  for (Md5Digest& digest : digests) {
    for (std::uint8_t& byte : digest) byte = static_cast<std::uint8_t>(random());
  }
  return digests;
}

Md5Digest DigestWithFirstByte(std::uint8_t first, std::uint8_t last) {
  Md5Digest digest{};
  digest[0] = first;
  digest[15] = last;
  return digest;
}

// Every member is found and every non-member is not, from empty to tens of thousands.
TEST(DigestSet, FindsExactlyItsMembers) {
  for (const std::size_t count : {0u, 1u, 2u, 16u, 17u, 33u, 1000u, 50000u}) {
    const std::vector<Md5Digest> members = RandomDigests(count, 7);
    const std::vector<Md5Digest> others = RandomDigests(2000, 99);
    const DigestSet set = DigestSet::FromDigests(members);
    EXPECT_EQ(set.size(), count);
    for (const Md5Digest& digest : members) ASSERT_TRUE(set.Contains(digest)) << count;
    const std::set<Md5Digest> oracle(members.begin(), members.end());
    for (const Md5Digest& digest : others) {
      ASSERT_EQ(set.Contains(digest), oracle.count(digest) == 1) << count;
    }
  }
}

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
  EXPECT_FALSE(set.Contains(DigestWithFirstByte(0x00, 0x01)));
  EXPECT_FALSE(set.Contains(DigestWithFirstByte(0xff, 0xfe)));
  Md5Digest all_ones;
  all_ones.fill(0xff);
  EXPECT_FALSE(set.Contains(all_ones));
  Md5Digest neighbour = members[10];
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
  EXPECT_FALSE(set.Contains(Md5Digest{}));
  EXPECT_EQ(set.MemoryBytes(), 16u);
}

// Lists that are not spread evenly, so that the position guessed from a digest's leading
// bits is far off: a tight cluster among spread digests, half sharing their first eight
// bytes (nothing to interpolate on), two clusters at the ends of the range.
TEST(DigestSet, FindsMembersOfSkewedLists) {
  std::vector<Md5Digest> clustered = RandomDigests(20000, 11);
  for (std::size_t i = 0; i < clustered.size(); ++i) {
    clustered[i][0] = 0x42;
    if (i % 2 == 0) std::fill(clustered[i].begin(), clustered[i].begin() + 8, 0x42);
  }
  std::vector<Md5Digest> at_ends = RandomDigests(20000, 13);
  for (std::size_t i = 0; i < at_ends.size(); ++i) {
    std::fill(at_ends[i].begin(), at_ends[i].begin() + 6, i % 2 == 0 ? 0x00 : 0xff);
  }
  std::vector<Md5Digest> spread = RandomDigests(20000, 12);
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
  with_duplicates.reserve(20000);
  with_duplicates.insert(with_duplicates.end(), distinct.begin(), distinct.end());
  with_duplicates.insert(with_duplicates.end(), distinct.begin(), distinct.end());
  const DigestSet set = DigestSet::FromDigests(std::move(with_duplicates));
  EXPECT_EQ(set.size(), 5000u);
  EXPECT_EQ(set.MemoryBytes(), 5000u * 16);
  EXPECT_EQ(DigestSet().MemoryBytes(), 0u);
}

}  // namespace
}  // namespace checkpass::server
