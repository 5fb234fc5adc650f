#include "http/query_service.h"

#include <microhttpd.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string_view>
#include <thread>
#include <vector>

#include "http/connection_acceptor.h"
#include "http/connection_admission.h"
#include "http/header_screen.h"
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
  // The answer decided from the request line and headers, given once the body (whose end is
  // known) has been read and dropped: an answer queued before that would close the
  // connection, and with it the requests pipelined behind this one.
  std::optional<ServiceReply> refusal;
  std::string body;
  std::size_t received = 0;
  bool too_large = false;
};

// One connection: its deadlines and the address its place is counted under.
struct ConnectionSlot {
  RequestDeadlines::Watched* watched = nullptr;
  std::optional<ClientAddress> address;
  bool settled = false;  // it sent a complete request: no longer counted against its address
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

// A header field as libmicrohttpd keeps it: pointers into the header block it received.
struct ReceivedField {
  std::string_view name;
  std::string_view value;
};

MHD_Result CollectField(void* cls, MHD_ValueKind /*kind*/, const char* key, std::size_t key_size,
                        const char* value, std::size_t value_size) {
  if (key != nullptr) {
    static_cast<std::vector<ReceivedField>*>(cls)->push_back(
        {{key, key_size}, value != nullptr ? std::string_view(value, value_size) : ""});
  }
  return MHD_YES;
}

// libmicrohttpd (0.9.75) parses the header block in place and ends each value at its first
// NUL, so the service would never see one. What follows a value up to the next field (or
// the block's end) is only its line end and blanks, which libmicrohttpd overwrites with
// NULs; anything else there was the rest of a value cut at a NUL, and is given back to
// the value. Done only when every field lies inside the block as received.
void RestoreCutValues(const char* block, std::size_t block_size,
                      std::vector<ReceivedField>& fields) {
  const auto at = [block](const char* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer) - reinterpret_cast<std::uintptr_t>(block);
  };
  std::uintptr_t previous_end = 0;
  for (const ReceivedField& field : fields) {
    const std::uintptr_t name = at(field.name.data());
    const std::uintptr_t value = at(field.value.data());
    if (name < previous_end || name > block_size || value < name ||
        value + field.value.size() > block_size) {
      return;
    }
    previous_end = value + field.value.size();
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::uintptr_t start = at(fields[i].value.data());
    const std::uintptr_t gap_end =
        i + 1 < fields.size() ? at(fields[i + 1].name.data()) : block_size;
    const std::string_view gap(block + start + fields[i].value.size(),
                               gap_end - start - fields[i].value.size());
    const std::size_t last = gap.find_last_not_of(std::string_view("\0\r\n \t", 5));
    if (last != std::string_view::npos) {
      fields[i].value = std::string_view(block + start, fields[i].value.size() + last + 1);
    }
  }
}

std::optional<HeaderRefusal> RefuseHeaders(MHD_Connection* connection, const char* method,
                                           const char* version) {
  std::vector<ReceivedField> fields;
  MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &CollectField, &fields);
  // The block starts with the request line's method.
  const MHD_ConnectionInfo* size =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
  if (method != nullptr && size != nullptr) RestoreCutValues(method, size->header_size, fields);
  HeaderScreen screen;
  for (const ReceivedField& field : fields) screen.Add(field.name, field.value);
  return screen.Verdict(version != nullptr && std::string_view(version) == MHD_HTTP_VERSION_1_1);
}

// The whole request is in: the connection is being answered, and has shown that it sends
// requests rather than holds a place.
void RequestIn(Context& context, MHD_Connection* connection) {
  ConnectionSlot* slot = SlotOf(connection);
  if (slot == nullptr) return;
  if (slot->watched != nullptr) context.deadlines.RequestIn(*slot->watched);
  if (!slot->settled && slot->address) context.admission.Settle(*slot->address);
  slot->settled = true;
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
                        const char* version, RequestState& state) {
  state.headers_in = true;
  context.in_flight.fetch_add(1, std::memory_order_relaxed);
  if (ConnectionSlot* slot = SlotOf(connection); slot != nullptr && slot->watched != nullptr) {
    context.deadlines.HeadersIn(*slot->watched);
  }
  const RequestHandler& handler = context.handler;
  if (const auto refusal = RefuseHeaders(connection, method, version)) {
    if (refusal->framing_unknown) {
      return Queue(context, connection, handler.Malformed(refusal->reason), true);
    }
    state.refusal = handler.Malformed(refusal->reason);
    return MHD_YES;
  }
  if (!state.path) {
    state.refusal = handler.Malformed("a bad target");
    return MHD_YES;
  }
  const ConnectionHeaders headers(connection);
  if (auto refusal = handler.Screen({method, *state.path, headers, state.query})) {
    // A declared body over the limit is not read: the answer goes now, and the connection.
    if (refusal->status == 413 || handler.DeclaresBodyOverLimit(headers)) {
      return Queue(context, connection, *refusal, true);
    }
    state.refusal = std::move(refusal);
  }
  return MHD_YES;
}

MHD_Result HandleRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                         const char* version, const char* upload_data,
                         std::size_t* upload_data_size, void** request_cls) {
  auto& context = *static_cast<Context*>(cls);
  if (*request_cls == nullptr) *request_cls = StartRequest(nullptr, url, connection);
  auto& state = *static_cast<RequestState*>(*request_cls);
  if (!state.headers_in) return BeginRequest(context, connection, method, version, state);

  const RequestHandler& handler = context.handler;
  if (*upload_data_size == 0) {
    RequestIn(context, connection);
    if (state.refusal) return Queue(context, connection, *state.refusal);
    if (state.too_large) return Queue(context, connection, handler.BodyTooLarge());
    const ConnectionHeaders headers(connection);
    return Queue(context, connection,
                 handler.Answer({method, *state.path, headers, state.query}, state.body));
  }

  const std::size_t arrived = *upload_data_size;
  *upload_data_size = 0;
  state.received += arrived;
  if (state.refusal) {
    // Read to its end, so that the connection can go on; a body past the bound closes it.
    return state.received > handler.max_body_bytes() * kDiscardFactor ? MHD_NO : MHD_YES;
  }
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
  if (slot->address) context.admission.Release(*slot->address, slot->settled);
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
      },
      [context = context_.get()](std::size_t count) {
        return context->deadlines.CutOffLongestWaiting(count);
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
