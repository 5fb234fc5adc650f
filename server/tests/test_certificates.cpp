/*
 * Creates the certificates by running the openssl tool once for each CA and twice for each server
 * certificate. The order counts: the configuration must be on disk before the first run, and a
 * CA's certificate and key before anything is signed with them. A run that fails throws, so a
 * returned result means that all of them ended with 0. The CA keys, the requests and the
 * configuration stay in the folder as well, and removing them is up to its owner.
 */
#include "test_certificates.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "child_process.h"

namespace checkpass::server::testing {

namespace {

// The sections ca, loopback and elsewhere are chosen by name through -extensions, so a section and
// the string passed for it must change together. The common name given here is replaced by -subj
// in each run.
constexpr char kConfig[] = R"([req]
distinguished_name = name
prompt = no
[name]
CN = checkpass test
[ca]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[loopback]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
[elsewhere]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:elsewhere.example
)";

void Openssl(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
  const ProcessResult result = RunProgram("openssl", arguments, folder.string());
  if (result.exit_code != 0) {
    throw std::runtime_error("openssl " + arguments[0] + " failed: " + result.err);
  }
}

// -nodes leaves the key without a passphrase, so neither openssl nor a server that loads it has to
// ask for one.
std::vector<std::string> NewKey(const std::string& key) {
  return {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key};
}

// A self-signed CA certificate and its key.
void MakeCa(const std::filesystem::path& folder, const std::string& config, const std::string& name,
            const std::string& cert, const std::string& key) {
  // -x509 makes req write a self-signed certificate instead of a request.
  std::vector<std::string> arguments{"req",         "-x509", "-config", config,
                                     "-extensions", "ca",    "-subj",   "/CN=" + name,
                                     "-days",       "2",     "-out",    cert};
  for (const std::string& part : NewKey(key)) arguments.push_back(part);
  Openssl(folder, arguments);
}

// A server certificate with the config section's names, signed by the CA.
void MakeServerCert(const std::filesystem::path& folder, const std::string& config,
                    const std::string& section, const std::string& ca_cert,
                    const std::string& ca_key, const std::string& cert, const std::string& key) {
  // The request lies beside the certificate, for example server.pem.csr for server.pem.
  const std::string request = cert + ".csr";
  std::vector<std::string> arguments{"req",   "-new",           "-config", config,
                                     "-subj", "/CN=" + section, "-out",    request};
  for (const std::string& part : NewKey(key)) arguments.push_back(part);
  Openssl(folder, arguments);
  // Without -extfile and -extensions the certificate would lack its alternative names, which
  // clients compare with the host they connect to.
  Openssl(folder, {"x509", "-req", "-in", request, "-CA", ca_cert, "-CAkey", ca_key, "-set_serial",
                   "2", "-days", "2", "-extfile", config, "-extensions", section, "-out", cert});
}

}  // namespace

TestCertificates MakeTestCertificates(const std::filesystem::path& folder) {
  const auto file = [&](const char* name) { return (folder / name).string(); };
  const std::string config = file("openssl.cnf");
  // The unnamed stream is closed at the end of this statement, so the file is complete when
  // openssl reads it.
  std::ofstream(config) << kConfig;
  // The values are matched to the fields by position, so this order must follow the one in
  // TestCertificates.
  TestCertificates made{file("ca.pem"),     file("other-ca.pem"),  file("server.pem"),
                        file("server.key"), file("elsewhere.pem"), file("elsewhere.key")};
  MakeCa(folder, config, "checkpass test CA", made.ca, file("ca.key"));
  MakeCa(folder, config, "unrelated test CA", made.other_ca, file("other-ca.key"));
  MakeServerCert(folder, config, "loopback", made.ca, file("ca.key"), made.server_cert,
                 made.server_key);
  // Signed by the same CA as the loopback certificate, so a client that trusts this CA can object
  // only to the name.
  MakeServerCert(folder, config, "elsewhere", made.ca, file("ca.key"), made.elsewhere_cert,
                 made.elsewhere_key);
  return made;
}

}  // namespace checkpass::server::testing
