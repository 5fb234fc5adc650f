// The arguments of checkpass-server sync:
//   sync DIR --from URL [--mode sha1|ntlm] [--parallel N] [--retries N] [--retry-delay MS]
//        [--ca-file FILE] [--ranges FIRST-LAST]
// --ranges (five hexadecimal digits each, e.g. 00000-000FF) limits the run to a part of the
// prefixes: for tests and partial mirrors.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/range_sync.h"

namespace checkpass::server {

struct SyncCommand {
  std::string folder;
  SyncOptions options;
};

class SyncUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments after "sync"; throws SyncUsageError saying what is wrong.
SyncCommand ParseSyncArguments(std::span<const std::string_view> arguments);

}  // namespace checkpass::server
