#include "http/range_reply.h"

#include <strings.h>

#include <vector>

#include "store/mapped_read_guard.h"
#include "store/range_answer.h"
#include "store/range_padding.h"

namespace checkpass::server {

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// If-None-Match compares entity tags weakly: "W/" is ignored on both sides.
bool NoneMatchNames(std::string_view header, std::string_view tag) {
  while (!header.empty()) {
    const std::size_t comma = header.find(',');
    std::string_view candidate = Trim(header.substr(0, comma));
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    if (candidate == "*") return true;
    if (candidate.starts_with("W/")) candidate.remove_prefix(2);
    if (candidate == tag) return true;
  }
  return false;
}

bool AsksForPadding(const RequestHeaders& headers) {
  const auto value = headers.Find("Add-Padding");
  return value && value->size() == 4 && ::strncasecmp(value->data(), "true", 4) == 0;
}

}  // namespace

std::optional<ServiceReply> RangeReply(const LeakSet& leaks, DigestKind kind, std::uint32_t prefix,
                                       const RequestHeaders& headers, const RangeCaching& caching) {
  // Kept from request to request so that answering does not allocate it each time. A
  // failed read of the mapping happens between appends, never inside one.
  thread_local std::vector<RangeEntry> entries;
  if (!GuardMappedReads([&] { leaks.CollectRange(kind, prefix, entries); })) return std::nullopt;

  const bool padded = AsksForPadding(headers);
  const std::string tag = RangeEntityTag(kind, prefix, entries);
  ServiceReply reply;
  reply.headers = {
      {"Cache-Control", padded ? caching.padded : caching.shared},
      {"ETag", padded ? "W/" + tag : tag},
      {"Vary", "Add-Padding"},
  };
  if (const auto none_match = headers.Find("If-None-Match");
      none_match && NoneMatchNames(*none_match, tag)) {
    reply.status = 304;
    return reply;
  }
  reply.headers.emplace_back("Content-Type", "text/plain");
  AppendRangeLines(kind, entries, reply.body);
  if (padded) {
    reply.body =
        PadRangeAnswer(reply.body, RangeSuffixDigits(kind), PaddingRandom::ForThisThread());
  }
  return reply;
}

}  // namespace checkpass::server
