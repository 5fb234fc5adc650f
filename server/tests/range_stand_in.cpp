/*
 * Serves hash ranges over loopback HTTP or HTTPS, with faults on demand, so that a client can be
 * tested against known answers. A test sets bodies and faults by five-digit prefix and points the
 * client at url(). The daemon's threads enter Handle, which reads the mode and headers, lets
 * AnswerFor choose the reply, and builds the MHD response from the returned copy. Ranges, faults
 * and counters share one mutex, so a test may change or read them while requests run.
 */
#include "range_stand_in.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <cstring>
#include <functional>
#include <stdexcept>

namespace checkpass::server::testing {
namespace {

struct CutBody {
  std::string body;
  std::size_t sent_limit;
};

// MHD calls this for the bytes from position on. Once sent_limit is reached it reports an error,
// so the connection breaks before the announced length has arrived.
ssize_t ReadCut(void* cls, std::uint64_t position, char* buffer, std::size_t size) {
  auto* cut = static_cast<CutBody*>(cls);
  if (position >= cut->sent_limit) return MHD_CONTENT_READER_END_WITH_ERROR;
  const std::size_t count = std::min<std::size_t>(size, cut->sent_limit - position);
  std::memcpy(buffer, cut->body.data() + position, count);
  return static_cast<ssize_t>(count);
}

void FreeCut(void* cls) {
  delete static_cast<CutBody*>(cls);
}

MHD_Result Handle(void* cls, MHD_Connection* connection, const char* url, const char* method,
                  const char*, const char*, std::size_t*, void**) {
  auto* stand_in = static_cast<RangeStandIn*>(cls);
  // MHD_NO makes the daemon close the connection without a reply.
  if (std::strcmp(method, "GET") != 0) return MHD_NO;
  const char* mode = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "mode");
  const char* tag = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "If-None-Match");
  const char* padding = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Add-Padding");
  const RangeStandIn::Answer answer =
      stand_in->AnswerFor(url, mode, tag, padding != nullptr && std::strcmp(padding, "true") == 0);
  MHD_Response* response = nullptr;
  if (answer.cut) {
    // The response announces the full size but delivers half: a body of 76 bytes stops after 38.
    // The response owns the CutBody and releases it through FreeCut.
    auto* cut = new CutBody{answer.body, answer.body.size() / 2};
    response = MHD_create_response_from_callback(answer.body.size(), 4096, ReadCut, cut, FreeCut);
  } else {
    // The body must be copied because answer goes out of scope before the daemon has finished
    // sending.
    response = MHD_create_response_from_buffer(
        answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
  }
  if (!answer.etag.empty()) MHD_add_response_header(response, "ETag", answer.etag.c_str());
  const MHD_Result result =
      MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
  // Gives up only this function's reference; a queued response lives on until it is sent.
  MHD_destroy_response(response);
  return result;
}

std::string LinesOfLength(std::size_t length) {
  return std::string(length, 'A') + ":3\r\n" + std::string(length, 'B') + ":1";
}

}  // namespace

// Hashes the body, so equal bodies give equal tags within one run of the program. The quotes are
// part of the tag.
std::string StandInTag(const std::string& body) {
  return "\"" + std::to_string(std::hash<std::string>{}(body)) + "\"";
}

RangeStandIn::RangeStandIn(std::string mode, std::string tls_certificate, std::string tls_key,
                           bool pad)
    : mode_(std::move(mode)),
      tls_certificate_(std::move(tls_certificate)),
      tls_key_(std::move(tls_key)),
      pad_(pad),
      https_(!tls_certificate_.empty()) {
  // The port stays 0, so the system picks a free one, which is read back after the start.
  static sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION;
  MHD_OptionItem options[] = {
      {MHD_OPTION_SOCK_ADDR, 0, &address},
      {https_ ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, 0,
       const_cast<char*>(tls_certificate_.c_str())},
      {MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(tls_key_.c_str())},
      {MHD_OPTION_END, 0, nullptr},
  };
  if (https_) flags |= MHD_USE_TLS;
  daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &Handle, this, MHD_OPTION_ARRAY, options,
                             MHD_OPTION_END);
  if (daemon_ == nullptr) throw std::runtime_error("the range stand-in did not start");
  port_ = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port;
}

