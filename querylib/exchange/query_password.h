// One password query from identity and digest to verdict code.
#pragma once

#include <cstdint>
#include <string_view>

#include "querylib/exchange/query_document.h"

namespace querylib {

// -1 for a null digest (nothing sent), 0 not leaked, 1 leaked or an unusable 200 answer,
// 2 no usable answer. server is the host part of "http://" server "/cloud2".
std::int32_t RunPasswordQuery(const QueryIdentity& identity, std::u16string_view server,
                              const char16_t* digest);

}  // namespace querylib
