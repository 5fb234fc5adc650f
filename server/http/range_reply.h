// The service's answer to GET /range/XXXXX of a kind: the range's lines, padded when the request
// asks with "Add-Padding: true", with caching headers and revalidation by entity tag.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/leak_set.h"
#include "http/service_exchange.h"

namespace checkpass::server {

// The Cache-Control values of range answers. An unpadded answer is the same for everyone
// and may be kept by any cache. A padded one is kept by the asking client alone: a shared
// cache would hand everyone the one padding it kept, and a range's size would then be the
// same on every answer, which is what padding is there to prevent.
struct RangeCaching {
  explicit RangeCaching(unsigned max_age_seconds)
      : shared("public, max-age=" + std::to_string(max_age_seconds)),
        padded("private, max-age=" + std::to_string(max_age_seconds)) {}
  std::string shared;
  std::string padded;
};

// 200 with the range, or 304 when If-None-Match names its tag (or is "*"). Padded answers
// carry the tag as a weak one: their bytes differ, their meaning does not. None when a
// mapped index could not be read (its file was changed in place).
std::optional<ServiceReply> RangeReply(const LeakSet& leaks, DigestKind kind, std::uint32_t prefix,
                                       const RequestHeaders& headers, const RangeCaching& caching);

}  // namespace checkpass::server
