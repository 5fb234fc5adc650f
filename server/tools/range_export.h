// The range answers written as static files, so that any static web server, object store
// or CDN can serve the range exchange: DIR/KIND/range/XXXXX for each kind held (md5, sha1,
// ntlm) and every prefix that holds hashes of it (five upper-case hexadecimal digits, the
// unpadded lines the service answers), and DIR/range a link to the default kind's folder,
// for requests without a mode. A prefix without a file is an empty range; the shipped nginx
// configuration answers it with an empty 200, and maps mode= to the kind's folder.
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
  std::uint64_t ranges = 0;       // files written, of the default kind
  std::uint64_t digests = 0;      // lines written, of the default kind
  std::vector<DigestKind> kinds;  // the trees written
};

// Throws ExportError, saying why, or LoadStopped, with nothing left at folder or beside it.
ExportSummary ExportRanges(const LeakSet& leaks, const std::string& folder,
                           const LoadControl& control = {});

}  // namespace checkpass::server
