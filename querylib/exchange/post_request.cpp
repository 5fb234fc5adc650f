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

// Reads the list-size header of each answer; the last one counts (an answer after a
// "100 Continue" is the real one).
std::size_t ReadHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* list_size = static_cast<std::uint64_t*>(user);
  const std::size_t length = size * count;
  std::string_view line(data, length);
  if (line.size() > kListSizeHeader.size() && line[kListSizeHeader.size()] == ':' &&
      strncasecmp(line.data(), kListSizeHeader.data(), kListSizeHeader.size()) == 0) {
    line.remove_prefix(kListSizeHeader.size() + 1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    *list_size = error == std::errc() && end != line.data() ? value : 0;
  }
  return length;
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

// Performs the transfer, then reads the status and destroys the handle. A service named by
// a URL (a protocol given) also gives libcurl's words for a failure and the list-size header;
// a host text keeps the exchange's options exactly as they always were.
TransferResult Finish(const CurlFunctions& curl, CURL* handle, std::string& answer,
                      const TransferSecurity* security) {
  TransferResult result;
  char error[CURL_ERROR_SIZE] = {};
  if (security) ApplySecurity(curl, handle, *security);
  if (security && security->protocol) {
    curl.easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    curl.easy_setopt(handle, CURLOPT_HEADERFUNCTION, &ReadHeader);
    curl.easy_setopt(handle, CURLOPT_HEADERDATA, &result.list_size);
  }
  result.code = curl.easy_perform(handle);
  result.complete = result.code == CURLE_OK;
  if (!result.complete) result.error = error;
  curl.easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
  curl.easy_cleanup(handle);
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
  return Finish(*curl, handle, answer, security);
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
  curl->easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl->easy_setopt(handle, CURLOPT_HEADER, 0L);
  curl->easy_setopt(handle, CURLOPT_TIMEOUT, kTimeLimitSeconds);
  curl->easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CollectAnswer);
  curl->easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
  curl->easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  TransferResult result = Finish(*curl, handle, answer, &security);
  curl->slist_free_all(headers);
  return result;
}

}  // namespace querylib
