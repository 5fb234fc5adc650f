/*
 * Writes and reads the compact table image. HashTableWriter takes hashes in ascending order, holds
 * back the latest so that equal ones can merge, streams the records to its sink, and in Finish
 * adds the large counts, the directory and, last of all, the real header at offset 0.
 * HashTable::FromImage checks such an image and then points into it without copying. Lookups go
 * from a hash's 20-bit prefix through the directory to a slice of the records and search only
 * there.
 */
#include "store/hash_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>

#include "store/leak_entries.h"

namespace checkpass::server {

// Header, counts and directory are copied and read as raw memory, so the machine's byte order must
// be that of the format.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr char kMagic[8] = {'C', 'P', 'L', 'E', 'A', 'K', 'I', 'X'};
constexpr std::uint64_t kFlagSortedUnique = 1;
constexpr std::uint8_t kLargeCountMark = 255;
constexpr std::size_t kWriteBuffer = std::size_t{1} << 20;
// The first two bytes of a hash are implied by its range.
constexpr std::size_t kImpliedBytes = 2;

// The fields fill 64 bytes with no padding between them, so the struct can be copied to and from
// the image as it is.
struct TableHeader {
  char magic[8];
  std::uint32_t version;
  std::uint32_t kind;
  std::uint64_t count;
  std::uint64_t large_count;
  std::uint64_t flags;
  std::uint8_t reserved[16];
  std::uint64_t checksum;
};
static_assert(sizeof(TableHeader) == 64);

// The checksum covers exactly the bytes in front of it, so a field moved or added must keep this
// offset.
static_assert(offsetof(TableHeader, checksum) == 56);

std::uint64_t Checksum(const TableHeader& header) {
  return IndexHeaderChecksum(&header);
}

// The hash without its two implied bytes, plus the count byte: 16 - 2 + 1 = 15 for MD5 and NTLM,
// 20 - 2 + 1 = 19 for SHA-1.
std::size_t RecordBytes(DigestKind kind) {
  return DigestBytes(kind) - kImpliedBytes + 1;
}

// Rounds up: 79 becomes 80, and 80 stays 80.
std::uint64_t AlignedTo4(std::uint64_t offset) {
  return (offset + 3) & ~std::uint64_t{3};
}

}  // namespace

