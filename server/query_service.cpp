#include "query_service.h"

#include <microhttpd.h>

#include <string_view>

#include "request_deadlines.h"

namespace checkpass::server {

struct QueryService::Context {
  RequestHandler handler;
  RequestDeadlines deadlines;
};

namespace {

// How far past the body limit an undeclared-length body is read before the connection closes.
constexpr std::size_t kDiscardFactor = 16;

// What one request has received so far.
struct RequestState {
  std::string body;
  // Counts dropped bytes too, so it can exceed body.size().
  std::size_t received = 0;
  bool too_large = false;
};

class ConnectionHeaders final : public RequestHeaders {
 public:
  explicit ConnectionHeaders(MHD_Connection* connection) : connection_(connection) {}
  // The view points into MHD's own memory for the request and must not be kept beyond it.
  std::optional<std::string_view> Find(const char* name) const override {
    const char* value = MHD_lookup_connection_value(connection_, MHD_HEADER_KIND, name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
  }

 private:
  MHD_Connection* connection_;
};

MHD_Result Queue(MHD_Connection* connection, const ServiceReply& reply) {
  MHD_Response* response = MHD_create_response_from_buffer(
      reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  for (const auto& [name, value] : reply.headers) {
    if (MHD_add_response_header(response, name, value.c_str()) != MHD_YES) {
      MHD_destroy_response(response);
      return MHD_NO;
    }
  }
  const MHD_Result queued = MHD_queue_response(connection, reply.status, response);
  MHD_destroy_response(response);
  return queued;
}

MHD_Result HandleRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                         const char* /*version*/, const char* upload_data,
                         std::size_t* upload_data_size, void** request_cls) {
  const RequestHandler& handler = static_cast<const QueryService::Context*>(cls)->handler;
  const ConnectionHeaders headers(connection);
  const ServiceRequest request{method, url, headers};
  auto* state = static_cast<RequestState*>(*request_cls);
  if (state == nullptr) {
    // Headers only: refuse what can be refused before reading a body.
    if (const auto refusal = handler.Screen(request)) return Queue(connection, *refusal);
    *request_cls = new RequestState;
    return MHD_YES;
  }
  if (*upload_data_size == 0) {
    if (state->too_large) return Queue(connection, handler.BodyTooLarge());
    return Queue(connection, handler.Answer(request, state->body));
  }

  const std::size_t arrived = *upload_data_size;
  *upload_data_size = 0;
  state->received += arrived;
  if (state->received > handler.max_body_bytes()) {
    // A body of undeclared length that grew too large. MHD answers only once the whole
    // request is in, so drop the rest up to a bound and answer 413; past the bound, close.
    if (state->received > handler.max_body_bytes() * kDiscardFactor) return MHD_NO;
    if (!state->too_large) std::string().swap(state->body);
    state->too_large = true;
    return MHD_YES;
  }
  state->body.append(upload_data, arrived);
  return MHD_YES;
}

void RequestCompleted(void* cls, MHD_Connection* connection, void** request_cls,
                      MHD_RequestTerminationCode code) {
  delete static_cast<RequestState*>(*request_cls);
  *request_cls = nullptr;
  if (code != MHD_REQUEST_TERMINATED_COMPLETED_OK) return;
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  if (info != nullptr && info->socket_context != nullptr) {
    static_cast<QueryService::Context*>(cls)->deadlines.Restart(
        *static_cast<RequestDeadlines::Watched*>(info->socket_context));
  }
}

void ConnectionChanged(void* cls, MHD_Connection* connection, void** socket_context,
                       MHD_ConnectionNotificationCode change) {
  auto& deadlines = static_cast<QueryService::Context*>(cls)->deadlines;
  if (change == MHD_CONNECTION_NOTIFY_STARTED) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info != nullptr) *socket_context = deadlines.Open(info->connect_fd);
  } else {
    deadlines.Forget(static_cast<RequestDeadlines::Watched*>(*socket_context));
    *socket_context = nullptr;
  }
}

}  // namespace

QueryService::QueryService(const LeakStore& leaks, QueryServiceOptions options)
    : leaks_(leaks), options_(std::move(options)) {}

QueryService::~QueryService() {
  Stop();
}

void QueryService::Start() {
  if (daemon_ != nullptr) return;
  // An aggregate of members that cannot move: make_unique cannot brace-initialise it.
  context_.reset(new Context{// NOLINT(modernize-make-unique)
                             RequestHandler(leaks_, options_.handler),
                             RequestDeadlines(2 * std::chrono::seconds(options_.timeout_seconds))});
  const ListeningSocket socket = OpenListeningSocket(options_.listen, 512);
  unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD;
  if (socket.ipv6) flags |= MHD_USE_IPv6;
  // The texts stay in the options for as long as the daemon runs.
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
  daemon_ = MHD_start_daemon(
      flags, 0, nullptr, nullptr, &HandleRequest, context_.get(), MHD_OPTION_LISTEN_SOCKET,
      static_cast<MHD_socket>(socket.fd), MHD_OPTION_THREAD_POOL_SIZE,
      static_cast<unsigned>(options_.threads), MHD_OPTION_CONNECTION_LIMIT,
      static_cast<unsigned>(options_.max_connections), MHD_OPTION_CONNECTION_TIMEOUT,
      static_cast<unsigned>(options_.timeout_seconds), MHD_OPTION_NOTIFY_COMPLETED,
      &RequestCompleted, context_.get(), MHD_OPTION_NOTIFY_CONNECTION, &ConnectionChanged,
      context_.get(), MHD_OPTION_ARRAY, tls_options, MHD_OPTION_END);
  if (daemon_ == nullptr) {
    // The socket is left open: whether a failed start already closed it is not specified,
    // and closing it twice could close a descriptor that another thread has since opened.
    throw ListenError("cannot serve on " + options_.listen.ToString() +
                      (https() ? ": the HTTPS server did not start (is the certificate a PEM "
                                 "certificate, and the key its PEM private key?)"
                               : ": the HTTP server did not start"));
  }
  port_ = socket.port;
}

void QueryService::Stop() {
  if (daemon_ != nullptr) {
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
  }
  context_.reset();
}

}  // namespace checkpass::server
