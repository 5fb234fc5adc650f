/*
 * Opens a listening socket, writes a configuration naming its port and starts nginx with the
 * socket's descriptor in the NGINX variable. The constructor returns only after a probe request
 * gets an HTTP answer; otherwise it stops the child and throws with its error output and logs. The
 * destructor stops the running child.
 */
#include "nginx_site.h"

#include <netinet/in.h>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <thread>

#include "child_process.h"
#include "test_support.h"

namespace checkpass::server::testing {

namespace {

using namespace std::chrono_literals;

// A listening socket on an ephemeral loopback port that a child inherits: nginx takes it
// over from the NGINX variable instead of binding a port of its own choosing.
struct InheritedListener {
  int fd = -1;
  std::uint16_t port = 0;

  InheritedListener() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The order matters: binding to port 0 makes the system choose a port, and only getsockname
    // then reveals which one.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(fd, 128) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1 for nginx");
    }
    port = ntohs(address.sin_port);
  }
  ~InheritedListener() {
    if (fd >= 0) ::close(fd);
  }
};

// The listen address must equal that of the inherited socket, since nginx matches inherited
// sockets to listen directives by address.
std::string Configuration(const std::filesystem::path& root, const std::filesystem::path& work,
                          std::uint16_t port) {
  const std::string w = work.string();
  // As root, nginx's workers would otherwise drop to a user that cannot read the test's
  // private folders.
  return std::string(::geteuid() == 0 ? "user root;\n" : "") +
         "worker_processes 1;\n"
         "pid " +
         w +
         "/nginx.pid;\n"
         "error_log " +
         w +
         "/error.log;\n"
         "events { worker_connections 64; }\n"
         "http {\n"
         "  access_log off;\n"
         "  client_body_temp_path " +
         w +
         "/body;\n"
         "  proxy_temp_path " +
         w +
         "/proxy;\n"
         "  fastcgi_temp_path " +
         w +
         "/fastcgi;\n"
         "  uwsgi_temp_path " +
         w +
         "/uwsgi;\n"
         "  scgi_temp_path " +
         w +
         "/scgi;\n"
         "  server {\n"
         "    listen 127.0.0.1:" +
         std::to_string(port) +
         ";\n"
         "    root " +
         root.string() +
         ";\n"
         "    include " CHECKPASS_RANGE_NGINX_CONF
         ";\n"
         "  }\n"
         "}\n";
}

}  // namespace

NginxSite::NginxSite(const std::filesystem::path& root, const std::filesystem::path& work) {
  // Must stay open until the child has started; closing this copy on return leaves nginx's own
  // copy listening.
  const InheritedListener listener;
  port_ = listener.port;
  const std::filesystem::path config = work / "nginx.conf";
  // The temporary stream closes at the end of this statement, so the file is complete before nginx
  // reads it.
  std::ofstream(config) << Configuration(root, work, port_);
  // With "daemon off" the started process remains the nginx master, so signals sent through
  // process_ reach it.
  process_ = std::make_unique<ChildProcess>(
      "nginx",
      std::vector<std::string>{"-p", work.string(), "-c", config.string(), "-e",
                               (work / "start.log").string(), "-g", "daemon off;"},
      work.string(), std::vector<std::string>{"NGINX=" + std::to_string(listener.fd) + ";"});
  // Up once it answers; the listening socket queues connections from the start.
  HttpRequest probe;
  probe.method = "GET";
  probe.path = "/range/";
  // Any HTTP status counts as up, even an error; 100 pauses of 50 ms allow at least 5 seconds.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (SendHttp(port_, probe).status != 0) return;
    std::this_thread::sleep_for(50ms);
  }
  // A constructor that throws never reaches the destructor, so the child is stopped here.
  const ProcessResult result = process_->Stop(SIGTERM, 5s);
  throw std::runtime_error("nginx did not start: " + result.err + ReadFileText(work / "start.log") +
                           ReadFileText(work / "error.log"));
}

NginxSite::~NginxSite() {
  if (process_) process_->Stop(SIGTERM, 10s);
}

}  // namespace checkpass::server::testing
