// Every answer the service gives, built once and queued by reference for each request, so
// answering does not allocate.
#pragma once

#include <array>

#include "query_request.h"

struct MHD_Response;

namespace checkpass::server {

class CannedResponses {
 public:
  CannedResponses();  // throws std::runtime_error when a response cannot be made
  ~CannedResponses();
  CannedResponses(const CannedResponses&) = delete;
  CannedResponses& operator=(const CannedResponses&) = delete;

  MHD_Response* Verdict(bool leaked) const { return leaked ? leaked_ : not_leaked_; }
  MHD_Response* NotFound() const { return not_found_; }
  MHD_Response* MethodNotAllowed() const { return method_not_allowed_; }
  MHD_Response* TooLarge() const { return too_large_; }
  MHD_Response* BadRequest(RequestProblem problem) const {
    return bad_request_[static_cast<std::size_t>(problem)];
  }

 private:
  void Release();

  MHD_Response* leaked_ = nullptr;
  MHD_Response* not_leaked_ = nullptr;
  MHD_Response* not_found_ = nullptr;
  MHD_Response* method_not_allowed_ = nullptr;
  MHD_Response* too_large_ = nullptr;
  std::array<MHD_Response*, kRequestProblemCount> bad_request_{};
};

}  // namespace checkpass::server
