// Gathering the leaked digests named on the command line.
#pragma once

#include <optional>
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

// The SHA-1 and NTLM hashes of the text lists, each kind a table in memory: the lists'
// passwords hashed, and the lists of SHA-1 hashes.
std::vector<HashTable> ReadTextListTables(const std::vector<std::string>& paths,
                                          const LoadControl& control = {});

// The text lists' hashes of every kind (when any are named) and every index, and the kind
// answered to a range request without a mode: default_kind when given (refused when no
// source holds it), else the only kind held, else MD5 when held (a text list gives every
// kind, and clients before kinds mean MD5), else SHA-1. Throws FileError, SourceError,
// LeakIndexError or LoadStopped.
LeakSet LoadLeakSources(const std::vector<std::string>& leak_lists,
                        const std::vector<std::string>& indexes, const LoadControl& control = {},
                        std::optional<DigestKind> default_kind = std::nullopt);

}  // namespace checkpass::server