std::uint64_t IndexHeaderChecksum(const void* header) {
  std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a, 64 bits
  const auto* bytes = static_cast<const std::uint8_t*>(header);
  for (std::size_t i = 0; i < 56; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3u;
  return hash;
}

HashTable HashTable::FromImage(std::shared_ptr<const void> keep_alive, const std::byte* data,
                               std::size_t size, std::function<bool()> changed_in_place,
                               std::function<void(std::size_t, std::size_t)> release) {
  // Each check makes the next one possible: the size before the header is copied, the header
  // before its counts are used, the exact size before pointers into the image are formed.
  if (size < sizeof(TableHeader)) throw TableFormatError("truncated (shorter than its header)");
  TableHeader header;
  std::memcpy(&header, data, sizeof header);
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) throw TableFormatError("wrong magic");
  if (header.version != kHashTableVersion) {
    throw TableFormatError("version " + std::to_string(header.version) + ", not " +
                           std::to_string(kHashTableVersion));
  }
  if (header.checksum != Checksum(header)) throw TableFormatError("header checksum mismatch");
  if (header.kind >= kDigestKindCount) throw TableFormatError("unknown hash kind");
  if (header.flags != kFlagSortedUnique) throw TableFormatError("unknown flags");
  const auto kind = static_cast<DigestKind>(header.kind);
  const std::size_t stride = RecordBytes(kind);
  // Positions are 32-bit, and this bound also keeps the offset sums below from overflowing 64
  // bits.
  if (header.count > std::numeric_limits<std::uint32_t>::max() ||
      header.large_count > header.count) {
    throw TableFormatError("impossible counts in its header");
  }
  // Two MD5 hashes without large counts end at 64 + 30 = 94, so the directory starts at 96 and the
  // image must be 96 + 4,194,308 = 4,194,404 bytes.
  const std::uint64_t large_at = AlignedTo4(sizeof(TableHeader) + header.count * stride);
  const std::uint64_t directory_at = large_at + header.large_count * sizeof(LargeCount);
  const std::uint64_t expected = directory_at + std::uint64_t{kTablePrefixes + 1} * 4;
  if (size != expected) {
    throw TableFormatError("size " + std::to_string(size) + " does not match " +
                           std::to_string(header.count) + " hashes");
  }
  HashTable table;
  table.keep_alive_ = std::move(keep_alive);
  table.changed_in_place_ = std::move(changed_in_place);
  table.release_ = std::move(release);
  table.kind_ = kind;
  table.count_ = header.count;
  table.stride_ = stride;
  table.records_offset_ = sizeof(TableHeader);
  table.records_ = reinterpret_cast<const std::uint8_t*>(data + sizeof(TableHeader));
  table.large_ = {reinterpret_cast<const LargeCount*>(data + large_at), header.large_count};
  table.directory_ = reinterpret_cast<const std::uint32_t*>(data + directory_at);
  table.directory_offset_ = directory_at;
  // Every range must lie inside the records: a damaged directory is refused here rather
  // than read past the file by a lookup (one pass over 4 MiB).
  if (table.directory_[0] != 0 || table.directory_[kTablePrefixes] != header.count) {
    throw TableFormatError("range directory does not match its hashes");
  }
  // With the first entry 0, the last equal to the count and no step down, every entry lies between
  // the two.
  for (std::uint32_t p = 0; p < kTablePrefixes; ++p) {
    if (table.directory_[p] > table.directory_[p + 1]) {
      throw TableFormatError("range directory out of order");
    }
  }
  return table;
}

// A binary search over [first, last) of the hash's range; the count byte at the end of a record is
// left out of the comparison.
bool HashTable::Contains(const AnyDigest& digest) const {
  // A default-made table has no directory to look in, so it must answer before RangeOf.
  if (count_ == 0) return false;
  const std::size_t compared = stride_ - 1;
  auto [first, last] = RangeOf(PrefixOf(digest));
  const std::uint8_t* wanted = digest.data() + kImpliedBytes;
  while (first < last) {
    const std::uint32_t middle = first + (last - first) / 2;
    const int order = std::memcmp(records_ + std::size_t{middle} * stride_, wanted, compared);
    if (order == 0) return true;
    if (order < 0) {
      first = middle + 1;
    } else {
      last = middle;
    }
  }
  return false;
}

// Position i must lie in the range of prefix, since the first two bytes come from prefix alone.
// For 0xABCDE they are 0xAB and 0xCD; the last digit, E, is already the high half of the record's
// first byte. Bytes past the kind's width stay zero.
AnyDigest HashTable::DigestAt(std::uint32_t prefix, std::uint32_t i) const {
  AnyDigest digest{};
  digest[0] = static_cast<std::uint8_t>(prefix >> 12);
  digest[1] = static_cast<std::uint8_t>(prefix >> 4);
  std::memcpy(digest.data() + kImpliedBytes, records_ + std::size_t{i} * stride_, stride_ - 1);
  return digest;
}

std::uint32_t HashTable::CountAt(std::uint32_t i) const {
  const std::uint8_t small = records_[std::size_t{i} * stride_ + stride_ - 1];
  // A stored 0 is read as 1, as a listed hash was seen at least once.
  if (small != kLargeCountMark) return std::max<std::uint32_t>(small, 1);
  // Entries are in position order, so the search is binary. A mark without an entry of its own
  // answers 255.
  const auto found = std::lower_bound(
      large_.begin(), large_.end(), i,
      [](const LargeCount& entry, std::uint32_t at) { return entry.position < at; });
  return found != large_.end() && found->position == i ? found->count : kLargeCountMark;
}

