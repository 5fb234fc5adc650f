#include "querylib/exchange/post_request.h"

#include "querylib/exchange/curl_functions.h"

#include <algorithm>
#include <cstring>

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

// How the latest response's body is delimited, from its header lines. Reset by each status
// line, so that only the final response of the transfer counts.
struct BodyFraming {
  bool declared_length = false;
  bool chunked = false;
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

bool ContainsNoCase(std::string_view text, std::string_view word) {
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    if (StartsWithNoCase(text.substr(i), word)) return true;
  }
  return false;
}

std::size_t NoteFraming(char* data, std::size_t size, std::size_t count, void* user) {
  auto* framing = static_cast<BodyFraming*>(user);
  const std::string_view line(data, size * count);
  if (StartsWithNoCase(line, "http/")) {
    *framing = BodyFraming{};
  } else if (StartsWithNoCase(line, "content-length:")) {
    framing->declared_length = true;
  } else if (StartsWithNoCase(line, "transfer-encoding:")) {
    framing->chunked = ContainsNoCase(line.substr(18), "chunked");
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
// destroys the handle.
TransferResult Finish(const CurlFunctions& curl, CURL* handle, std::string& answer,
                      long* version = nullptr) {
  TransferResult result;
  result.complete = curl.easy_perform(handle) == CURLE_OK;
  curl.easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
  if (version) curl.easy_getinfo(handle, CURLINFO_HTTP_VERSION, version);
  curl.easy_cleanup(handle);
  result.body = std::move(answer);
  return result;
}

// The options in the exchange's fixed order; security settings, when given, come after.
std::string Post(const std::string& url, const char* body, std::size_t body_length,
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
  if (security) ApplySecurity(*curl, handle, *security);
  TransferResult result = Finish(*curl, handle, answer);
  if (result.status != 200) return {};
  return std::move(result.body);
}

}  // namespace

std::string PostRequest(const std::string& url, const char* body, std::size_t body_length) {
  return Post(url, body, body_length, nullptr);
}

std::string PostRequest(const std::string& url, const char* body, std::size_t body_length,
                        const TransferSecurity& security) {
  return Post(url, body, body_length, &security);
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
  BodyFraming framing;
  curl->easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl->easy_setopt(handle, CURLOPT_HEADER, 0L);
  curl->easy_setopt(handle, CURLOPT_TIMEOUT, kTimeLimitSeconds);
  curl->easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CollectAnswer);
  curl->easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
  curl->easy_setopt(handle, CURLOPT_HEADERFUNCTION, &NoteFraming);
  curl->easy_setopt(handle, CURLOPT_HEADERDATA, &framing);
  curl->easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  ApplySecurity(*curl, handle, security);
  long version = 0;
  TransferResult result = Finish(*curl, handle, answer, &version);
  curl->slist_free_all(headers);
  // HTTP/2 and later end every body with their own frames; HTTP/1 ends it by the declared
  // length (which libcurl holds the transfer to) or the last chunk. A body ended by the
  // connection's close, over HTTP or TLS, may have been cut at any line.
  result.framed = version >= CURL_HTTP_VERSION_2_0 || framing.declared_length || framing.chunked;
  return result;
}

}  // namespace querylib