RangeStandIn::~RangeStandIn() {
  // Stops the daemon's threads before the members they use are destroyed.
  MHD_stop_daemon(daemon_);
}

std::string RangeStandIn::url() const {
  return (https_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

void RangeStandIn::SetRange(std::uint32_t range, std::string body) {
  std::lock_guard<std::mutex> lock(mutex_);
  ranges_[range] = std::move(body);
}

// A positive times is the number of requests that get the fault, 0 switches it off, and a negative
// value keeps it for good.
void RangeStandIn::SetFault(std::uint32_t range, Fault fault, int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_[range] = {fault, times};
}

RangeStandIn::Counts RangeStandIn::counts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return counts_;
}

int RangeStandIn::RequestsFor(std::uint32_t range) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = requests_.find(range);
  return found == requests_.end() ? 0 : found->second;
}

void RangeStandIn::ResetCounts() {
  std::lock_guard<std::mutex> lock(mutex_);
  counts_ = {};
  requests_.clear();
}

// Checks run in order: path, mode, fault, range, tag. A wrong path or mode returns before any
// counter changes, while a range that was not set counts as a request but not in counts_.
RangeStandIn::Answer RangeStandIn::AnswerFor(const std::string& path, const char* mode,
                                             const char* if_none_match, bool padding_asked) {
  std::lock_guard<std::mutex> lock(mutex_);
  Answer answer;
  // Seven characters of "/range/" and five digits make 12.
  if (!path.starts_with("/range/") || path.size() != 12) {
    answer.status = 404;
    return answer;
  }
  if (mode == nullptr || mode_ != mode) {
    answer.status = 400;
    answer.body = "mode not held\n";
    return answer;
  }
  const std::uint32_t range = static_cast<std::uint32_t>(std::stoul(path.substr(7), nullptr, 16));
  ++requests_[range];
  const auto body = ranges_.find(range);
  auto fault = faults_.find(range);
  // A fault comes before the tag check, so a conditional request gets it too.
  if (fault != faults_.end() && fault->second.first != Fault::kNone && fault->second.second != 0) {
    if (fault->second.second > 0) --fault->second.second;
    ++counts_.bad;
    // Deliberately the other kind's suffix length: 27 digits when SHA-1 is served, 35 otherwise.
    const std::size_t length = mode_ == "sha1" ? 27 : 35;
    switch (fault->second.first) {
      case Fault::kNotFound:
        answer.status = 404;
        break;
      case Fault::kServerError:
        answer.status = 503;
        break;
      case Fault::kGarbage:
        answer.body = "<html>busy</html>\n";
        break;
      case Fault::kCutBody:
        answer.body = body != ranges_.end() ? body->second : LinesOfLength(35);
        answer.cut = true;
        break;
      case Fault::kOtherKind:
        answer.body = LinesOfLength(length);
        break;
      case Fault::kNone:
        break;
    }
    return answer;
  }
  if (body == ranges_.end()) {
    answer.status = 404;
    return answer;
  }
  // The tag is taken before padding, so padded and plain answers of a range share it.
  answer.etag = StandInTag(body->second);
  if (if_none_match != nullptr && answer.etag == if_none_match) {
    answer.status = 304;
    ++counts_.unchanged;
    return answer;
  }
  answer.body = body->second;
  if (pad_ && padding_asked) {
    // Padding lines around the range's own, as the convention's services pad.
    const std::size_t length = mode_ == "sha1" ? 35 : 27;
    std::string padding;
    for (int i = 0; i < 800; ++i) {
      std::string suffix = std::to_string(100000 + i);
      padding += std::string(length - suffix.size(), 'F') + suffix + ":0\r\n";
    }
    // Padding goes first because its lines all end with CR LF, while a body given to SetRange may
    // lack a final one.
    answer.body = padding + answer.body;
  }
  ++counts_.full;
  return answer;
}

}  // namespace checkpass::server::testing
