// Gathering the leaked digests named on the command line.
#pragma once

#include <string>
#include <vector>

#include "digest_set.h"
#include "leak_set.h"

namespace checkpass::server {

// The digests of all text lists as one set; throws FileError for a list that cannot be read.
DigestSet ReadTextLeakLists(const std::vector<std::string>& paths);

// The text lists' digests (when any are named) and every index; throws FileError or
// LeakIndexError.
LeakSet LoadLeakSources(const std::vector<std::string>& leak_lists,
                        const std::vector<std::string>& indexes);

}  // namespace checkpass::server
