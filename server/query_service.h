// The query service: answers POST /cloud2 over HTTP (libmicrohttpd, a pool of epoll threads)
// with whether the request's digest is among the leaked ones. It never logs, prints or keeps
// a digest or a request body.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "leak_set.h"
#include "listen_address.h"

struct MHD_Daemon;

namespace checkpass::server {

class CannedResponses;

struct QueryServiceOptions {
  ListenAddress listen{"127.0.0.1", 8391};
  // A connection idle this long is cut off, and so is one whose request is not complete
  // within twice this long (of opening, or of the previous answer).
  unsigned timeout_seconds = 10;
  unsigned max_connections = 1024;
  unsigned threads = 4;
  std::size_t max_body_bytes = 64 * 1024;
};

class QueryService {
 public:
  // The service answers from leaks, which must outlive it.
  QueryService(const LeakSet& leaks, QueryServiceOptions options);
  ~QueryService();
  QueryService(const QueryService&) = delete;
  QueryService& operator=(const QueryService&) = delete;

  // Binds and starts serving; throws ListenError when the address cannot be had.
  void Start();
  // Stops serving and closes every connection; safe to call more than once.
  void Stop();

  // The port bound by Start (the chosen one when the options asked for port 0).
  std::uint16_t port() const { return port_; }
  ListenAddress listening_at() const { return {options_.listen.host, port_}; }

  // The request handler's view of the service.
  struct Context;

 private:
  const LeakSet& leaks_;
  QueryServiceOptions options_;
  std::unique_ptr<CannedResponses> responses_;
  std::unique_ptr<Context> context_;
  MHD_Daemon* daemon_ = nullptr;
  std::uint16_t port_ = 0;
};

}  // namespace checkpass::server
