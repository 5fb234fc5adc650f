// The query service on a socket: libmicrohttpd over HTTP or, with a certificate and key,
// HTTPS (GnuTLS inside libmicrohttpd). One thread accepts connections and hands them in
// turn to the serving threads, each an epoll loop of its own; every request is answered by
// the RequestHandler. It never logs, prints or keeps a digest, a prefix or a request body.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/leak_set.h"
#include "http/listen_address.h"
#include "http/request_handler.h"

struct MHD_Daemon;

namespace checkpass::server {

class ConnectionAcceptor;

struct QueryServiceOptions {
  ListenAddress listen{"127.0.0.1", 8391};
  // A connection idle this long is cut off, and so is one whose request is not complete
  // within twice this long (of opening, or of the previous answer).
  unsigned timeout_seconds = 10;
  // The first request's headers must be in within this long of the connection opening.
  unsigned header_timeout_seconds = 5;
  // Connections served at once; when all are taken and a new one waits in the listen queue,
  // the connections that have waited longest for a request are closed to make room.
  unsigned max_connections = 16384;
  // Connections from one client address that have not yet sent a complete request; a new
  // one past that is closed at once. Connections that have sent one (a proxy's pool) are
  // bounded by max_connections only.
  unsigned max_connections_per_address = 128;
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
  // Stops accepting, lets the requests already begun finish for up to grace (their answers
  // close their connections), then closes every connection. Safe to call more than once.
  void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(0));

  // The port bound by Start (the chosen one when the options asked for port 0).
  std::uint16_t port() const { return port_; }
  ListenAddress listening_at() const { return {options_.listen.host, port_}; }
  bool https() const { return !options_.tls_certificate.empty(); }

  // What the connection callbacks see of the service.
  struct Context;

 private:
  void StopDaemons();

  const LeakStore& leaks_;
  QueryServiceOptions options_;
  std::unique_ptr<Context> context_;
  std::vector<MHD_Daemon*> daemons_;
  std::unique_ptr<ConnectionAcceptor> acceptor_;
  std::uint16_t port_ = 0;
};

}  // namespace checkpass::server
