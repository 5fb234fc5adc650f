// "checkpass-server index": one kind's hashes from list files, folders of ranges and
// standard input into a version-4 index (hash_table.h), in bounded memory. Hashes that come
// in order stream straight into the index; others are sorted in runs of the memory given,
// kept beside the output as temporary files, and merged. The index is written beside its
// name and renamed into place when complete; a failure, a full disk or a stop leaves
// neither it nor a run behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/digest_kind.h"
#include "store/hash_sorter.h"
#include "store/load_control.h"

namespace checkpass::server {

struct IndexBuildSummary {
  std::uint64_t hashes = 0;  // in the index
  std::uint64_t runs = 0;    // sorted runs written (0: the input came in order, or fit)
};

// Throws FileError, SourceError, LeakIndexError or LoadStopped.
IndexBuildSummary BuildLeakIndex(const std::string& output, const std::vector<std::string>& sources,
                                 DigestKind kind, const SortOptions& sort,
                                 const LoadControl& control = {});

}  // namespace checkpass::server
