// A scripted HTTP server on 127.0.0.1 with an ephemeral port, run on a thread of its own,
// for tests of HTTP clients. It handles one connection at a time: reads the request (line,
// headers, body by Content-Length), records it, and answers as scripted: any status, headers
// and body, cut off after some bytes, slowly, or not at all. A connection is closed after
// its answer unless the script keeps it alive.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct RecordedRequest {
  std::string method;
  std::string target;   // as on the request line, e.g. "/cloud2"
  std::string version;  // e.g. "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;  // in order, as sent
  std::string body;

  // The first header of that name (compared without case), if any.
  std::optional<std::string> Header(const std::string& name) const;
};

struct ScriptedResponse {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Adds "Content-Length: <body size>" (or the value given here) to the headers.
  bool send_content_length = true;
  std::optional<std::size_t> content_length_override;
  // When set, the whole answer is exactly these bytes (status, headers and body ignored).
  std::optional<std::string> raw;
  // Wait before the first byte of the answer.
  std::chrono::milliseconds delay_before_answer{0};
  // Send at most this many bytes of the answer, then close (or stall, see below).
  std::optional<std::size_t> cut_after_bytes;
  // After the bytes that were sent, keep the connection open without sending more until
  // the client gives up or the server stops.
  bool stall_after_cut = false;
  // Send the answer in pieces of this size with a pause between them (0: all at once).
  std::size_t piece_size = 0;
  std::chrono::milliseconds pause_between_pieces{0};
  // Accept the connection and never answer (nor read) until the client gives up.
  bool never_answer = false;
  // Read and record the request, then hold the answer until the test releases it with
  // ReleaseHeldAnswer (or the client gives up, or the server stops).
  bool hold_answer = false;
  // Keep the connection open after a complete answer and serve further requests on it,
  // so that a client that reuses connections shows it.
  bool keep_alive = false;
};

// An answer with that status (reason "OK" for 200) and body, sent at once.
ScriptedResponse Respond(int status, std::string body);

class LoopbackHttpServer {
 public:
  explicit LoopbackHttpServer(ScriptedResponse response = {});
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "127.0.0.1:<port>"
  std::string address() const;

  void SetResponse(ScriptedResponse response);

  // Connections accepted so far, and the requests read completely so far.
  std::size_t connection_count() const;
  std::vector<RecordedRequest> requests() const;
  // Every byte read from any client so far, in the order it arrived.
  std::string received() const;
  // Waits until at least count requests were recorded; false on time-out.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Lets one held answer go (the one held now, or the next one to be held).
  void ReleaseHeldAnswer();

 private:
  void Serve();
  void HandleConnection(int connection);
  bool ReadRequest(int connection, RecordedRequest& request);
  bool WaitReadable(int fd, std::chrono::milliseconds timeout) const;
  bool SendAll(int connection, const char* data, std::size_t length) const;
  bool Pause(std::chrono::milliseconds duration) const;
  // recv() that also keeps what it read.
  ssize_t Receive(int connection, char* buffer, std::size_t size);
  // Waits for a release; false when the client left or the server stops first.
  bool WaitForRelease(int connection);

  int listener_ = -1;
  int stop_pipe_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  ScriptedResponse response_;
  std::size_t connections_ = 0;
  std::vector<RecordedRequest> requests_;
  std::string received_;
  int release_pipe_[2] = {-1, -1};  // a byte for each release
};

// A local port on which nothing listens (bound once, then closed).
std::uint16_t UnusedLoopbackPort();

}  // namespace testsupport
