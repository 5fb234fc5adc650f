// A request and its answer as the service's handler sees them, whatever carried them: the
// HTTP server on a socket, or a test or a fuzzer that calls the handler directly.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace checkpass::server {

class RequestHeaders {
 public:
  // The value of the first header of that name (compared without case), if any.
  virtual std::optional<std::string_view> Find(const char* name) const = 0;

 protected:
  ~RequestHeaders() = default;
};

// Headers held in a list, for callers without a connection.
class HeaderList final : public RequestHeaders {
 public:
  HeaderList() = default;
  explicit HeaderList(std::vector<std::pair<std::string, std::string>> headers)
      : headers_(std::move(headers)) {}
  std::optional<std::string_view> Find(const char* name) const override;

 private:
  std::vector<std::pair<std::string, std::string>> headers_;
};

struct ServiceRequest {
  std::string_view method;
  std::string_view path;  // without the query string, escapes decoded
  const RequestHeaders& headers;
  std::string_view query = {};  // after '?', as sent
};

struct ServiceReply {
  unsigned status = 200;
  // Besides Content-Length, which the carrier adds; the names are constants.
  std::vector<std::pair<const char*, std::string>> headers;
  std::string body;

  // The first header of that name (compared without case), if any.
  const std::string* Header(std::string_view name) const;
};

}  // namespace checkpass::server
