// The range answers written as static files, so that any static web server, object store
// or CDN can serve the range exchange: DIR/KIND/range/XXXXX for each kind held (md5, sha1,
// ntlm) and every prefix that holds hashes of it (five upper-case hexadecimal digits, the
// unpadded lines the service answers), and DIR/range a link to the default kind's folder,
// for requests without a mode. A prefix without a file is an empty range; the shipped nginx
// configuration answers it with an empty 200, and maps mode= to the kind's folder.
//
// Padded (--padded), every file of a kind is padded once to one common length, that of the
// kind's longest range plus the least padding (store/range_padding.h), and
// DIR/KIND/empty-range holds an empty range padded to the same length, which the shipped
// nginx configuration answers for a prefix without a file: every answer of a kind's tree
// then has the same length in bytes (DIR/empty-range links the default kind's).
//
// The tree is written into a fresh folder beside DIR and renamed to DIR once every file is
// written and synced, so DIR is either absent or complete. DIR itself must not exist, or be
// an empty folder: an export never mixes with other files.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/leak_set.h"
#include "store/load_control.h"

namespace checkpass::server {

class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ExportSummary {
  std::uint64_t ranges = 0;         // files written, of the default kind
  std::uint64_t digests = 0;        // lines written, of the default kind
  std::uint64_t padded_length = 0;  // the default kind's length of every file when padded
  std::vector<DigestKind> kinds;    // the trees written
};

// The file of a padded tree that stands for every range without a file of its own.
inline constexpr const char* kPaddedEmptyRangeFile = "empty-range";

// Throws ExportError, saying why, or LoadStopped, with nothing left at folder or beside it.
ExportSummary ExportRanges(const LeakSet& leaks, const std::string& folder,
                           const LoadControl& control = {}, bool padded = false);

}  // namespace checkpass::server
