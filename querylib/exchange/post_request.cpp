#include "querylib/exchange/post_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace querylib {
namespace {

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

}  // namespace

std::string PostRequest(const std::string& url, const char* body, std::size_t body_length) {
  CURL* handle = curl_easy_init();
  if (!handle) return {};

  BodySource source{body, 0, body ? body_length : 0};
  std::string answer;
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_HEADER, 0L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, 5L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CollectAnswer);
  curl_easy_setopt(handle, CURLOPT_POST, 1L);
  curl_easy_setopt(handle, CURLOPT_READFUNCTION, &ReadBody);
  curl_easy_setopt(handle, CURLOPT_READDATA, &source);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(source.length));
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
  curl_easy_perform(handle);

  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(handle);
  if (status != 200) return {};
  return answer;
}

}  // namespace querylib
