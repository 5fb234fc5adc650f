// A range answer over TLS whose body ends by the connection's close, with no close_notify:
// the end cannot be told from a cut, so the client takes it for no usable answer. The same
// answer with a declared length is taken, which shows that the TLS server itself works.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "test_certificates.h"
#include "test_support.h"
#include "tests/support/query_library.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_environment.h"

namespace checkpass::server {
namespace {

using testing::Md5Hex;
using testing::Upper;

// Answers one connection with head + body over TLS, then closes the socket without a
// close_notify, as a peer that was cut off (or an attacker dropping the rest) would.
class TlsCloseServer {
 public:
  TlsCloseServer(const std::string& certificate, const std::string& key, std::string answer)
      : answer_(std::move(answer)) {
    context_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_chain_file(context_, certificate.c_str());
    SSL_CTX_use_PrivateKey_file(context_, key.c_str(), SSL_FILETYPE_PEM);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no loopback port for the TLS server";
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TlsCloseServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
    SSL_CTX_free(context_);
  }
  TlsCloseServer(const TlsCloseServer&) = delete;
  TlsCloseServer& operator=(const TlsCloseServer&) = delete;

  std::string url() const { return "https://127.0.0.1:" + std::to_string(port_); }

 private:
  void Serve() {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;
    SSL* tls = SSL_new(context_);
    SSL_set_fd(tls, connection);
    if (SSL_accept(tls) == 1) {
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const int got = SSL_read(tls, buffer, sizeof buffer);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      SSL_write(tls, answer_.data(), static_cast<int>(answer_.size()));
    }
    // No SSL_shutdown: the connection just ends.
    SSL_free(tls);
    ::close(connection);
  }

  std::string answer_;
  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

TEST(TlsFraming, ABodyEndedByCloseWithoutCloseNotifyIsNoUsableAnswer) {
  testsupport::TemporaryFolder folder("tls-framing");
  const testing::TestCertificates certificates = testing::MakeTestCertificates(folder.path());
  testsupport::ScopedEnvironment environment;
  environment.Set("CHECKPASS_CA_FILE", certificates.ca);
  environment.Set("CHECKPASS_QUERY", std::nullopt);
  testsupport::QueryLibrary library(CLOUDSDK_LIBRARY_PATH);
  ASSERT_NE(library.object(), nullptr) << library.error();

  const std::string body = Upper(Md5Hex("dragon")).substr(5) + ":3\r\n";
  struct Case {
    const char* what;
    std::string head;
    INT32 verdict;
  };
  const Case cases[] = {
      {"a declared length",
       "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n",
       kVerdictLeaked},
      {"ended by close", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n", kVerdictNoAnswer},
      {"ended by close, HTTP/1.0", "HTTP/1.0 200 OK\r\n\r\n", kVerdictNoAnswer},
  };
  for (const Case& c : cases) {
    TlsCloseServer server(certificates.server_cert, certificates.server_key, c.head + body);
    EXPECT_EQ(testing::QueryPassword(library, server.url(), "dragon"), c.verdict) << c.what;
  }
}

}  // namespace
}  // namespace checkpass::server
