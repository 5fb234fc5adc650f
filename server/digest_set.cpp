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
  std::sort(digests.begin(), digests.end(),
            [](const Md5Digest& a, const Md5Digest& b) { return DigestKey(a) < DigestKey(b); });
  digests.erase(std::unique(digests.begin(), digests.end()), digests.end());
  // Shrinking copies the digests; worth it only when many were duplicates or comments.
  if (digests.capacity() - digests.size() > digests.size() / 4) digests.shrink_to_fit();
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
  const std::size_t count = buckets_[bucket + 1] - buckets_[bucket];
  if (count == 0) return false;
  auto less = [&](std::size_t i) { return DigestKey(first[i]) < key; };

  // Digests spread evenly, so the bits after the bucket's say where in the bucket the key
  // belongs. Gallop from that guess towards the key, then search the last stride: near the
  // guess this is a cache line or two, and a skewed list costs a logarithmic search.
  const std::uint64_t fraction = bucket_bits_ == 0 ? key.high : key.high << bucket_bits_;
  const std::size_t guess =
      count >> 32 == 0 ? static_cast<std::size_t>(((fraction >> 32) * count) >> 32) : count / 2;
  std::size_t low = 0;   // everything before low is less than the key
  std::size_t high = 0;  // everything from high on is not
  if (less(guess)) {
    low = guess + 1;
    high = count;
    for (std::size_t step = 1; low + step - 1 < count; step *= 2) {
      const std::size_t probe = low + step - 1;
      if (!less(probe)) {
        high = probe;
        break;
      }
      low = probe + 1;
    }
  } else {
    high = guess;
    for (std::size_t step = 1; step <= high; step *= 2) {
      const std::size_t probe = high - step;
      if (less(probe)) {
        low = probe + 1;
        break;
      }
      high = probe;
    }
  }
  const Md5Digest* found =
      std::lower_bound(first + low, first + high, key,
                       [](const Md5Digest& a, const DigestKey& b) { return DigestKey(a) < b; });
  return found != first + count && DigestKey(*found) == key;
}

}  // namespace checkpass::server
