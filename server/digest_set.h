// A set of MD5 digests kept as one sorted array of unique 16-byte digests plus a bucket
// table: bucket b holds the digests whose first `bucket_bits` bits are b, and the table gives
// where each bucket starts. A lookup reads one table pair and searches a bucket of a few
// digests, a few cache misses at most. The same layout lives in memory (built from lists)
// and in a mapped index file, so 16 bytes a digest plus a table of under a byte a digest.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "digest.h"

namespace checkpass::server {

class DigestSet {
 public:
  // Largest bucket table: 2^24 buckets, 128 MiB, enough for billions of digests.
  static constexpr unsigned kMaxBucketBits = 24;

  DigestSet() = default;
  // Moving keeps the storage the views point at; copying would not, so it is not offered.
  DigestSet(DigestSet&&) = default;
  DigestSet& operator=(DigestSet&&) = default;
  DigestSet(const DigestSet&) = delete;
  DigestSet& operator=(const DigestSet&) = delete;

  // Sorts and de-duplicates the digests and builds the table. Needs the digests in memory:
  // fine for tens of millions, about 16 GiB for a billion.
  static DigestSet FromDigests(std::vector<Md5Digest> digests);

  // A set over storage owned by keep_alive (a mapped index). The caller has checked that
  // buckets has 2^bucket_bits + 1 entries, starts at 0, never decreases and ends at the count.
  static DigestSet FromView(std::shared_ptr<const void> keep_alive,
                            std::span<const Md5Digest> digests,
                            std::span<const std::uint64_t> buckets, unsigned bucket_bits);

  // The bucket width that keeps buckets at about 16 digests for count digests.
  static unsigned BucketBitsFor(std::uint64_t count);

  bool Contains(const Md5Digest& digest) const;

  std::uint64_t size() const { return digests_.size(); }
  std::span<const Md5Digest> digests() const { return digests_; }
  std::span<const std::uint64_t> buckets() const { return buckets_; }
  unsigned bucket_bits() const { return bucket_bits_; }
  // Bytes held for the digests and the table.
  std::size_t MemoryBytes() const { return digests_.size_bytes() + buckets_.size_bytes(); }

 private:
  std::vector<Md5Digest> owned_digests_;
  std::vector<std::uint64_t> owned_buckets_;
  std::shared_ptr<const void> keep_alive_;
  std::span<const Md5Digest> digests_;
  std::span<const std::uint64_t> buckets_;
  unsigned bucket_bits_ = 0;
};

}  // namespace checkpass::server
