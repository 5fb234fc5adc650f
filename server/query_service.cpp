#include "query_service.h"

#include <microhttpd.h>

#include <charconv>
#include <cstring>
#include <string_view>

#include "canned_responses.h"
#include "request_deadlines.h"
#include "query_request.h"

namespace checkpass::server {

struct QueryService::Context {
  const LeakSet& leaks;
  const CannedResponses& responses;
  std::size_t max_body_bytes;
  RequestDeadlines deadlines;
};

namespace {

constexpr std::string_view kQueryPath = "/cloud2";

// How far past the body limit an undeclared-length body is read before the connection closes.
constexpr std::size_t kDiscardFactor = 16;

// What one request has received so far.
struct RequestState {
  std::string body;
  std::size_t received = 0;
  bool too_large = false;
};

MHD_Result Answer(MHD_Connection* connection, unsigned status, MHD_Response* response) {
  return MHD_queue_response(connection, status, response);
}

// The declared body length is over the limit (an unreadable one is left to the reading).
bool DeclaresTooLargeBody(MHD_Connection* connection, std::size_t limit) {
  const char* text =
      MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
  if (text == nullptr) return false;
  const std::string_view length_text(text);
  std::uint64_t length = 0;
  const auto [end, error] =
      std::from_chars(length_text.data(), length_text.data() + length_text.size(), length);
  return error == std::errc::result_out_of_range || (error == std::errc() && length > limit);
}

MHD_Result AnswerQuery(const QueryService::Context& context, MHD_Connection* connection,
                       const RequestState& state) {
  if (state.too_large) {
    return Answer(connection, MHD_HTTP_CONTENT_TOO_LARGE, context.responses.TooLarge());
  }
  const auto result = ReadQueryDigest(state.body);
  if (const auto* problem = std::get_if<RequestProblem>(&result)) {
    return Answer(connection, MHD_HTTP_BAD_REQUEST, context.responses.BadRequest(*problem));
  }
  const bool leaked = context.leaks.Contains(std::get<Md5Digest>(result));
  return Answer(connection, MHD_HTTP_OK, context.responses.Verdict(leaked));
}

MHD_Result HandleRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                         const char* /*version*/, const char* upload_data,
                         std::size_t* upload_data_size, void** request_cls) {
  const auto& context = *static_cast<const QueryService::Context*>(cls);
  auto* state = static_cast<RequestState*>(*request_cls);
  if (state == nullptr) {
    // Headers only: refuse what can be refused before reading a body.
    if (url != kQueryPath)
      return Answer(connection, MHD_HTTP_NOT_FOUND, context.responses.NotFound());
    if (std::strcmp(method, MHD_HTTP_METHOD_POST) != 0) {
      return Answer(connection, MHD_HTTP_METHOD_NOT_ALLOWED, context.responses.MethodNotAllowed());
    }
    if (DeclaresTooLargeBody(connection, context.max_body_bytes)) {
      return Answer(connection, MHD_HTTP_CONTENT_TOO_LARGE, context.responses.TooLarge());
    }
    *request_cls = new RequestState;
    return MHD_YES;
  }
  if (*upload_data_size == 0) return AnswerQuery(context, connection, *state);

  const std::size_t arrived = *upload_data_size;
  *upload_data_size = 0;
  state->received += arrived;
  if (state->received > context.max_body_bytes) {
    // A body of undeclared length that grew too large. MHD answers only once the whole
    // request is in, so drop the rest up to a bound and answer 413; past the bound, close.
    if (state->received > context.max_body_bytes * kDiscardFactor) return MHD_NO;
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

QueryService::QueryService(const LeakSet& leaks, QueryServiceOptions options)
    : leaks_(leaks), options_(std::move(options)) {}

QueryService::~QueryService() {
  Stop();
}

void QueryService::Start() {
  if (daemon_ != nullptr) return;
  responses_ = std::make_unique<CannedResponses>();
  context_.reset(new Context{leaks_, *responses_, options_.max_body_bytes,
                             RequestDeadlines(2 * std::chrono::seconds(options_.timeout_seconds))});
  const ListeningSocket socket = OpenListeningSocket(options_.listen, 512);
  unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD;
  if (socket.ipv6) flags |= MHD_USE_IPv6;
  daemon_ = MHD_start_daemon(
      flags, 0, nullptr, nullptr, &HandleRequest, context_.get(), MHD_OPTION_LISTEN_SOCKET,
      static_cast<MHD_socket>(socket.fd), MHD_OPTION_THREAD_POOL_SIZE,
      static_cast<unsigned>(options_.threads), MHD_OPTION_CONNECTION_LIMIT,
      static_cast<unsigned>(options_.max_connections), MHD_OPTION_CONNECTION_TIMEOUT,
      static_cast<unsigned>(options_.timeout_seconds), MHD_OPTION_NOTIFY_COMPLETED,
      &RequestCompleted, context_.get(), MHD_OPTION_NOTIFY_CONNECTION, &ConnectionChanged,
      context_.get(), MHD_OPTION_END);
  if (daemon_ == nullptr) {
    // The socket is left open: whether a failed start already closed it is not specified,
    // and closing it twice could close a descriptor that another thread has since opened.
    throw ListenError("cannot serve on " + options_.listen.ToString() +
                      ": the HTTP server did not start");
  }
  port_ = socket.port;
}

void QueryService::Stop() {
  if (daemon_ != nullptr) {
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
  }
  context_.reset();
  responses_.reset();
}

}  // namespace checkpass::server
