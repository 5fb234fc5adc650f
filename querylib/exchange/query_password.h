// One password query from identity and digest to verdict code, by the exchange that the
// library's settings choose.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "querylib/cloud_scan.h"

#include "querylib/exchange/query_document.h"
#include "querylib/exchange/query_settings.h"

namespace querylib {

// What a query found beyond its verdict (see QueryDetails).
struct QueryOutcome {
  QueryFailure failure = kFailureNone;
  std::string reason;           // UTF-8; never the digest or anything derived from it
  std::uint64_t count = 0;      // times seen, when a leaked answer gave it
  std::uint64_t list_size = 0;  // digests the service holds, when it said
};

// kVerdictBadArgument for a null digest (nothing sent), kVerdictNotLeaked, kVerdictLeaked
// (or, in the digest exchange, an unusable 200 answer), kVerdictNoAnswer. server is
// "host[:port]" (the host part of "http://" server "/cloud2") or an http:// or https:// URL;
// a URL that is not usable, or an exchange the settings do not name, gives kVerdictNoAnswer
// with nothing sent. The range exchange takes the digest as the hexadecimal text of the
// settings' kind of hash (32 digits for MD5 and NTLM, 40 for SHA-1) and fills outcome.count
// from a leaked answer; a kind other than MD5 with the digest exchange sends nothing.
QueryVerdict RunPasswordQuery(const QueryIdentity& identity, std::u16string_view server,
                              const char16_t* digest, const QuerySettings& settings,
                              QueryOutcome& outcome);

// The same, without the outcome.
QueryVerdict RunPasswordQuery(const QueryIdentity& identity, std::u16string_view server,
                              const char16_t* digest, const QuerySettings& settings);

// The same with the settings read from the environment now.
QueryVerdict RunPasswordQuery(const QueryIdentity& identity, std::u16string_view server,
                              const char16_t* digest, QueryOutcome& outcome);
QueryVerdict RunPasswordQuery(const QueryIdentity& identity, std::u16string_view server,
                              const char16_t* digest);

}  // namespace querylib
