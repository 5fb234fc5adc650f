// The query service on a socket: libmicrohttpd, a pool of epoll threads, over HTTP or, with
// a certificate and key, HTTPS (GnuTLS inside libmicrohttpd); every request is answered by
// the RequestHandler. It never logs, prints or keeps a digest, a prefix or a request body.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "leak_set.h"
#include "listen_address.h"
#include "request_handler.h"

struct MHD_Daemon;

namespace checkpass::server {

struct QueryServiceOptions {
  ListenAddress listen{"127.0.0.1", 8391};
  // A connection idle this long is cut off, and so is one whose request is not complete
  // within twice this long (of opening, or of the previous answer).
  unsigned timeout_seconds = 10;
  unsigned max_connections = 1024;
  unsigned threads = 4;
  RequestHandlerOptions handler;
  // PEM texts of the certificate (chain) and its key: both set, the service speaks HTTPS
  // only; both empty, HTTP.
  std::string tls_certificate;
  std::string tls_key;
};

class QueryService {
 public:
  // The service answers from leaks, which must outlive it.
  QueryService(const LeakStore& leaks, QueryServiceOptions options);
  ~QueryService();
  QueryService(const QueryService&) = delete;
  QueryService& operator=(const QueryService&) = delete;

  // Binds and starts serving; throws ListenError when the address cannot be had or the
  // TLS set-up fails.
  void Start();
  // Stops serving and closes every connection; safe to call more than once.
  void Stop();

  // The port bound by Start (the chosen one when the options asked for port 0).
  std::uint16_t port() const { return port_; }
  ListenAddress listening_at() const { return {options_.listen.host, port_}; }
  bool https() const { return !options_.tls_certificate.empty(); }

  // What the connection callbacks see of the service.
  struct Context;

 private:
  const LeakStore& leaks_;
  QueryServiceOptions options_;
  std::unique_ptr<Context> context_;
  MHD_Daemon* daemon_ = nullptr;
  std::uint16_t port_ = 0;
};

}  // namespace checkpass::server
