// The binary leak index: a digest set written to a file that loads by mapping it, without
// parsing, so that even a list of a billion digests starts in seconds.
//
// Layout, little-endian, exactly 64 + 16 x count bytes, or 64 + 20 x count with counts:
//   header, 64 bytes: magic "CPLEAKIX", u32 version (3), u32 zero, u64 digest count,
//     u64 flags (bit 0: digests sorted and unique; bit 1: a count column follows them),
//     24 zero bytes, u64 FNV-1a checksum of the 56 bytes before it;
//   digests: count sorted unique 16-byte digests;
//   counts: count u32, one a digest in the same order, when flag bit 1 is set (without it
//     every digest counts 1).
// Older versions are refused, to be built again: version 1 had a bucket table between the
// header and the digests, version 2 kept no counts and predates the range exchange.
// "checkpass-server index" writes version 4 (hash_table.h), of any kind and more compact;
// version 3 stays readable, as MD5, and is what WriteLeakIndex writes.
#pragma once

#include <stdexcept>
#include <string>

#include "store/digest_set.h"
#include "store/leak_set.h"
#include "store/load_control.h"

namespace checkpass::server {

// An index file that is not one, is truncated or is corrupt, or cannot be read or written.
class LeakIndexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the set to path atomically: a temporary file beside it ("path.tmp-XXXXXX"),
// renamed over path; the temporary file is removed when the write fails or is stopped
// (LoadStopped). Temporary files of that pattern that an earlier, killed run left beside
// path are removed first, unless a running build still holds them.
void WriteLeakIndex(const std::string& path, const DigestSet& set, const LoadControl& control = {});

// Removes the temporary files that interrupted builds of path left beside it: "path.tmp-"
// and six letters or digits, regular files that no running build holds locked.
void RemoveStaleIndexTemporaries(const std::string& path);

// Maps and validates the index at path (magic, version, header checksum, the sorted flag,
// exact size). Digest order is trusted to the flag: checking it would read the whole file,
// and a corrupt order only gives wrong answers, never a read outside the file.
DigestSet LoadLeakIndex(const std::string& path);

// Maps the index at path into leaks: a version-3 index as MD5 digests, a version-4 one as
// the table of the kind its header names (see hash_table.h). Throws LeakIndexError, for an
// unknown version with what to do about it.
void AddLeakIndex(const std::string& path, LeakSet& leaks);

}  // namespace checkpass::server
