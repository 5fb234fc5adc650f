// A stand-in of a service of the public range convention on 127.0.0.1 (an ephemeral port),
// for the tests of sync: GET /range/XXXXX?mode=<kind> answers the range's lines with an
// ETag and honours If-None-Match with 304; a range can be changed, removed, or made to
// answer badly a number of times.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

struct MHD_Daemon;

namespace checkpass::server::testing {

class RangeStandIn {
 public:
  enum class Fault {
    kNone,
    kNotFound,     // 404
    kServerError,  // 503
    kGarbage,      // 200 with text that is no range
    kCutBody,      // 200 whose body ends before its Content-Length
    kOtherKind,    // 200 with lines of the other kind's suffix length
  };

  // Serves mode=<mode> only; another mode is 400. With a PEM certificate and key, over
  // HTTPS. With pad, "Add-Padding: true" adds count-0 lines of the kind's length.
  explicit RangeStandIn(std::string mode, std::string tls_certificate = {},
                        std::string tls_key = {}, bool pad = false);
  ~RangeStandIn();
  RangeStandIn(const RangeStandIn&) = delete;
  RangeStandIn& operator=(const RangeStandIn&) = delete;

  std::string url() const;

  // The range's body; a range never set is 404.
  void SetRange(std::uint32_t range, std::string body);
  // The next times answers of the range, then good ones again (times < 0: always).
  void SetFault(std::uint32_t range, Fault fault, int times = -1);

  struct Counts {
    int full = 0;       // 200 answers with the range
    int unchanged = 0;  // 304 answers
    int bad = 0;        // faulty answers
  };
  Counts counts() const;
  // Requests for a range, whatever the answer.
  int RequestsFor(std::uint32_t range) const;
  void ResetCounts();

  // Called by the daemon.
  struct Answer {
    int status = 200;
    std::string body;
    std::string etag;
    bool cut = false;
  };
  Answer AnswerFor(const std::string& path, const char* mode, const char* if_none_match,
                   bool padding_asked);

 private:
  std::string mode_;
  std::string tls_certificate_;
  std::string tls_key_;
  bool pad_ = false;
  bool https_ = false;
  MHD_Daemon* daemon_ = nullptr;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::uint32_t, std::string> ranges_;
  std::map<std::uint32_t, std::pair<Fault, int>> faults_;
  std::map<std::uint32_t, int> requests_;
  Counts counts_;
};

// The tag the stand-in gives a body.
std::string StandInTag(const std::string& body);

}  // namespace checkpass::server::testing
