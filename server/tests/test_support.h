// Helpers for the service's tests: temporary folders, request bodies, an HTTP client over
// libcurl and raw loopback sockets.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/query_library.h"
#include "tests/support/temporary_folder.h"

namespace checkpass::server::testing {

// A fresh folder under the system's temporary folder, removed with its contents.
class TemporaryFolder : public testsupport::TemporaryFolder {
 public:
  TemporaryFolder() : testsupport::TemporaryFolder("checkpass-server") {}

  // Writes a file in the folder and returns its path.
  std::string WriteFile(std::string_view name, std::string_view contents) const;
};

// The service's answers for a listed and an unlisted digest.
constexpr std::string_view kLeakedAnswer = R"({"data":{"info":[{"report":{"trust":"no"}}]}})";
constexpr std::string_view kNotLeakedAnswer = R"({"data":{"info":[{"report":{"trust":"yes"}}]}})";

// The request document as the query library prints it, with md5 as the digest text.
std::string QueryBody(std::string_view md5);

// The MD5 of text, as lower-case hexadecimal.
std::string Md5Hex(std::string_view text);

std::string Upper(std::string text);

// The whole content of a file, or "" when it cannot be read.
std::string ReadFileText(const std::filesystem::path& path);

struct HttpAnswer {
  long status = 0;  // 0: no answer
  std::string body;
  std::string headers;  // the raw header block
};

struct HttpRequest {
  std::string method = "POST";
  std::string path = "/cloud2";
  std::string body;
  bool chunked = false;              // send the body without a length
  std::vector<std::string> headers;  // extra "Name: value" lines
};

// One request on a fresh connection to 127.0.0.1:port, limited to a few seconds.
HttpAnswer SendHttp(std::uint16_t port, const HttpRequest& request);

HttpAnswer PostQuery(std::uint16_t port, std::string_view body);

// The password's digest queried through the library, as the program queries it.
INT32 QueryPassword(testsupport::QueryLibrary& library, const std::string& server,
                    std::string_view password);

// The value of the first header of that name in a raw header block, or "".
std::string HeaderValue(const std::string& headers, std::string_view name);

// A blocking TCP connection to 127.0.0.1:port, from source (another loopback address such
// as "127.0.0.2", for a second client) when given.
class LoopbackConnection {
 public:
  explicit LoopbackConnection(std::uint16_t port, const char* source = nullptr);
  ~LoopbackConnection();
  LoopbackConnection(const LoopbackConnection&) = delete;
  LoopbackConnection& operator=(const LoopbackConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  bool Send(std::string_view bytes);
  // Waits up to limit for the peer to close; true when it did (reading and dropping data).
  bool WaitForClose(std::chrono::milliseconds limit);
  // Reads whatever arrives until limit or close.
  std::string ReadFor(std::chrono::milliseconds limit);
  // Reads one answer with a Content-Length body; empty when none arrives within limit.
  std::string ReadAnswer(std::chrono::milliseconds limit);

 private:
  int fd_ = -1;
};

}  // namespace checkpass::server::testing
