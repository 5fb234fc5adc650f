/*
 * Builds the service's libmicrohttpd responses once and keeps them until destruction. The
 * constructor makes them all or throws, and Release gives back whatever exists, both after a
 * failure halfway and at the end.
 */
#include "canned_responses.h"

#include <microhttpd.h>

#include <stdexcept>
#include <string_view>

namespace checkpass::server {

namespace {

// Mind the direction: "no" is the answer for a leaked password, "yes" for one that is not.
constexpr std::string_view kLeakedAnswer = R"({"data":{"info":[{"report":{"trust":"no"}}]}})";
constexpr std::string_view kNotLeakedAnswer = R"({"data":{"info":[{"report":{"trust":"yes"}}]}})";

// A response over constant text, which MHD neither copies nor frees.
MHD_Response* MakeResponse(std::string_view body, const char* content_type) {
  MHD_Response* response = MHD_create_response_from_buffer(
      body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_PERSISTENT);
  if (response == nullptr ||
      MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, content_type) != MHD_YES) {
    // The response may exist although its header failed, so it is destroyed before the throw.
    if (response != nullptr) MHD_destroy_response(response);
    throw std::runtime_error("cannot prepare the service's answers");
  }
  return response;
}

MHD_Response* MakeText(std::string_view body) {
  return MakeResponse(body, "text/plain; charset=utf-8");
}

}  // namespace

CannedResponses::CannedResponses() {
  try {
    leaked_ = MakeResponse(kLeakedAnswer, "application/json");
    not_leaked_ = MakeResponse(kNotLeakedAnswer, "application/json");
    not_found_ = MakeText("not found: the service answers POST /cloud2\n");
    method_not_allowed_ = MakeText("method not allowed: use POST\n");
    // HTTP requires a 405 answer to name the allowed methods in this header.
    if (MHD_add_response_header(method_not_allowed_, MHD_HTTP_HEADER_ALLOW, "POST") != MHD_YES) {
      throw std::runtime_error("cannot prepare the service's answers");
    }
    too_large_ = MakeText("request body too large\n");
    for (std::size_t i = 0; i < bad_request_.size(); ++i) {
      // The slot is the enumerator's value, so the problems must be numbered from 0 without gaps.
      bad_request_[i] = MakeText(DescribeRequestProblem(static_cast<RequestProblem>(i)));
    }
  } catch (...) {
    // The destructor does not run when a constructor throws.
    Release();
    throw;
  }
}

CannedResponses::~CannedResponses() {
  Release();
}

void CannedResponses::Release() {
  for (MHD_Response* response :
       {leaked_, not_leaked_, not_found_, method_not_allowed_, too_large_}) {
    if (response != nullptr) MHD_destroy_response(response);
  }
  for (MHD_Response* response : bad_request_) {
    if (response != nullptr) MHD_destroy_response(response);
  }
  // Nulling the pointers makes a second call do nothing.
  leaked_ = not_leaked_ = not_found_ = method_not_allowed_ = too_large_ = nullptr;
  bad_request_.fill(nullptr);
}

}  // namespace checkpass::server
