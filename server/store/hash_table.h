// The compact table of one kind's hashes with their counts, the same bytes in memory and
// in an index file (version 4), read in place:
//   header, 64 bytes: magic "CPLEAKIX", u32 version 4, u32 kind (0 MD5, 1 SHA-1, 2 NTLM),
//     u64 hash count, u64 count of large counts, u64 flags (bit 0: sorted and unique),
//     16 zero bytes, u64 FNV-1a checksum of the 56 bytes before it;
//   records: one a hash in order, its bytes after the first two (the range directory
//     implies them), then one count byte: the count itself below 255, else 255 and the
//     count in the table of large counts;
//   zero bytes up to a multiple of 4;
//   large counts: (u32 record position, u32 count) pairs in position order;
//   range directory: 2^20 + 1 u32, the first record of each 20-bit prefix, then the count.
// So a hash costs 15 bytes for MD5 and NTLM, 19 for SHA-1, plus 8 for a count past 254 and
// 4 MiB a table.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "store/byte_sink.h"
#include "store/digest_kind.h"

namespace checkpass::server {

inline constexpr std::uint32_t kHashTableVersion = 4;
inline constexpr std::uint32_t kTablePrefixes = 1u << 20;

// The first 20 bits of a hash: its range.
inline std::uint32_t PrefixOf(const AnyDigest& digest) {
  return std::uint32_t{digest[0]} << 12 | std::uint32_t{digest[1]} << 4 | digest[2] >> 4;
}

// The checksum both index versions end their 64-byte header with: FNV-1a (64 bits) of the
// header's first 56 bytes.
std::uint64_t IndexHeaderChecksum(const void* header);

// Bytes that are not a table; the message says why.
class TableFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LargeCount {
  std::uint32_t position;
  std::uint32_t count;
};

class HashTable {
 public:
  HashTable() = default;

  // A table over bytes owned by keep_alive; checks the header, the exact size and the
  // directory (so that no lookup reads outside the bytes). release, when given, drops
  // the pages of a byte range of the image from memory (for tables read once in order).
  static HashTable FromImage(std::shared_ptr<const void> keep_alive, const std::byte* data,
                             std::size_t size, std::function<bool()> changed_in_place = {},
                             std::function<void(std::size_t, std::size_t)> release = {});

  DigestKind kind() const { return kind_; }
  std::uint64_t size() const { return count_; }
  bool ChangedInPlace() const { return changed_in_place_ && changed_in_place_(); }

  bool Contains(const AnyDigest& digest) const;
  // Positions [first, last) of the hashes of a range.
  std::pair<std::uint32_t, std::uint32_t> RangeOf(std::uint32_t prefix) const {
    return {directory_[prefix], directory_[prefix + 1]};
  }
  // The hash at position i of the range prefix.
  AnyDigest DigestAt(std::uint32_t prefix, std::uint32_t i) const;
  std::uint32_t CountAt(std::uint32_t i) const;
  // Drops from memory the pages of records before position i and of the directory before
  // prefix (no-op in memory): a table read once in order then holds little.
  void ReleaseBefore(std::uint32_t i, std::uint32_t prefix) const;

 private:
  std::shared_ptr<const void> keep_alive_;
  std::function<bool()> changed_in_place_;
  std::function<void(std::size_t, std::size_t)> release_;
  DigestKind kind_ = DigestKind::kMd5;
  std::uint64_t count_ = 0;
  std::size_t stride_ = 0;  // record bytes: the hash after its first two, the count byte
  const std::uint8_t* records_ = nullptr;
  std::span<const LargeCount> large_;
  const std::uint32_t* directory_ = nullptr;
  std::size_t records_offset_ = 0;
  std::size_t directory_offset_ = 0;
};

// Writes a table of hashes given in ascending order to a sink; equal hashes in a row are
// one with their counts added up (saturating), count 0 lists nothing. Holds the directory
// (4 MiB) and the large counts until Finish.
class HashTableWriter {
 public:
  HashTableWriter(DigestKind kind, ByteSink& sink);
  // Throws std::logic_error for a hash below the last one.
  void Add(const AnyDigest& digest, std::uint32_t count);
  // Writes the rest and the header; returns the number of hashes.
  std::uint64_t Finish();

  DigestKind kind() const { return kind_; }
  std::uint64_t written() const { return count_ + (pending_count_ > 0 ? 1 : 0); }

 private:
  void Emit();
  void Flush();

  DigestKind kind_;
  ByteSink& sink_;
  std::size_t width_;
  std::vector<std::uint32_t> directory_;
  std::vector<LargeCount> large_;
  std::vector<std::uint8_t> buffer_;
  AnyDigest pending_{};
  std::uint32_t pending_count_ = 0;
  bool has_pending_ = false;
  std::uint64_t count_ = 0;
};

}  // namespace checkpass::server
