// Gathering the leaked digests named on the command line.
#pragma once

#include <string>
#include <vector>

#include "store/digest_set.h"
#include "store/leak_set.h"
#include "store/load_control.h"

namespace checkpass::server {

// The digests of all text lists as one set; throws FileError for a list that cannot be
// read, LoadStopped when stopped. A list that yields no entry gets a warning on stderr.
DigestSet ReadTextLeakLists(const std::vector<std::string>& paths, const LoadControl& control = {},
                            SpareRoom spare = SpareRoom::kRelease);

// The text lists' digests (when any are named) and every index; throws FileError,
// LeakIndexError or LoadStopped.
LeakSet LoadLeakSources(const std::vector<std::string>& leak_lists,
                        const std::vector<std::string>& indexes, const LoadControl& control = {});

}  // namespace checkpass::server
