// What the service refuses in a request's header fields as they arrived, before it looks at
// what they mean: fields that HTTP/1.1 forbids and that a proxy in front might read
// differently (a name with whitespace before its colon, a NUL in a value, a missing or
// doubled Host, a body framed two ways).
#pragma once

#include <optional>
#include <string_view>

namespace checkpass::server {

struct HeaderRefusal {
  std::string_view reason;  // a fixed text, never quoting the request
  // The refused fields may say where the body ends, so the connection cannot be read on.
  bool framing_unknown = false;
};

class HeaderScreen {
 public:
  // One field as received (the value's whole length, a NUL included).
  void Add(std::string_view name, std::string_view value);
  // The first refusal found (its framing unknown when any refused field's is), or none; HTTP/1.1
  // requests must name exactly one Host.
  std::optional<HeaderRefusal> Verdict(bool http_1_1) const;

 private:
  std::optional<HeaderRefusal> first_;
  int hosts_ = 0;
  int chunked_codings_ = 0;
  std::optional<std::string_view> content_length_;
};

}  // namespace checkpass::server
