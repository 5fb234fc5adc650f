#include "http/request_handler.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "store/mapped_read_guard.h"
#include "http/query_request.h"
#include "store/range_answer.h"
#include "http/range_mode.h"

namespace checkpass::server {

namespace {

constexpr std::string_view kQueryPath = "/cloud2";
constexpr std::string_view kRangePath = "/range/";

constexpr std::string_view kLeakedAnswer = R"({"data":{"info":[{"report":{"trust":"no"}}]}})";
constexpr std::string_view kNotLeakedAnswer = R"({"data":{"info":[{"report":{"trust":"yes"}}]}})";

ServiceReply Reply(unsigned status, std::string_view body, const char* content_type) {
  ServiceReply reply;
  reply.status = status;
  reply.headers.emplace_back("Content-Type", content_type);
  reply.body = body;
  return reply;
}

ServiceReply Text(unsigned status, std::string_view body) {
  return Reply(status, body, "text/plain; charset=utf-8");
}

ServiceReply NotFound() {
  return Text(404, "not found: the service answers POST /cloud2 and GET /range/XXXXX\n");
}

ServiceReply MethodNotAllowed(std::string_view allowed, std::string_view text) {
  ServiceReply reply = Text(405, text);
  reply.headers.emplace_back("Allow", allowed);
  return reply;
}

bool IsRangeMethod(std::string_view method) {
  return method == "GET" || method == "HEAD" || method == "OPTIONS";
}

// Browser pages of any origin may ask for ranges, padded ones included.
void AllowAnyOrigin(ServiceReply& reply) {
  reply.headers.emplace_back("Access-Control-Allow-Origin", "*");
}

ServiceReply CorsPreflight() {
  ServiceReply reply;
  reply.status = 204;
  AllowAnyOrigin(reply);
  reply.headers.emplace_back("Access-Control-Allow-Methods", "GET, HEAD, OPTIONS");
  reply.headers.emplace_back("Access-Control-Allow-Headers", "Add-Padding, If-None-Match");
  reply.headers.emplace_back("Access-Control-Max-Age", "86400");
  return reply;
}

std::string KindsHeld(const LeakSet& leaks) {
  std::string names;
  for (const DigestKind kind : kAllDigestKinds) {
    if (!leaks.Holds(kind)) continue;
    if (!names.empty()) names += ", ";
    names += DigestKindName(kind);
  }
  return names.empty() ? "none" : names;
}

// The declared body length is over the limit (an unreadable one is left to the reading).
bool DeclaresTooLargeBody(const RequestHeaders& headers, std::size_t limit) {
  const auto text = headers.Find("Content-Length");
  if (!text) return false;
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), length);
  return error == std::errc::result_out_of_range || (error == std::errc() && length > limit);
}

// Every answer from the list says how many digests the list holds, so that a client can
// tell its user what was asked.
ServiceReply WithListSize(ServiceReply reply, const LeakSet& leaks, DigestKind kind) {
  reply.headers.emplace_back(kListSizeHeader, std::to_string(leaks.size(kind)));
  return reply;
}

}  // namespace

RequestHandler::RequestHandler(const LeakStore& leaks, RequestHandlerOptions options)
    : leaks_(leaks), options_(options), caching_(options.max_age_seconds) {}

std::optional<ServiceReply> RequestHandler::Screen(const ServiceRequest& request) const {
  if (request.path == kQueryPath) {
    if (request.method != "POST") {
      return MethodNotAllowed("POST", "method not allowed: use POST\n");
    }
  } else if (request.path.starts_with(kRangePath)) {
    if (!IsRangeMethod(request.method)) {
      return MethodNotAllowed("GET, HEAD, OPTIONS", "method not allowed: use GET\n");
    }
    if (!ParseRangePrefix(request.path.substr(kRangePath.size()))) {
      ServiceReply reply = Text(400, "bad request: a range is named by five hexadecimal digits\n");
      AllowAnyOrigin(reply);
      return reply;
    }
    const auto kind = RangeKindOfQuery(request.query, DigestKind::kMd5);
    if (const auto* reason = std::get_if<std::string>(&kind)) {
      ServiceReply reply = Text(400, "bad request: " + *reason + "\n");
      AllowAnyOrigin(reply);
      return reply;
    }
  } else {
    return NotFound();
  }
  if (DeclaresTooLargeBody(request.headers, options_.max_body_bytes)) return BodyTooLarge();
  return std::nullopt;
}

