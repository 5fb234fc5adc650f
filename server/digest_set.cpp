#include "digest_set.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace checkpass::server {

namespace {

// The digest as two big-endian words, so that word order is byte order.
struct DigestKey {
  std::uint64_t high;
  std::uint64_t low;

  explicit DigestKey(const Md5Digest& digest) {
    std::memcpy(&high, digest.data(), 8);
    std::memcpy(&low, digest.data() + 8, 8);
    if constexpr (std::endian::native == std::endian::little) {
      high = __builtin_bswap64(high);
      low = __builtin_bswap64(low);
    }
  }
  bool operator<(const DigestKey& other) const {
    return high != other.high ? high < other.high : low < other.low;
  }
  bool operator==(const DigestKey& other) const = default;
};

std::uint64_t BucketOf(const Md5Digest& digest, unsigned bucket_bits) {
  return bucket_bits == 0 ? 0 : DigestKey(digest).high >> (64 - bucket_bits);
}

std::vector<std::uint64_t> BuildBucketTable(std::span<const Md5Digest> sorted,
                                            unsigned bucket_bits) {
  const std::uint64_t bucket_count = std::uint64_t{1} << bucket_bits;
  std::vector<std::uint64_t> starts(bucket_count + 1);
  std::uint64_t index = 0;
  for (std::uint64_t bucket = 0; bucket < bucket_count; ++bucket) {
    starts[bucket] = index;
    while (index < sorted.size() && BucketOf(sorted[index], bucket_bits) == bucket) ++index;
  }
  starts[bucket_count] = index;
  return starts;
}

}  // namespace

unsigned DigestSet::BucketBitsFor(std::uint64_t count) {
  const std::uint64_t wanted_buckets = count / 16;
  if (wanted_buckets < 2) return 0;
  return std::min<unsigned>(kMaxBucketBits, std::bit_width(wanted_buckets) - 1);
}

DigestSet DigestSet::FromDigests(std::vector<Md5Digest> digests) {
  std::sort(digests.begin(), digests.end(), [](const Md5Digest& a, const Md5Digest& b) {
    return DigestKey(a) < DigestKey(b);
  });
  digests.erase(std::unique(digests.begin(), digests.end()), digests.end());
  digests.shrink_to_fit();
  DigestSet set;
  set.bucket_bits_ = BucketBitsFor(digests.size());
  set.owned_buckets_ = BuildBucketTable(digests, set.bucket_bits_);
  set.owned_digests_ = std::move(digests);
  set.digests_ = set.owned_digests_;
  set.buckets_ = set.owned_buckets_;
  return set;
}

DigestSet DigestSet::FromView(std::shared_ptr<const void> keep_alive,
                              std::span<const Md5Digest> digests,
                              std::span<const std::uint64_t> buckets, unsigned bucket_bits) {
  DigestSet set;
  set.keep_alive_ = std::move(keep_alive);
  set.digests_ = digests;
  set.buckets_ = buckets;
  set.bucket_bits_ = bucket_bits;
  return set;
}

bool DigestSet::Contains(const Md5Digest& digest) const {
  if (digests_.empty()) return false;
  const DigestKey key(digest);
  const std::uint64_t bucket = bucket_bits_ == 0 ? 0 : key.high >> (64 - bucket_bits_);
  const Md5Digest* first = digests_.data() + buckets_[bucket];
  const Md5Digest* last = digests_.data() + buckets_[bucket + 1];
  const Md5Digest* found = std::lower_bound(
      first, last, key, [](const Md5Digest& a, const DigestKey& b) { return DigestKey(a) < b; });
  return found != last && DigestKey(*found) == key;
}

}  // namespace checkpass::server
