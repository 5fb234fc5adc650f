// The service's request handler without a socket: method, path, headers and body in,
// status, headers and body out, over a small leak list.
//
// Input: the method, the path and up to eight "name: value" headers, each ended by a line
// feed, an empty line, then the body.
//
// Beyond "no crash": the status is one the service gives; a refusal that Screen makes
// before the body is the one Handle gives; a 200 range answer is lines that the client
// accepts, and finds every listed digest of that range in; a 200 digest answer is the
// verdict the client reads as the list's (leaked exactly when the digest is listed).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "store/digest.h"
#include "fuzz/support/fuzz_input.h"
#include "store/leak_set.h"
#include "store/md5_hasher.h"
#include "http/query_request.h"
#include "querylib/exchange/answer_verdict.h"
#include "store/range_answer.h"
#include "http/request_handler.h"
#include "store/text_leak_list.h"

namespace {

using namespace checkpass::server;
using fuzzing::Expect;
constexpr const char* kTarget = "request_handler";

// Two digests in range ABCDE (one counted), one in the next range, and two passwords.
constexpr std::string_view kList =
    "letmein\n"
    "correct horse\n"
    "abcde0123456789abcdef0123456789a:5\n"
    "ABCDEFFFFFFFFFFFFFFFFFFFFFFFFFF0\n"
    "ABCDF00000000000000000000000000F:2\n";

struct Service {
  Service() : store(Leaks()), handler(store, RequestHandlerOptions{4096, 60}) {}
  static LeakSet Leaks() {
    Md5Hasher hasher;
    LeakEntries entries;
    ParseTextLeakList(kList, hasher, entries);
    listed = entries.digests;
    LeakSet set;
    set.Add(DigestSet::FromEntries(std::move(entries)));
    return set;
  }
  static inline std::vector<Md5Digest> listed;
  LeakStore store;
  RequestHandler handler;
};

bool Listed(const Md5Digest& digest) {
  for (const Md5Digest& d : Service::listed) {
    if (d == digest) return true;
  }
  return false;
}

void CheckRangeAnswer(std::string_view path, const ServiceReply& reply) {
  const auto prefix = ParseRangePrefix(path.substr(7));
  Expect(prefix.has_value(), kTarget, "a range answer for a path that names no range");
  Expect(querylib::RangeAnswerVerdict(reply.body, std::string(27, '0')) != 2, kTarget,
         "the client does not accept a range answer");
  for (const Md5Digest& digest : Service::listed) {
    if (RangePrefixOf(digest) != *prefix) continue;
    const std::string suffix = DigestToHex(digest).substr(5);
    Expect(querylib::RangeAnswerVerdict(reply.body, suffix) == 1, kTarget,
           "a listed digest is missing from its range answer");
  }
}

void CheckDigestAnswer(std::string_view body, const ServiceReply& reply) {
  const auto digest = ReadQueryDigest(body);
  Expect(std::holds_alternative<Md5Digest>(digest), kTarget,
         "a digest answer for a request without a digest");
  const bool leaked = Listed(std::get<Md5Digest>(digest));
  Expect(querylib::DigestAnswerVerdict(reply.body) == (leaked ? 1 : 0), kTarget,
         "the client reads a digest answer other than the list says");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Service service;
  fuzzing::FuzzInput input(data, size);
  const std::string_view method = input.Until('\n');
  const std::string_view path = input.Until('\n');
  std::vector<std::pair<std::string, std::string>> headers;
  for (int i = 0; i < 8; ++i) {
    const std::string_view line = input.Until('\n');
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    const std::string_view name = line.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? "" : line.substr(colon + 1);
    while (value.starts_with(' ')) value.remove_prefix(1);
    headers.emplace_back(name, value);
  }
  const std::string_view body = input.Rest();
  const HeaderList header_list(std::move(headers));
  const ServiceRequest request{method, path, header_list};

  const auto refusal = service.handler.Screen(request);
  const ServiceReply reply = service.handler.Handle(request, body);
  switch (reply.status) {
    case 204:
      // The CORS preflight of a range, and nothing else.
      Expect(method == "OPTIONS" && path.starts_with("/range/"), kTarget,
             "204 for other than a range's preflight");
      break;
    case 200:
    case 304:
    case 400:
    case 404:
    case 405:
    case 413:
      break;
    default:
      fuzzing::PropertyFailed(kTarget, "a status the service never gives");
  }
  if (refusal) {
    Expect(reply.status == refusal->status && reply.body == refusal->body, kTarget,
           "Handle gave other than Screen's refusal");
    return 0;
  }
  if (reply.status == 200) {
    if (path == "/cloud2") {
      CheckDigestAnswer(body, reply);
    } else if (method == "GET") {
      CheckRangeAnswer(path, reply);
    }
  }
  return 0;
}
