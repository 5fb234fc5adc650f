// One password query from identity and digest to verdict code, by the exchange that the
// library's settings choose.
#pragma once

#include <cstdint>
#include <string_view>

#include "querylib/exchange/query_document.h"
#include "querylib/exchange/query_settings.h"

namespace querylib {

// -1 for a null digest (nothing sent), 0 not leaked, 1 leaked (or, in the digest exchange,
// an unusable 200 answer), 2 no usable answer. server is "host[:port]" (the host part of
// "http://" server "/cloud2") or an http:// or https:// URL; a URL that is not usable, or
// an exchange the settings do not name, gives 2 with nothing sent.
std::int32_t RunPasswordQuery(const QueryIdentity& identity, std::u16string_view server,
                              const char16_t* digest, const QuerySettings& settings);

// The same with the settings read from the environment now.
std::int32_t RunPasswordQuery(const QueryIdentity& identity, std::u16string_view server,
                              const char16_t* digest);

}  // namespace querylib
