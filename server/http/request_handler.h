// The service's answers, apart from any socket: method, path, headers and body in, status,
// headers and body out. The HTTP server feeds it from connections; tests and fuzzers call
// it directly.
//
//   POST /cloud2         the digest exchange: whether the request's digest is leaked
//   GET  /range/XXXXX    the range exchange: every listed hash under a 5-digit prefix, of
//                        the kind mode= names (md5, sha1, ntlm; none: the default kind)
//   OPTIONS /range/...   the CORS preflight: any origin, the Add-Padding header allowed
//
// Both answers carry Checkpass-List-Size, the number of digests the list holds.
//
// It never logs or keeps a digest, a prefix or a body.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "store/leak_set.h"
#include "http/range_reply.h"
#include "http/service_exchange.h"

namespace checkpass::server {

// The header of every answer from the list: the number of digests the list holds.
inline constexpr const char kListSizeHeader[] = "Checkpass-List-Size";

struct RequestHandlerOptions {
  std::size_t max_body_bytes = std::size_t{64} * 1024;
  // How long caches may keep range answers.
  unsigned max_age_seconds = 86400;
};

class RequestHandler {
 public:
  // Answers from whatever set leaks holds at each request; leaks must outlive the handler.
  RequestHandler(const LeakStore& leaks, RequestHandlerOptions options);

  // What the request line and headers alone decide, before any body is read: a refusal
  // (404 another path, 405 another method, 400 a range that is not five hexadecimal
  // digits or an unknown mode, 413 a declared body over the limit), or none when the body is to be
  // read and given to Answer.
  std::optional<ServiceReply> Screen(const ServiceRequest& request) const;

  // The answer once the whole body is in: Screen's refusal, if it has one, or the answer.
  ServiceReply Answer(const ServiceRequest& request, std::string_view body) const;

  // The answer when a body of undeclared length grew past the limit.
  ServiceReply BodyTooLarge() const;

  // 400 for a request that cannot be read as one (a bad target, an unknown body framing):
  // reason says what, never quoting the request.
  ServiceReply Malformed(std::string_view reason) const;

  // A whole request at once, as the HTTP server takes it: Screen, the body limit, Answer.
  ServiceReply Handle(const ServiceRequest& request, std::string_view body) const;

  std::size_t max_body_bytes() const { return options_.max_body_bytes; }
  // Whether the request declares a body over the limit (Content-Length).
  bool DeclaresBodyOverLimit(const RequestHeaders& headers) const;

 private:
  // The answer from leaks, or none when a mapped index could not be read.
  std::optional<ServiceReply> AnswerFrom(const LeakSet& leaks, const ServiceRequest& request,
                                         std::string_view body) const;
  // A range (or its preflight), with Access-Control-Allow-Origin: *; 400 for a kind the set
  // does not hold; none when a mapped index could not be read.
  std::optional<ServiceReply> AnswerRange(const ServiceRequest& request,
                                          const LeakSet& leaks) const;
  // 503 when a mapped index could not be read, with a line on stderr asking for a reload.
  ServiceReply IndexUnreadable() const;

  const LeakStore& leaks_;
  RequestHandlerOptions options_;
  RangeCaching caching_;
  // When IndexUnreadable last wrote its line (steady-clock seconds).
  mutable std::atomic<std::int64_t> last_index_warning_{-1000};
};

}  // namespace checkpass::server
