// A set of MD5 digests kept as one sorted array of unique 16-byte digests and nothing else:
// a lookup interpolates on the digests' leading bits (see digest_search.h), a few cache
// misses for evenly spread digests. The same layout lives in memory (built from lists) and
// in a mapped index file, so the set costs exactly 16 bytes a digest.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "digest.h"

namespace checkpass::server {

class DigestSet {
 public:
  DigestSet() = default;
  // Moving keeps the storage the view points at; copying would not, so it is not offered.
  DigestSet(DigestSet&&) = default;
  DigestSet& operator=(DigestSet&&) = default;
  DigestSet(const DigestSet&) = delete;
  DigestSet& operator=(const DigestSet&) = delete;

  // Sorts and de-duplicates the digests. Needs the digests in memory: fine for tens of
  // millions, about 16 GiB for a billion.
  static DigestSet FromDigests(std::vector<Md5Digest> digests);

  // A set over sorted unique digests in storage owned by keep_alive (a mapped index).
  static DigestSet FromView(std::shared_ptr<const void> keep_alive,
                            std::span<const Md5Digest> digests);

  bool Contains(const Md5Digest& digest) const;

  std::uint64_t size() const { return digests_.size(); }
  std::span<const Md5Digest> digests() const { return digests_; }
  // Bytes held for the digests, spare capacity included: there is nothing else.
  std::size_t MemoryBytes() const {
    return std::max(digests_.size_bytes(), owned_digests_.capacity() * sizeof(Md5Digest));
  }

 private:
  std::vector<Md5Digest> owned_digests_;
  std::shared_ptr<const void> keep_alive_;
  std::span<const Md5Digest> digests_;
};

}  // namespace checkpass::server