// Both byte ranges begin at the start of their section, so for MD5 and i = 1000 the first covers
// 15,000 bytes from offset 64. The large counts are left alone.
void HashTable::ReleaseBefore(std::uint32_t i, std::uint32_t prefix) const {
  if (!release_) return;
  release_(records_offset_, std::size_t{i} * stride_);
  release_(directory_offset_, std::size_t{prefix} * sizeof(std::uint32_t));
}

HashTableWriter::HashTableWriter(DigestKind kind, ByteSink& sink)
    : kind_(kind), sink_(sink), width_(DigestBytes(kind)), directory_(kTablePrefixes + 1, 0) {
  buffer_.reserve(kWriteBuffer);
  const TableHeader placeholder{};
  // Holds the header's place: the counts and checksum are not known until Finish, which overwrites
  // it through WriteAt.
  sink_.Write(&placeholder, sizeof placeholder);
}

// The latest hash waits in pending_ until a greater one or Finish arrives, because its count may
// still grow.
void HashTableWriter::Add(const AnyDigest& digest, std::uint32_t count) {
  if (has_pending_) {
    const int order = std::memcmp(digest.data(), pending_.data(), width_);
    if (order == 0) {
      pending_count_ = AddCounts(pending_count_, count);
      return;
    }
    if (order < 0) throw std::logic_error("hashes given to a table out of order");
    Emit();
  }
  pending_ = digest;
  pending_count_ = count;
  has_pending_ = true;
}

void HashTableWriter::Emit() {
  if (pending_count_ == 0) return;  // count 0 lists nothing
  if (count_ == std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("more than 4,294,967,295 hashes in one table: split the input");
  }
  const auto position = static_cast<std::uint32_t>(count_);
  // Counted one slot ahead, at prefix + 1, so that the running sum in Finish turns the counts into
  // first positions.
  ++directory_[PrefixOf(pending_) + 1];
  buffer_.insert(buffer_.end(), pending_.begin() + kImpliedBytes, pending_.begin() + width_);
  // 254 is the largest count kept in the byte; 255 itself must go to the large counts, as that
  // value is the mark.
  if (pending_count_ >= kLargeCountMark) {
    buffer_.push_back(kLargeCountMark);
    large_.push_back({position, pending_count_});
  } else {
    buffer_.push_back(static_cast<std::uint8_t>(pending_count_));
  }
  ++count_;
  // The 32 bytes left over hold the next record, 19 bytes at most, so the buffer never outgrows
  // what was reserved.
  if (buffer_.size() >= kWriteBuffer - 32) Flush();
}

void HashTableWriter::Flush() {
  sink_.Write(buffer_.data(), buffer_.size());
  buffer_.clear();
}

// Call it once, after the last Add. The sections go out in the order FromImage computes their
// offsets.
std::uint64_t HashTableWriter::Finish() {
  if (has_pending_) Emit();
  has_pending_ = false;
  const std::uint64_t records_end = sizeof(TableHeader) + count_ * RecordBytes(kind_);
  buffer_.resize(buffer_.size() + (AlignedTo4(records_end) - records_end), 0);
  Flush();
  sink_.Write(large_.data(), large_.size() * sizeof(LargeCount));
  // Turns counts into first positions. With 2, 0 and 3 hashes in the first three ranges, the slots
  // 0, 2, 0, 3 become 0, 2, 2, 5, so the third range is [2, 5). It must run upwards, as each step
  // adds the sum before it.
  for (std::uint32_t p = 0; p < kTablePrefixes; ++p) directory_[p + 1] += directory_[p];
  sink_.Write(directory_.data(), directory_.size() * sizeof(std::uint32_t));
  TableHeader header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.version = kHashTableVersion;
  header.kind = static_cast<std::uint32_t>(kind_);
  header.count = count_;
  header.large_count = large_.size();
  header.flags = kFlagSortedUnique;
  // Computed after the other fields are set, since it covers them all.
  header.checksum = Checksum(header);
  // Written last: an image cut off earlier still has the zeroed header, which FromImage refuses
  // for its magic.
  sink_.WriteAt(0, &header, sizeof header);
  return count_;
}

}  // namespace checkpass::server
