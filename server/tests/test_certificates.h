// Throw-away certificates for the HTTPS tests, made with the openssl tool at test time in a
// temporary folder (no key is kept anywhere else): a private CA, a certificate it signed for
// 127.0.0.1 and localhost, a certificate it signed for another name, and a second CA that
// signed nothing the service shows.
#pragma once

#include <filesystem>
#include <string>

namespace checkpass::server::testing {

struct TestCertificates {
  std::string ca;           // PEM certificate of the private CA
  std::string other_ca;     // PEM certificate of an unrelated CA
  std::string server_cert;  // for IP 127.0.0.1 and DNS localhost, signed by ca
  std::string server_key;
  std::string elsewhere_cert;  // for DNS elsewhere.example only, signed by ca
  std::string elsewhere_key;
};

// Writes the files into folder; throws std::runtime_error when openssl fails.
TestCertificates MakeTestCertificates(const std::filesystem::path& folder);

}  // namespace checkpass::server::testing
