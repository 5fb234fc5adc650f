#include "tests/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {
namespace {

constexpr std::size_t kMaxHeaderBytes = 1 << 20;
// Caps the length a request declares: with a larger Content-Length the body counts as complete
// once 64 MiB have arrived.
constexpr std::size_t kMaxBodyBytes = 64u << 20;
// A client that sends nothing for this long is given up on.
constexpr std::chrono::milliseconds kIdleLimit{10'000};

bool EqualsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values other than EOF, which a plain char above
           // 0x7F can be, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Trim(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string BuildAnswer(const ScriptedResponse& response) {
  if (response.raw) return *response.raw;
  std::string answer =
      "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
  for (const auto& [name, value] : response.headers) {
    answer += name;
    answer += ": ";
    answer += value;
    answer += "\r\n";
  }
  if (response.send_content_length) {
    // The override lets the header disagree with the body: with "abc" and an override of 10, the
    // client is told to expect seven bytes that do not come.
    std::size_t length = response.content_length_override.value_or(response.body.size());
    answer += "Content-Length: " + std::to_string(length) + "\r\n";
  }
  // Both branches end with the empty line that closes the header, so the body must come straight
  // after.
  answer += response.keep_alive ? "\r\n" : "Connection: close\r\n\r\n";
  answer += response.body;
  return answer;
}

}  // namespace

ScriptedResponse Respond(int status, std::string body) {
  ScriptedResponse response;
  response.status = status;
  response.reason = status == 200 ? "OK" : "Status " + std::to_string(status);
  response.body = std::move(body);
  return response;
}

// Names match without regard to case, and the first of several equal headers wins.
std::optional<std::string> RecordedRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (EqualsNoCase(key, name)) return value;
  return std::nullopt;
}

LoopbackHttpServer::LoopbackHttpServer(ScriptedResponse response) : response_(std::move(response)) {
  if (pipe2(stop_pipe_, O_CLOEXEC) != 0 || pipe2(release_pipe_, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 64) != 0)
    throw std::runtime_error("bind/listen on 127.0.0.1 failed");
  socklen_t length = sizeof address;
  // The bind to port 0 left the choice to the system, so the real port has to be read back.
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Started last, because Serve polls the listener and the stop pipe at once.
  thread_ = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  char stop = 1;
  // This byte is not read back, so the stop pipe stays readable and each later poll sees the stop
  // too. The join must come before the closes, as the thread still uses these descriptors.
  [[maybe_unused]] ssize_t written = write(stop_pipe_[1], &stop, 1);
  if (thread_.joinable()) thread_.join();
  close(listener_);
  close(stop_pipe_[0]);
  close(stop_pipe_[1]);
  close(release_pipe_[0]);
  close(release_pipe_[1]);
}

std::string LoopbackHttpServer::address() const {
  return "127.0.0.1:" + std::to_string(port_);
}

void LoopbackHttpServer::SetResponse(ScriptedResponse response) {
  std::lock_guard<std::mutex> lock(mutex_);
  response_ = std::move(response);
}

std::size_t LoopbackHttpServer::connection_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_;
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::string LoopbackHttpServer::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

ssize_t LoopbackHttpServer::Receive(int connection, char* buffer, std::size_t size) {
  const ssize_t got = recv(connection, buffer, size, 0);
  if (got > 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.append(buffer, static_cast<std::size_t>(got));
  }
  return got;
}

