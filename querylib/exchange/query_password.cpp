#include "querylib/exchange/query_password.h"

#include <string>

#include "querylib/exchange/answer_verdict.h"
#include "querylib/exchange/post_request.h"
#include "querylib/exchange/server_location.h"
#include "querylib/exchange/thread_ansi_text.h"

namespace querylib {
namespace {

constexpr std::size_t kRangePrefixLength = 5;

TransferSecurity SecurityFor(const ServerLocation& location, const QuerySettings& settings) {
  TransferSecurity security;
  if (location.from_url) security.protocol = location.https ? "https" : "http";
  if (location.https) security.ca_file = settings.ca_file.c_str();
  return security;
}

QueryVerdict RunDigestQuery(const QueryIdentity& identity, const ServerLocation& location,
                            const char16_t* digest, const QuerySettings& settings) {
  const std::string body = ToThreadAnsi(QueryDocumentText(identity, digest));
  const std::string url = location.base + "/cloud2";
  // A host text keeps the exchange exactly as it always was, option for option.
  const std::string answer = location.from_url ? PostRequest(url, body.data(), body.size(),
                                                             SecurityFor(location, settings))
                                               : PostRequest(url, body.data(), body.size());
  return DigestAnswerVerdict(answer);
}

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Only the first five digits leave the process, in upper case, with the kind's name; the
// rest is matched against the answer here.
QueryVerdict RunRangeQuery(const ServerLocation& location, std::u16string_view digest,
                           const QuerySettings& settings, RangeKind kind, QueryOutcome& outcome) {
  if (digest.size() != RangeDigestLength(kind)) return kVerdictNoAnswer;
  std::string digits;
  for (char16_t c : digest) {
    if (!IsHexDigit(c)) return kVerdictNoAnswer;
    digits.push_back(static_cast<char>(c >= u'a' ? c - u'a' + u'A' : c));
  }
  const std::string_view prefix = std::string_view(digits).substr(0, kRangePrefixLength);
  const std::string_view suffix = std::string_view(digits).substr(kRangePrefixLength);
  const std::string target =
      "/range/" + std::string(prefix) + "?mode=" + std::string(RangeModeName(kind));
  const TransferResult result =
      GetRequest(location.base + target, "Add-Padding: true", SecurityFor(location, settings));
  if (!result.complete || result.status != 200) return kVerdictNoAnswer;
  return RangeAnswerVerdict(result.body, suffix, outcome.count);
}

}  // namespace

QueryVerdict RunPasswordQuery(const QueryIdentity& identity, std::u16string_view server,
                              const char16_t* digest, const QuerySettings& settings,
                              QueryOutcome& outcome) {
  outcome = QueryOutcome{};
  if (!digest) return kVerdictBadArgument;
  if (settings.exchange == QueryExchange::kUnknown) {
    outcome.failure = kFailureSetting;
    outcome.reason = "CHECKPASS_QUERY names no exchange (digest or range)";
    return kVerdictNoAnswer;
  }
  const std::optional<ServerLocation> location = LocateServer(server);
  if (!location) {
    outcome.failure = kFailureSetting;
    outcome.reason = "the service address is not usable";
    return kVerdictNoAnswer;
  }
  if (!settings.range_kind) {
    outcome.failure = kFailureSetting;
    outcome.reason = "CHECKPASS_RANGE_MODE names no kind (md5, sha1 or ntlm)";
    return kVerdictNoAnswer;
  }
  if (settings.exchange == QueryExchange::kRange)
    return RunRangeQuery(*location, digest, settings, *settings.range_kind, outcome);
  // The digest exchange knows MD5 alone: another kind's hash would be taken for an MD5
  // digest and found in no list.
  if (*settings.range_kind != RangeKind::kMd5) {
    outcome.failure = kFailureSetting;
    outcome.reason = "CHECKPASS_RANGE_MODE other than md5 needs the range exchange";
    return kVerdictNoAnswer;
  }
  return RunDigestQuery(identity, *location, digest, settings);
}

QueryVerdict RunPasswordQuery(const QueryIdentity& identity, std::u16string_view server,
                              const char16_t* digest, const QuerySettings& settings) {
  QueryOutcome outcome;
  return RunPasswordQuery(identity, server, digest, settings, outcome);
}

QueryVerdict RunPasswordQuery(const QueryIdentity& identity, std::u16string_view server,
                              const char16_t* digest, QueryOutcome& outcome) {
  return RunPasswordQuery(identity, server, digest, ReadQuerySettings(), outcome);
}

QueryVerdict RunPasswordQuery(const QueryIdentity& identity, std::u16string_view server,
                              const char16_t* digest) {
  QueryOutcome outcome;
  return RunPasswordQuery(identity, server, digest, outcome);
}

}  // namespace querylib
