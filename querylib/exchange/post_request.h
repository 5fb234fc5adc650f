// The library's HTTP transfers, on libcurl's easy interface: the POST of the digest exchange
// and the GET of the range exchange. Each takes a fresh handle, collects the answer in
// memory and reads the status whatever the transfer's outcome. Every libcurl call of the
// library is in post_request.cpp, through the functions of curl_functions.h.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace querylib {

// Answers longer than this are cut off: the transfer then fails as one cut short.
inline constexpr std::size_t kMaxAnswerBytes = 1 << 20;

// Settings added after the exchange's own options when the service was named by a URL.
struct TransferSecurity {
  // The only protocol the transfer may speak ("http" or "https"), so that a URL cannot be
  // turned into another protocol and HTTPS never falls back to plain HTTP.
  const char* protocol = nullptr;
  // A private CA that verifies the service besides the system's store; null or empty: the
  // system's store alone. Certificate and host name are always verified.
  const char* ca_file = nullptr;
};

// The collected answer body when the status is 200, otherwise empty. The transfer's own
// result is not consulted, so a body cut short after a 200 status line is still returned.
std::string PostRequest(const std::string& url, const char* body, std::size_t body_length);

// The same, with the settings of a service named by a URL.
std::string PostRequest(const std::string& url, const char* body, std::size_t body_length,
                        const TransferSecurity& security);

// The response header in which a service names how many digests it holds (checkpass-server
// sends it; other services may not).
inline constexpr std::string_view kListSizeHeader = "Checkpass-List-Size";

struct TransferResult {
  long status = 0;        // 0: no status line arrived
  bool complete = false;  // the whole answer arrived, within the size cap and the time limit
  // The body was delimited by a declared length, by chunks or by HTTP/2 framing, not by the
  // connection's end (where a body cut short cannot be told from a whole one).
  bool framed = false;
  std::string body;
  CURLcode code = CURLE_FAILED_INIT;  // libcurl's result of the transfer
  std::string error;                  // libcurl's words for a failed transfer, else empty
  std::uint64_t list_size = 0;        // the list-size header's number; 0 when none came
};

// The POST of the digest exchange with everything the transfer found; security may be null
// (a host text: the exchange's own options only).
TransferResult PostTransfer(const std::string& url, const char* body, std::size_t body_length,
                            const TransferSecurity* security);

// A GET with one extra request header line ("Name: value").
TransferResult GetRequest(const std::string& url, std::string_view header_line,
                          const TransferSecurity& security);

}  // namespace querylib