bool LoopbackHttpServer::WaitForRequests(std::size_t count,
                                         std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // New connections notify changed_ as well, so the predicate checks the request count on each
  // wake-up. The result is false if the count is not reached in time.
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void LoopbackHttpServer::ReleaseHeldAnswer() {
  char release = 1;
  // The byte stays in the pipe until a held answer takes it, so a release that comes before the
  // wait is not lost.
  [[maybe_unused]] ssize_t written = write(release_pipe_[1], &release, 1);
}

bool LoopbackHttpServer::WaitForRelease(int connection) {
  char buffer[4096];
  for (;;) {
    pollfd fds[3] = {
        {connection, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}, {release_pipe_[0], POLLIN, 0}};
    int ready = poll(fds, 3, static_cast<int>(kIdleLimit.count()));
    if (ready < 0 && errno == EINTR) continue;
    // Stop is tested before release and wins when both are ready. Ten seconds with no event also
    // end the wait, and the connection closes unanswered.
    if (ready <= 0 || fds[1].revents) return false;
    if (fds[2].revents) {
      char release = 0;
      // Takes a single byte, so each call of ReleaseHeldAnswer frees one held answer.
      return read(release_pipe_[0], &release, 1) == 1;
    }
    // Whatever the client sends meanwhile goes into received_ but is not parsed as a request; end
    // of stream or an error drops the held answer.
    if (Receive(connection, buffer, sizeof buffer) <= 0) return false;
  }
}

// True when fd has something to read (or was closed); false on stop or time-out.
bool LoopbackHttpServer::WaitReadable(int fd, std::chrono::milliseconds timeout) const {
  pollfd fds[2] = {{fd, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
  for (;;) {
    // A negative time-out waits without limit, as Serve does for the next client.
    int ready = poll(fds, 2, static_cast<int>(timeout.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || fds[1].revents) return false;
    return fds[0].revents != 0;
  }
}

// Sleeps, or returns true early when the server is stopping.
bool LoopbackHttpServer::Pause(std::chrono::milliseconds duration) const {
  if (duration.count() <= 0) return false;
  pollfd stop{stop_pipe_[0], POLLIN, 0};
  int ready = poll(&stop, 1, static_cast<int>(duration.count()));
  return ready > 0;
}

bool LoopbackHttpServer::SendAll(int connection, const char* data, std::size_t length) const {
  while (length > 0) {
    // MSG_NOSIGNAL turns a write to a departed client into an error return; otherwise SIGPIPE
    // would by default end the whole test process.
    ssize_t sent = send(connection, data, length, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    length -= static_cast<std::size_t>(sent);
  }
  return true;
}

void LoopbackHttpServer::Serve() {
  for (;;) {
    if (!WaitReadable(listener_, std::chrono::milliseconds(-1))) return;
    int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Counted on accept, before a byte is read, so a connection that never completes a request
      // still shows in connection_count.
      ++connections_;
    }
    changed_.notify_all();
    HandleConnection(connection);
    close(connection);
  }
}

bool LoopbackHttpServer::ReadRequest(int connection, RecordedRequest& request) {
  std::string received;
  std::size_t header_end = std::string::npos;
  char buffer[16384];
  // The whole buffer is searched after each read because the empty line may be split between two
  // reads.
  while ((header_end = received.find("\r\n\r\n")) == std::string::npos) {
    if (received.size() > kMaxHeaderBytes || !WaitReadable(connection, kIdleLimit)) return false;
    ssize_t got = Receive(connection, buffer, sizeof buffer);
    if (got <= 0) return false;
    received.append(buffer, static_cast<std::size_t>(got));
  }

  std::size_t line_end = received.find("\r\n");
  std::string line = received.substr(0, line_end);
  std::size_t first_space = line.find(' ');
  std::size_t second_space = line.find(' ', first_space == std::string::npos ? 0 : first_space + 1);
  if (first_space == std::string::npos || second_space == std::string::npos) return false;
  request.method = line.substr(0, first_space);
  // For "POST /q HTTP/1.1" the spaces are at 4 and 7, so the target is the 2 characters from 5,
  // "/q".
  request.target = line.substr(first_space + 1, second_space - first_space - 1);
  request.version = line.substr(second_space + 1);

  std::size_t position = line_end + 2;
  while (position < header_end) {
    // This finds an end for the last header too, since header_end itself points at a line break.
    std::size_t end = received.find("\r\n", position);
    std::string header = received.substr(position, end - position);
    position = end + 2;
    std::size_t colon = header.find(':');
    if (colon == std::string::npos) continue;
    request.headers.emplace_back(header.substr(0, colon), Trim(header.substr(colon + 1)));
  }

  std::size_t body_length = 0;
  // With no Content-Length the length stays 0, and the body is just what arrived along with the
  // header.
  if (auto length = request.Header("Content-Length"))
    body_length = std::min<std::size_t>(std::strtoull(length->c_str(), nullptr, 10), kMaxBodyBytes);
  if (auto expect = request.Header("Expect"); expect && EqualsNoCase(*expect, "100-continue")) {
    static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
    // A client that asked for this may hold its body back until the interim answer comes, so it
    // goes out before the body is awaited. The subtracted 1 leaves out the terminating zero.
    if (!SendAll(connection, kContinue, sizeof kContinue - 1)) return false;
  }

  request.body = received.substr(header_end + 4);
  while (request.body.size() < body_length) {
    if (!WaitReadable(connection, kIdleLimit)) return false;
    ssize_t got = Receive(connection, buffer, sizeof buffer);
    if (got <= 0) return false;
    request.body.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

void LoopbackHttpServer::HandleConnection(int connection) {
  ScriptedResponse response;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The copy fixes the answer for the whole connection; SetResponse takes effect from the next
    // one, even while this answer is held.
    response = response_;
  }
  char buffer[16384];
  auto wait_for_client_to_leave = [&] {
    while (WaitReadable(connection, kIdleLimit)) {
      if (Receive(connection, buffer, sizeof buffer) <= 0) return;
    }
  };
  // The request is not parsed here, so it shows up in received() but not in requests().
  if (response.never_answer) {
    wait_for_client_to_leave();
    return;
  }

  const std::string answer = BuildAnswer(response);
  // The cut counts from the first byte of the status line, so it can fall inside the header.
  const std::size_t to_send =
      std::min(answer.size(), response.cut_after_bytes.value_or(answer.size()));
  const std::size_t piece = response.piece_size ? response.piece_size : to_send;
  // Another request is read on this connection only with keep_alive and an uncut answer; otherwise
  // the return lets Serve close it.
  do {
    RecordedRequest request;
    if (!ReadRequest(connection, request)) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Recorded before any hold or delay, so WaitForRequests can return while the answer is still
      // pending.
      requests_.push_back(std::move(request));
    }
    changed_.notify_all();

    if (response.hold_answer && !WaitForRelease(connection)) return;
    if (Pause(response.delay_before_answer)) return;
    for (std::size_t sent = 0; sent < to_send;) {
      std::size_t length = std::min(piece, to_send - sent);
      if (!SendAll(connection, answer.data() + sent, length)) return;
      sent += length;
      // Pauses fall between pieces, not after the last: 10 bytes in pieces of 4 go as 4, 4 and 2
      // with two pauses.
      if (sent < to_send && Pause(response.pause_between_pieces)) return;
    }
    // Keeps the connection open after the last byte sent, so the client meets silence instead of a
    // close.
    if (response.stall_after_cut) {
      wait_for_client_to_leave();
      return;
    }
  } while (response.keep_alive && to_send == answer.size());
}

// Lets the system pick a free port, notes its number and closes the socket without listening.
// Nothing reserves the port afterwards, and 0 means the bind failed.
std::uint16_t UnusedLoopbackPort() {
  int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(probe);
    return 0;
  }
  socklen_t length = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

}  // namespace testsupport
