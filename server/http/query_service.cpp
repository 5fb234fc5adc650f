#include "http/query_service.h"

#include <microhttpd.h>
#include <netinet/in.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <string_view>
#include <thread>

#include "http/connection_acceptor.h"
#include "http/connection_admission.h"
#include "http/request_deadlines.h"
#include "http/request_target.h"

namespace checkpass::server {

struct QueryService::Context {
  RequestHandler handler;
  RequestDeadlines deadlines;
  ConnectionAdmission admission;
  // Requests whose headers are in and whose answer is not yet sent.
  std::atomic<int> in_flight{0};
  // Once stopping, every answer closes its connection.
  std::atomic<bool> draining{false};
};

namespace {

using Context = QueryService::Context;

// How far past the body limit an undeclared-length body is read before the connection closes.
constexpr std::size_t kDiscardFactor = 16;

// What one request has received so far; made when its request line is read.
struct RequestState {
  std::optional<std::string> path;  // none: a target the service refuses
  std::string query;
  bool headers_in = false;
  std::string body;
  std::size_t received = 0;
  bool too_large = false;
};

// One connection: its deadlines and the address its place is counted under.
struct ConnectionSlot {
  RequestDeadlines::Watched* watched = nullptr;
  std::optional<ClientAddress> address;
};

class ConnectionHeaders final : public RequestHeaders {
 public:
  explicit ConnectionHeaders(MHD_Connection* connection) : connection_(connection) {}
  std::optional<std::string_view> Find(const char* name) const override {
    const char* value = MHD_lookup_connection_value(connection_, MHD_HEADER_KIND, name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
  }

 private:
  MHD_Connection* connection_;
};

ConnectionSlot* SlotOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info != nullptr ? static_cast<ConnectionSlot*>(info->socket_context) : nullptr;
}

MHD_Result Queue(const Context& context, MHD_Connection* connection, const ServiceReply& reply,
                 bool close = false) {
  MHD_Response* response = MHD_create_response_from_buffer(
      reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  bool added = true;
  for (const auto& [name, value] : reply.headers) {
    added = added && MHD_add_response_header(response, name, value.c_str()) == MHD_YES;
  }
  if (close || context.draining.load(std::memory_order_relaxed)) {
    added = added && MHD_add_response_header(response, "Connection", "close") == MHD_YES;
  }
  const MHD_Result queued = added ? MHD_queue_response(connection, reply.status, response) : MHD_NO;
  MHD_destroy_response(response);
  return queued;
}

// How the request says its body is framed: several differing Content-Length headers, or a
// transfer coding other than chunked, leave the body's end unknown (or known differently
// to a proxy in front), and are refused.
struct FramingScan {
  const char* content_length = nullptr;
  bool lengths_differ = false;
  bool unknown_coding = false;
};

MHD_Result ScanFramingHeader(void* cls, MHD_ValueKind /*kind*/, const char* key,
                             const char* value) {
  auto& scan = *static_cast<FramingScan*>(cls);
  if (key == nullptr || value == nullptr) return MHD_YES;
  if (::strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) {
    if (scan.content_length != nullptr && std::string_view(scan.content_length) != value) {
      scan.lengths_differ = true;
    }
    scan.content_length = value;
  } else if (::strcasecmp(key, MHD_HTTP_HEADER_TRANSFER_ENCODING) == 0) {
    scan.unknown_coding = scan.unknown_coding || ::strcasecmp(value, "chunked") != 0;
  }
  return MHD_YES;
}

std::optional<ServiceReply> RefuseFraming(const RequestHandler& handler,
                                          MHD_Connection* connection) {
  FramingScan scan;
  MHD_get_connection_values(connection, MHD_HEADER_KIND, &ScanFramingHeader, &scan);
  if (scan.lengths_differ) return handler.Malformed("differing Content-Length headers");
  if (scan.unknown_coding) return handler.Malformed("a transfer coding other than chunked");
  return std::nullopt;
}

void* StartRequest(void* /*cls*/, const char* target, MHD_Connection* /*connection*/) {
  auto* state = new RequestState;
  if (target != nullptr) {
    state->path = PathOfRequestTarget(target);
    state->query = QueryOfRequestTarget(target);
  }
  return state;
}

// The request's headers are in: refuse what can be refused before reading a body.
MHD_Result BeginRequest(Context& context, MHD_Connection* connection, const char* method,
                        RequestState& state) {
  state.headers_in = true;
  context.in_flight.fetch_add(1, std::memory_order_relaxed);
  if (ConnectionSlot* slot = SlotOf(connection); slot != nullptr && slot->watched != nullptr) {
    context.deadlines.HeadersIn(*slot->watched);
  }
  const RequestHandler& handler = context.handler;
  if (!state.path) return Queue(context, connection, handler.Malformed("a bad target"), true);
  if (auto refusal = RefuseFraming(handler, connection)) {
    return Queue(context, connection, *refusal, true);
  }
  const ConnectionHeaders headers(connection);
  if (const auto refusal = handler.Screen({method, *state.path, headers, state.query})) {
    return Queue(context, connection, *refusal);
  }
  return MHD_YES;
}

MHD_Result HandleRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                         const char* /*version*/, const char* upload_data,
                         std::size_t* upload_data_size, void** request_cls) {
  auto& context = *static_cast<Context*>(cls);
  if (*request_cls == nullptr) *request_cls = StartRequest(nullptr, url, connection);
  auto& state = *static_cast<RequestState*>(*request_cls);
  if (!state.headers_in) return BeginRequest(context, connection, method, state);

  const RequestHandler& handler = context.handler;
  if (*upload_data_size == 0) {
    if (state.too_large) return Queue(context, connection, handler.BodyTooLarge());
    const ConnectionHeaders headers(connection);
    return Queue(context, connection,
                 handler.Answer({method, *state.path, headers, state.query}, state.body));
  }

  const std::size_t arrived = *upload_data_size;
  *upload_data_size = 0;
  state.received += arrived;
  if (state.received > handler.max_body_bytes()) {
    // A body of undeclared length that grew too large. MHD answers only once the whole
    // request is in, so drop the rest up to a bound and answer 413; past the bound, close.
    if (state.received > handler.max_body_bytes() * kDiscardFactor) return MHD_NO;
    if (!state.too_large) std::string().swap(state.body);
    state.too_large = true;
    return MHD_YES;
  }
  state.body.append(upload_data, arrived);
  return MHD_YES;
}

void RequestCompleted(void* cls, MHD_Connection* connection, void** request_cls,
                      MHD_RequestTerminationCode code) {
  auto& context = *static_cast<Context*>(cls);
  auto* state = static_cast<RequestState*>(*request_cls);
  if (state != nullptr && state->headers_in) {
    context.in_flight.fetch_sub(1, std::memory_order_relaxed);
  }
  delete state;
  *request_cls = nullptr;
  if (code != MHD_REQUEST_TERMINATED_COMPLETED_OK) return;
  if (ConnectionSlot* slot = SlotOf(connection); slot != nullptr && slot->watched != nullptr) {
    context.deadlines.Restart(*slot->watched);
  }
}

void ConnectionChanged(void* cls, MHD_Connection* connection, void** socket_context,
                       MHD_ConnectionNotificationCode change) {
  auto& context = *static_cast<Context*>(cls);
  if (change == MHD_CONNECTION_NOTIFY_STARTED) {
    auto* slot = new ConnectionSlot;
    if (const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)) {
      slot->watched = context.deadlines.Open(info->connect_fd);
    }
    if (const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS)) {
      const sockaddr* address = info->client_addr;
      slot->address = ClientAddress::Of(
          address, address != nullptr && address->sa_family == AF_INET6 ? sizeof(sockaddr_in6)
                                                                        : sizeof(sockaddr_in));
    }
    *socket_context = slot;
    return;
  }
  auto* slot = static_cast<ConnectionSlot*>(*socket_context);
  *socket_context = nullptr;
  if (slot == nullptr) return;
  context.deadlines.Forget(slot->watched);
  if (slot->address) context.admission.Release(*slot->address);
  delete slot;
}

}  // namespace

