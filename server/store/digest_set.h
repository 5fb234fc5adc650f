// A set of MD5 digests kept as one sorted array of unique 16-byte digests, and, when any
// digest was seen more than once, a column of 32-bit counts beside it: a lookup interpolates
// on the digests' leading bits (see digest_search.h), a few cache misses for evenly spread
// digests. The same layout lives in memory (built from lists) and in a mapped index file,
// so the set costs 16 bytes a digest, 20 with counts.
//
// The digests that share their first 20 bits (one range of the range exchange) lie next to
// each other in the array: a range is found in O(log n) and read as it stands.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "store/digest.h"
#include "store/leak_entries.h"
#include "store/load_control.h"

namespace checkpass::server {

// The first 20 bits of a digest: the range it belongs to.
inline std::uint32_t RangePrefixOf(const Md5Digest& digest) {
  return std::uint32_t{digest[0]} << 12 | std::uint32_t{digest[1]} << 4 | digest[2] >> 4;
}

inline constexpr std::uint32_t kRangeCount = 1u << 20;

// Whether a set built from entries gives back the room of the entries that were merged
// (repeated digests): giving it back copies the array once, which doubles the memory of the
// build for a moment; a set that is only written out to an index keeps it.
enum class SpareRoom { kRelease, kKeep };

class DigestSet {
 public:
  DigestSet() = default;
  // Moving keeps the storage the view points at; copying would not, so it is not offered.
  DigestSet(DigestSet&&) = default;
  DigestSet& operator=(DigestSet&&) = default;
  DigestSet(const DigestSet&) = delete;
  DigestSet& operator=(const DigestSet&) = delete;

  // Sorts and de-duplicates the digests; every digest counts 1. Needs the digests in
  // memory: fine for tens of millions, about 16 GiB for a billion.
  static DigestSet FromDigests(std::vector<Md5Digest> digests);

  // The same, where a digest's count is the sum of its entries' counts (an entry without
  // one counts 1); the count column is kept only when some count is not 1. Entries without
  // counts are sorted in place (16 bytes a digest, nothing more); the sort can be stopped
  // and reports its progress.
  static DigestSet FromEntries(LeakEntries entries, SpareRoom spare = SpareRoom::kRelease,
                               const LoadControl& control = {});

  // A set over sorted unique digests in storage owned by keep_alive (a mapped index), with
  // their counts, or no counts when every digest counts 1. changed_in_place, when given,
  // says whether that storage's file was written in place since.
  static DigestSet FromView(std::shared_ptr<const void> keep_alive,
                            std::span<const Md5Digest> digests,
                            std::span<const std::uint32_t> counts = {},
                            std::function<bool()> changed_in_place = {});

  // Whether the file under a mapped set was written in place since it was mapped (its
  // answers may then be wrong); false for a set in memory.
  bool ChangedInPlace() const { return changed_in_place_ && changed_in_place_(); }

  bool Contains(const Md5Digest& digest) const;

  // Positions [first, last) of the digests whose first 20 bits are prefix.
  std::pair<std::size_t, std::size_t> RangeOf(std::uint32_t prefix) const;

  std::uint64_t size() const { return digests_.size(); }
  std::span<const Md5Digest> digests() const { return digests_; }
  // Empty when every digest counts 1.
  std::span<const std::uint32_t> counts() const { return counts_; }
  // A listed digest counts at least once, whatever a damaged file says.
  std::uint32_t CountAt(std::size_t i) const {
    return counts_.empty() ? 1 : std::max<std::uint32_t>(counts_[i], 1);
  }
  // Bytes held for the digests and counts, spare capacity included: there is nothing else.
  std::size_t MemoryBytes() const {
    return std::max(digests_.size_bytes(), owned_digests_.capacity() * sizeof(Md5Digest)) +
           std::max(counts_.size_bytes(), owned_counts_.capacity() * sizeof(std::uint32_t));
  }

 private:
  static DigestSet Own(std::vector<Md5Digest> digests, std::vector<std::uint32_t> counts,
                       SpareRoom spare = SpareRoom::kRelease);

  std::vector<Md5Digest> owned_digests_;
  std::vector<std::uint32_t> owned_counts_;
  std::shared_ptr<const void> keep_alive_;
  std::function<bool()> changed_in_place_;
  std::span<const Md5Digest> digests_;
  std::span<const std::uint32_t> counts_;
};

}  // namespace checkpass::server
