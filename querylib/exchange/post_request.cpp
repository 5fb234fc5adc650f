#include "querylib/exchange/post_request.h"

#include "querylib/exchange/curl_functions.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <strings.h>

namespace querylib {
namespace {

// The exchange's time limit, connecting included.
constexpr long kTimeLimitSeconds = 5;

struct BodySource {
  const char* data;
  std::size_t position;
  std::size_t length;
};

// Hands out the body in order, as much as fits each buffer, then 0.
std::size_t ReadBody(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* source = static_cast<BodySource*>(user);
  const std::size_t room = size * count;
  const std::size_t take = std::min(room, source->length - source->position);
  if (take > 0) std::memcpy(buffer, source->data + source->position, take);
  source->position += take;
  return take;
}

// Appends each piece; past the cap it keeps what fits and reports a short count, which
// makes libcurl end the transfer.
std::size_t CollectAnswer(char* data, std::size_t size, std::size_t count, void* user) {
  auto* answer = static_cast<std::string*>(user);
  const std::size_t piece = size * count;
  const std::size_t room = kMaxAnswerBytes - std::min(kMaxAnswerBytes, answer->size());
  if (piece > room) {
    answer->append(data, room);
    return room;
  }
  answer->append(data, piece);
  return piece;
}

// What the latest response's header lines say: how its body is delimited, and the
// list-size header's number. Reset by each status line, so that only the final response of
// the transfer counts (an answer after a "100 Continue" is the real one).
struct AnswerHeaders {
  bool declared_length = false;
  bool chunked = false;
  std::uint64_t list_size = 0;
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool ContainsNoCase(std::string_view text, std::string_view word) {
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    if (StartsWithNoCase(text.substr(i), word)) return true;
  }
  return false;
}

std::uint64_t HeaderNumber(std::string_view value) {
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  return error == std::errc() && end != value.data() ? number : 0;
}

std::size_t ReadHeaderLine(char* data, std::size_t size, std::size_t count, void* user) {
  auto* headers = static_cast<AnswerHeaders*>(user);
  const std::string_view line(data, size * count);
  if (StartsWithNoCase(line, "http/")) {
    *headers = AnswerHeaders{};
  } else if (StartsWithNoCase(line, "content-length:")) {
    headers->declared_length = true;
  } else if (StartsWithNoCase(line, "transfer-encoding:")) {
    headers->chunked = ContainsNoCase(line.substr(18), "chunked");
  } else if (line.size() > kListSizeHeader.size() && line[kListSizeHeader.size()] == ':' &&
             StartsWithNoCase(line, kListSizeHeader)) {
    headers->list_size = HeaderNumber(line.substr(kListSizeHeader.size() + 1));
  }
  return size * count;
}

void ApplySecurity(const CurlFunctions& curl, CURL* handle, const TransferSecurity& security) {
  if (security.protocol) {
    curl.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, security.protocol);
  }
  // Replaces libcurl's CA bundle with the private file; the system's hashed CA folder
  // (libcurl's CA path) still verifies everything else.
  if (security.ca_file && *security.ca_file) {
    curl.easy_setopt(handle, CURLOPT_CAINFO, security.ca_file);
  }
}

// Performs the transfer, then reads the status (and the HTTP version, when asked) and
// destroys the handle. A service named by a URL (a protocol given) also gives libcurl's
// words for a failure and what the answer's header lines say; a host text keeps the
// exchange's options exactly as they always were.
TransferResult Finish(const CurlFunctions& curl, CURL* handle, std::string& answer,
                      const TransferSecurity* security, AnswerHeaders& headers,
                      long* version = nullptr) {
  TransferResult result;
  char error[CURL_ERROR_SIZE] = {};
  if (security) ApplySecurity(curl, handle, *security);
  if (security && security->protocol) {
    curl.easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    curl.easy_setopt(handle, CURLOPT_HEADERFUNCTION, &ReadHeaderLine);
    curl.easy_setopt(handle, CURLOPT_HEADERDATA, &headers);
  }
  result.code = curl.easy_perform(handle);
  result.complete = result.code == CURLE_OK;
  if (!result.complete) result.error = error;
  curl.easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
  if (version) curl.easy_getinfo(handle, CURLINFO_HTTP_VERSION, version);
  curl.easy_cleanup(handle);
  result.list_size = headers.list_size;
  result.body = std::move(answer);
  return result;
}

}  // namespace

// The options in the exchange's fixed order; security settings, when given, come after.
TransferResult PostTransfer(const std::string& url, const char* body, std::size_t body_length,
                            const TransferSecurity* security) {
  const CurlFunctions* curl = Curl();
  CURL* handle = curl ? curl->easy_init() : nullptr;
  if (!handle) return {};

  BodySource source{body, 0, body ? body_length : 0};
  std::string answer;
  curl->easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl->easy_setopt(handle, CURLOPT_HEADER, 0L);
  curl->easy_setopt(handle, CURLOPT_TIMEOUT, kTimeLimitSeconds);
  curl->easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CollectAnswer);
  curl->easy_setopt(handle, CURLOPT_POST, 1L);
  curl->easy_setopt(handle, CURLOPT_READFUNCTION, &ReadBody);
  curl->easy_setopt(handle, CURLOPT_READDATA, &source);
  curl->easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(source.length));
  curl->easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
  AnswerHeaders headers;
  return Finish(*curl, handle, answer, security, headers);
}

namespace {

std::string BodyOf200(TransferResult result) {
  if (result.status != 200) return {};
  return std::move(result.body);
}

}  // namespace

std::string PostRequest(const std::string& url, const char* body, std::size_t body_length) {
  return BodyOf200(PostTransfer(url, body, body_length, nullptr));
}

std::string PostRequest(const std::string& url, const char* body, std::size_t body_length,
                        const TransferSecurity& security) {
  return BodyOf200(PostTransfer(url, body, body_length, &security));
}

TransferResult GetRequest(const std::string& url, std::string_view header_line,
                          const TransferSecurity& security) {
  const CurlFunctions* curl = Curl();
  CURL* handle = curl ? curl->easy_init() : nullptr;
  if (!handle) return {};
  const std::string line(header_line);
  curl_slist* headers = curl->slist_append(nullptr, line.c_str());
  if (!headers) {
    curl->easy_cleanup(handle);
    return {};
  }

  std::string answer;
  AnswerHeaders answer_headers;
  curl->easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl->easy_setopt(handle, CURLOPT_HEADER, 0L);
  curl->easy_setopt(handle, CURLOPT_TIMEOUT, kTimeLimitSeconds);
  curl->easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CollectAnswer);
  curl->easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
  curl->easy_setopt(handle, CURLOPT_HEADERFUNCTION, &ReadHeaderLine);
  curl->easy_setopt(handle, CURLOPT_HEADERDATA, &answer_headers);
  curl->easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  long version = 0;
  TransferResult result = Finish(*curl, handle, answer, &security, answer_headers, &version);
  curl->slist_free_all(headers);
  // HTTP/2 and later end every body with their own frames; HTTP/1 ends it by the declared
  // length (which libcurl holds the transfer to) or the last chunk. A body ended by the
  // connection's close, over HTTP or TLS, may have been cut at any line.
  result.framed =
      version >= CURL_HTTP_VERSION_2_0 || answer_headers.declared_length || answer_headers.chunked;
  return result;
}

}  // namespace querylib
