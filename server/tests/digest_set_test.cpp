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

// Every member is found and every non-member is not, across table widths.
TEST(DigestSet, FindsExactlyItsMembers) {
  for (const std::size_t count : {0u, 1u, 2u, 31u, 32u, 33u, 1000u, 50000u}) {
    const std::vector<Md5Digest> members = RandomDigests(count, 7);
    const std::vector<Md5Digest> others = RandomDigests(2000, 99);
    const DigestSet set = DigestSet::FromDigests(members);
    EXPECT_EQ(set.size(), count);
    EXPECT_EQ(set.bucket_bits(), DigestSet::BucketBitsFor(count));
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

// Digests at the first and last bucket, and near neighbours that differ only at the end.
TEST(DigestSet, BucketEdgesAndNearNeighbours) {
  std::vector<Md5Digest> members = RandomDigests(4096, 3);
  members.push_back(DigestWithFirstByte(0x00, 0x00));
  members.push_back(DigestWithFirstByte(0xff, 0xff));
  const DigestSet set = DigestSet::FromDigests(members);
  ASSERT_GT(set.bucket_bits(), 0u);
  EXPECT_TRUE(set.Contains(DigestWithFirstByte(0x00, 0x00)));
  EXPECT_TRUE(set.Contains(DigestWithFirstByte(0xff, 0xff)));
  EXPECT_FALSE(set.Contains(DigestWithFirstByte(0x00, 0x01)));
  EXPECT_FALSE(set.Contains(DigestWithFirstByte(0xff, 0xfe)));
  Md5Digest neighbour = members[10];
  neighbour[15] ^= 1;
  EXPECT_FALSE(set.Contains(neighbour));
}

// Lists that are not spread evenly: all digests in one bucket, or sharing their first eight
// bytes, so that the position guessed from the digest's bits is far off.
TEST(DigestSet, FindsMembersOfSkewedLists) {
  std::vector<Md5Digest> clustered = RandomDigests(20000, 11);
  for (std::size_t i = 0; i < clustered.size(); ++i) {
    clustered[i][0] = 0x42;
    if (i % 2 == 0) std::fill(clustered[i].begin(), clustered[i].begin() + 8, 0x42);
  }
  std::vector<Md5Digest> spread = RandomDigests(20000, 12);
  std::vector<Md5Digest> members(clustered.begin(), clustered.begin() + 10000);
  members.insert(members.end(), spread.begin(), spread.begin() + 10000);
  const DigestSet set = DigestSet::FromDigests(members);
  for (const Md5Digest& digest : members) ASSERT_TRUE(set.Contains(digest));
  for (std::size_t i = 10000; i < 20000; ++i) {
    ASSERT_FALSE(set.Contains(clustered[i]));
    ASSERT_FALSE(set.Contains(spread[i]));
  }
}

TEST(DigestSet, TableStaysUnderOneByteADigestAndIsCapped) {
  for (const std::uint64_t count : {16ull, 1000ull, 10'000'000ull, 1'000'000'000ull}) {
    const unsigned bits = DigestSet::BucketBitsFor(count);
    const double table_bytes = double((1ull << bits) + 1) * 8;
    EXPECT_LE(bits, DigestSet::kMaxBucketBits);
    if (count >= 1000) {
      EXPECT_LT(table_bytes / double(count), 1.0) << count;
    }
  }
  EXPECT_EQ(DigestSet::BucketBitsFor(0), 0u);
  EXPECT_EQ(DigestSet::BucketBitsFor(1ull << 40), DigestSet::kMaxBucketBits);
}

}  // namespace
}  // namespace checkpass::server
