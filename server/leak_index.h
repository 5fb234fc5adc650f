// The binary leak index: a digest set written to a file that loads by mapping it, without
// parsing, so that even a list of a billion digests starts in seconds.
//
// Layout, little-endian:
//   header, 64 bytes: magic "CPLEAKIX", u32 version (1), u32 bucket bits, u64 digest count,
//     u64 flags (bit 0: digests sorted and unique), 24 reserved zero bytes, u64 FNV-1a
//     checksum of the 56 bytes before it;
//   bucket table: 2^bits + 1 u64 start positions;
//   digests: count sorted unique 16-byte digests.
#pragma once

#include <stdexcept>
#include <string>

#include "digest_set.h"

namespace checkpass::server {

// An index file that is not one, is truncated or is corrupt, or cannot be read or written.
class LeakIndexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the set to path atomically: a temporary file beside it, renamed over path.
void WriteLeakIndex(const std::string& path, const DigestSet& set);

// Maps and validates the index at path (magic, version, header checksum, exact size, the
// bucket table's order and bounds). Digest order inside buckets is trusted to the flag.
DigestSet LoadLeakIndex(const std::string& path);

}  // namespace checkpass::server