ServiceReply RequestHandler::Answer(const ServiceRequest& request, std::string_view body) const {
  // Screened again, so that no caller can reach an answer past a refusal.
  if (auto refusal = Screen(request)) return std::move(*refusal);
  const LeakStore::Lease lease = leaks_.Current();
  const LeakSet& leaks = *lease;
  if (leaks.unusable()) return IndexUnreadable();
  std::optional<ServiceReply> reply = AnswerFrom(leaks, request, body);
  // Looked at after the lookup: a file written in place before or during it gives no
  // answer, however its pages read.
  if (leaks.AnyChangedInPlace()) {
    leaks.MarkUnusable();
    reply.reset();
  }
  if (!reply) return IndexUnreadable();
  return std::move(*reply);
}

std::optional<ServiceReply> RequestHandler::AnswerFrom(const LeakSet& leaks,
                                                       const ServiceRequest& request,
                                                       std::string_view body) const {
  if (request.path != kQueryPath) return AnswerRange(request, leaks);
  const auto result = ReadQueryDigest(body);
  if (const auto* problem = std::get_if<RequestProblem>(&result)) {
    return Text(400, DescribeRequestProblem(*problem));
  }
  const auto& digest = std::get<Md5Digest>(result);
  bool leaked = false;
  if (!GuardMappedReads([&] { leaked = leaks.Contains(digest); })) return std::nullopt;
  return WithListSize(Reply(200, leaked ? kLeakedAnswer : kNotLeakedAnswer, "application/json"),
                      leaks, DigestKind::kMd5);
}

std::optional<ServiceReply> RequestHandler::AnswerRange(const ServiceRequest& request,
                                                        const LeakSet& leaks) const {
  if (request.method == "OPTIONS") return CorsPreflight();
  const std::uint32_t prefix = *ParseRangePrefix(request.path.substr(kRangePath.size()));
  const DigestKind kind =
      std::get<DigestKind>(RangeKindOfQuery(request.query, leaks.default_kind()));
  ServiceReply reply;
  if (!leaks.Holds(kind)) {
    reply = Text(400, "bad request: this service holds no " + std::string(DigestKindName(kind)) +
                          " hashes (it holds " + KindsHeld(leaks) + ")\n");
  } else if (auto answer = RangeReply(leaks, kind, prefix, request.headers, caching_)) {
    reply = WithListSize(std::move(*answer), leaks, kind);
  } else {
    return std::nullopt;
  }
  AllowAnyOrigin(reply);
  return reply;
}

ServiceReply RequestHandler::IndexUnreadable() const {
  // One line a minute at most, however many queries fail.
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
  std::int64_t last = last_index_warning_.load(std::memory_order_relaxed);
  if (now - last >= 60 &&
      last_index_warning_.compare_exchange_strong(last, now, std::memory_order_relaxed)) {
    std::fputs(
        "checkpass-server: an index file changed in place while served and cannot be read; "
        "replace index files by renaming a new file over them, then reload with SIGHUP\n",
        stderr);
  }
  ServiceReply reply = Text(503, "service unavailable: the leak index cannot be read\n");
  reply.headers.emplace_back("Retry-After", "60");
  return reply;
}

ServiceReply RequestHandler::BodyTooLarge() const {
  return Text(413, "request body too large\n");
}

ServiceReply RequestHandler::Malformed(std::string_view reason) const {
  return Text(400, "bad request: " + std::string(reason) + "\n");
}

bool RequestHandler::DeclaresBodyOverLimit(const RequestHeaders& headers) const {
  return DeclaresTooLargeBody(headers, options_.max_body_bytes);
}

ServiceReply RequestHandler::Handle(const ServiceRequest& request, std::string_view body) const {
  if (auto refusal = Screen(request)) return std::move(*refusal);
  if (body.size() > options_.max_body_bytes) return BodyTooLarge();
  return Answer(request, body);
}

}  // namespace checkpass::server
