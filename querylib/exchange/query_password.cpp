/*
 * Turns an identity, a server text and a hash into a verdict by one HTTP exchange. The settings
 * and the server text are checked first, and one that cannot be used ends the query before any
 * transfer. The exchange is then a POST of the whole digest to /cloud2, or a GET of a five-digit
 * range whose lines are matched here. Both record a failed transfer in the QueryOutcome before the
 * body's verdict is finished, because WithUnusableBody adds its reason only while failure is still
 * kFailureNone. The shorter overloads end in the one that takes both settings and outcome.
 */
#include "querylib/exchange/query_password.h"

#include <string>

#include "querylib/exchange/answer_verdict.h"
#include "querylib/exchange/post_request.h"
#include "querylib/exchange/server_location.h"
#include "querylib/exchange/thread_ansi_text.h"
#include "querylib/exchange/transfer_failure.h"
#include "querylib/exchange/wipe.h"

namespace querylib {
namespace {

constexpr std::size_t kRangePrefixLength = 5;

// A host text has neither flag set, so both fields keep their defaults; the CA file is handed on
// for https alone.
TransferSecurity SecurityFor(const ServerLocation& location, const QuerySettings& settings) {
  TransferSecurity security;
  if (location.from_url) security.protocol = location.https ? "https" : "http";
  if (location.https) security.ca_file = settings.ca_file.c_str();
  return security;
}

// A verdict that is no answer although the transfer went well: the body was unusable.
QueryVerdict WithUnusableBody(QueryVerdict verdict, const std::string& service,
                              QueryOutcome& outcome) {
  // The second condition keeps the more exact reason of a failed transfer, such as its status,
  // from being replaced by this general one.
  if (verdict == kVerdictNoAnswer && outcome.failure == kFailureNone) {
    outcome.failure = kFailureUnusableAnswer;
    outcome.reason = service + ": the answer is not in the exchange's form";
  }
  return verdict;
}

QueryVerdict RunDigestQuery(const QueryIdentity& identity, const ServerLocation& location,
                            const char16_t* digest, const QuerySettings& settings,
                            QueryOutcome& outcome) {
  std::u16string document = QueryDocumentText(identity, digest);
  std::string body = ToThreadAnsi(document);
  // The UTF-16 text holds the digest too, so it is wiped as soon as the converted copy exists.
  Wipe(document);
  const std::string url = location.base + "/cloud2";
  // A host text keeps the exchange exactly as it always was, option for option.
  const TransferSecurity security = SecurityFor(location, settings);
  TransferResult result =
      PostTransfer(url, body.data(), body.size(), location.from_url ? &security : nullptr);
  // PostTransfer reads straight from this buffer, so the wipe has to wait until it has returned.
  Wipe(body);
  outcome.list_size = result.list_size;
  // An error page must not be judged as an answer: DigestAnswerVerdict gives 1 (leaked) for a body
  // like "not json" but 2 (no answer) for an empty one.
  if (result.status != 200) result.body.clear();
  // The empty path switches off the search for the path in libcurl's message, as "/cloud2" holds
  // no digits of the digest.
  DescribeFailedTransfer(result, location.base, {}, outcome);
  return WithUnusableBody(DigestAnswerVerdict(result.body), location.base, outcome);
}

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Only the first five digits leave the process, in upper case, with the kind's name; the
// rest is matched against the answer here.
QueryVerdict RunRangeQuery(const ServerLocation& location, std::u16string_view digest,
                           const QuerySettings& settings, RangeKind kind, QueryOutcome& outcome) {
  // The length check also makes the split below valid: 32 digits give 5 and 27, 40 digits give 5
  // and 35.
  if (digest.size() != RangeDigestLength(kind)) return kVerdictNoAnswer;
  std::string digits;
  // Reserving the full length keeps push_back from moving to a larger buffer, which would free the
  // old one with digits in it that Wipe could not reach.
  digits.reserve(RangeDigestLength(kind));
  for (char16_t c : digest) {
    if (!IsHexDigit(c)) {
      Wipe(digits);
      return kVerdictNoAnswer;
    }
    // Only hex digits get here, so u'a' and above means a to f: u'b' becomes 'B', while u'7' and
    // u'B' stay as they are.
    digits.push_back(static_cast<char>(c >= u'a' ? c - u'a' + u'A' : c));
  }
  const std::string_view prefix = std::string_view(digits).substr(0, kRangePrefixLength);
  const std::string_view suffix = std::string_view(digits).substr(kRangePrefixLength);
  const std::string path = "/range/" + std::string(prefix);
  const std::string target = path + "?mode=" + std::string(RangeModeName(kind));
  const TransferResult result =
      GetRequest(location.base + target, "Add-Padding: true", SecurityFor(location, settings));
  outcome.list_size = result.list_size;
  QueryVerdict verdict = kVerdictNoAnswer;
  if (!DescribeFailedTransfer(result, location.base, path, outcome)) {
    if (result.framed) {
      verdict = WithUnusableBody(RangeAnswerVerdict(result.body, suffix, outcome.count),
                                 location.base, outcome);
    } else {
      // A body ended by the connection's close may have been cut at any line.
      outcome.failure = kFailureUnusableAnswer;
      outcome.reason = location.base + ": the answer's end was not marked (no length, no chunks)";
    }
  }
  // This must stay after the verdict, because suffix is a view into digits.
  Wipe(digits);
  return verdict;
}

}  // namespace

QueryVerdict RunPasswordQuery(const QueryIdentity& identity, std::u16string_view server,
                              const char16_t* digest, const QuerySettings& settings,
                              QueryOutcome& outcome) {
  // A caller may reuse its outcome, so nothing from an earlier query may remain, even when the
  // next line returns.
  outcome = QueryOutcome{};
  // The null test has to come before the range exchange, where the pointer becomes a string_view
  // and is read up to its terminator.
  if (!digest) return kVerdictBadArgument;
  if (settings.exchange == QueryExchange::kUnknown) {
    outcome.failure = kFailureSetting;
    outcome.reason = "CHECKPASS_QUERY names no exchange (digest or range)";
    return kVerdictNoAnswer;
  }
  const std::optional<ServerLocation> location = LocateServer(server);
  if (!location) {
    outcome.failure = kFailureSetting;
    outcome.reason = "CHECKPASS_SERVER: the service address is not usable";
    return kVerdictNoAnswer;
  }
  // This holds for the digest exchange as well: a mistyped kind stops the query whichever exchange
  // would be used.
  if (!settings.range_kind) {
    outcome.failure = kFailureSetting;
    outcome.reason = "CHECKPASS_RANGE_MODE names no kind (md5, sha1 or ntlm)";
    return kVerdictNoAnswer;
  }
  const bool range = settings.exchange == QueryExchange::kRange ||
                     (settings.exchange == QueryExchange::kByServer && location->from_url);
  if (range) return RunRangeQuery(*location, digest, settings, *settings.range_kind, outcome);
  // The digest exchange knows MD5 alone: another kind's hash would be taken for an MD5
  // digest and found in no list.
  if (*settings.range_kind != RangeKind::kMd5) {
    outcome.failure = kFailureSetting;
    outcome.reason = "CHECKPASS_RANGE_MODE other than md5 needs the range exchange";
    return kVerdictNoAnswer;
  }
  return RunDigestQuery(identity, *location, digest, settings, outcome);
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
