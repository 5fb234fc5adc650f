// The library's own settings, read from the environment at every query so that any
// program that loads the library gets the same exchange:
//   CHECKPASS_QUERY    "digest" or "range"; unset, the range exchange for a URL and the
//                      digest exchange for a host text
//   CHECKPASS_CA_FILE  a PEM file of a private CA that HTTPS services may be verified by
//   CHECKPASS_RANGE_MODE  "md5" (the default), "sha1" or "ntlm": the kind of hash the range
//                      exchange asks for (querylib/range_kind.h)
#pragma once

#include <optional>
#include <string>

#include "querylib/range_kind.h"

namespace querylib {

enum class QueryExchange {
  kByServer,  // the range exchange for a URL, the digest exchange for a host text
  kDigest,    // POST the digest to <base>/cloud2
  kRange,     // GET <base>/range/<the digest's first five digits>, match the rest here
  kUnknown,   // CHECKPASS_QUERY names neither: nothing is sent
};

struct QuerySettings {
  QueryExchange exchange = QueryExchange::kByServer;
  std::string ca_file;                                    // empty: the system's CA store alone
  std::optional<RangeKind> range_kind = RangeKind::kMd5;  // none: the setting names no kind
};

// Unset or empty CHECKPASS_QUERY leaves the choice to the server text (kByServer); the
// names compare without case.
// A name the library does not know is not taken for the digest exchange: asking for the
// range exchange with a typo must not send the whole digest.
QuerySettings ReadQuerySettings();

}  // namespace querylib