QueryService::QueryService(const LeakStore& leaks, QueryServiceOptions options)
    : leaks_(leaks), options_(std::move(options)) {}

QueryService::~QueryService() {
  Stop();
}

void QueryService::Start() {
  if (!daemons_.empty()) return;
  const auto timeout = std::chrono::seconds(options_.timeout_seconds);
  // An aggregate of members that cannot move: make_unique cannot brace-initialise it.
  // NOLINTNEXTLINE(modernize-make-unique)
  context_.reset(new Context{
      RequestHandler(leaks_, options_.handler),
      RequestDeadlines(std::chrono::seconds(options_.header_timeout_seconds), 2 * timeout),
      ConnectionAdmission(options_.max_connections, options_.max_connections_per_address)});
  const ListeningSocket socket = OpenListeningSocket(options_.listen, 4096);
  unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC | MHD_USE_NO_LISTEN_SOCKET;
  if (socket.ipv6) flags |= MHD_USE_IPv6;
  // The texts stay in the options for as long as the daemons run.
  MHD_OptionItem tls_options[] = {
      {MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(options_.tls_certificate.c_str())},
      {MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(options_.tls_key.c_str())},
      {MHD_OPTION_END, 0, nullptr},
  };
  if (https()) {
    flags |= MHD_USE_TLS;
  } else {
    tls_options[0].option = MHD_OPTION_END;
  }
  for (unsigned i = 0; i < options_.threads; ++i) {
    MHD_Daemon* daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &HandleRequest, context_.get(), MHD_OPTION_CONNECTION_LIMIT,
        static_cast<unsigned>(options_.max_connections), MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned>(options_.timeout_seconds), MHD_OPTION_NOTIFY_COMPLETED,
        &RequestCompleted, context_.get(), MHD_OPTION_NOTIFY_CONNECTION, &ConnectionChanged,
        context_.get(), MHD_OPTION_URI_LOG_CALLBACK, &StartRequest, context_.get(),
        MHD_OPTION_ARRAY, tls_options, MHD_OPTION_END);
    if (daemon == nullptr) {
      StopDaemons();
      ::close(socket.fd);
      throw ListenError("cannot serve on " + options_.listen.ToString() +
                        (https() ? ": the HTTPS server did not start (is the certificate a PEM "
                                   "certificate, and the key its PEM private key?)"
                                 : ": the HTTP server did not start"));
    }
    daemons_.push_back(daemon);
  }
  acceptor_ = std::make_unique<ConnectionAcceptor>(
      socket.fd, context_->admission,
      [this, next = std::size_t{0}](int fd, const sockaddr* address, socklen_t length) mutable {
        MHD_Daemon* daemon = daemons_[next++ % daemons_.size()];
        return MHD_add_connection(daemon, fd, address, length) == MHD_YES;
      });
  port_ = socket.port;
}

void QueryService::Stop(std::chrono::milliseconds grace) {
  if (daemons_.empty()) return;
  acceptor_->Stop();
  context_->draining.store(true);
  // Requests already begun finish; a request that arrived just before may still be on its
  // way through a serving thread, so the count must stay at zero for a moment.
  const auto until = std::chrono::steady_clock::now() + grace;
  int quiet_checks = 0;
  while (quiet_checks < 2 && std::chrono::steady_clock::now() < until) {
    quiet_checks = context_->in_flight.load() == 0 ? quiet_checks + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  StopDaemons();
  acceptor_.reset();
  context_.reset();
}

void QueryService::StopDaemons() {
  for (MHD_Daemon* daemon : daemons_) MHD_stop_daemon(daemon);
  daemons_.clear();
}

}  // namespace checkpass::server
