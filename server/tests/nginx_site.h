// nginx serving an exported range tree with the shipped configuration
// (server/deploy/checkpass-ranges.conf), in the foreground on an ephemeral loopback port,
// with its configuration, logs and temporary files in a folder of the test's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace checkpass::server::testing {

class ChildProcess;

class NginxSite {
 public:
  // Serves root; work holds everything nginx writes. Throws std::runtime_error, with
  // nginx's own complaint, when it does not start.
  NginxSite(const std::filesystem::path& root, const std::filesystem::path& work);
  ~NginxSite();
  NginxSite(const NginxSite&) = delete;
  NginxSite& operator=(const NginxSite&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  std::uint16_t port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace checkpass::server::testing
