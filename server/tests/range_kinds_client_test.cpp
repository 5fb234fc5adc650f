// The program's query library, loaded as the program loads it, against a stand-in of the
// public range convention over HTTPS with a private CA: SHA-1 and NTLM ranges, padded and
// not, give the verdict and the count through the details interface.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "querylib/cloud_scan.h"
#include "range_stand_in.h"
#include "test_certificates.h"
#include "test_support.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/wide_text.h"

namespace checkpass::server {
namespace {

// The query object of the library, made through the details interface.
std::unique_ptr<ICloudScanDetails> DetailsObject() {
  // Never closed: the HTTP client under the library keeps state for the process's life.
  void* library = dlopen(CLOUDSDK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  auto create = reinterpret_cast<CreateObjectFunction>(dlsym(library, kCreateObjectExportName));
  void* object = nullptr;
  if (create == nullptr || create(&IID_QueryDetails, &object) != S_OK) return nullptr;
  return std::unique_ptr<ICloudScanDetails>(static_cast<ICloudScanDetails*>(object));
}

struct KindCase {
  const char* mode;
  std::u16string leaked;  // the hash of "password" in the kind
  std::u16string other;   // the hash of "correct horse battery staple"
};

TEST(RangeKindsClient, ShaOneAndNtlmOverHttpsPaddedAndNot) {
  testsupport::TemporaryFolder folder("checkpass-tls");
  const testing::TestCertificates certificates = testing::MakeTestCertificates(folder.path());
  const std::string cert = testing::ReadFileText(certificates.server_cert);
  const std::string key = testing::ReadFileText(certificates.server_key);
  testsupport::ScopedEnvironment environment;
  environment.Set("CHECKPASS_QUERY", "range");
  environment.Set("CHECKPASS_CA_FILE", certificates.ca);
  const std::unique_ptr<ICloudScanDetails> object = DetailsObject();
  ASSERT_NE(object, nullptr);

  const KindCase kinds[] = {
      {"sha1", u"5BAA61E4C9B93F3F0682250B6CF8331B7EE68FD8",
       u"ABF7AAD6438836DBE526AA231ABDE2D0EEF74D42"},
      {"ntlm", u"8846F7EAEE8FB117AD06BDD830B7586C", u"1B9D5EFFD34AC283C8EFE2EACAEA8BBC"},
  };
  for (const KindCase& kind : kinds) {
    for (bool pad : {false, true}) {
      SCOPED_TRACE(std::string(kind.mode) + (pad ? " padded" : " plain"));
      environment.Set("CHECKPASS_RANGE_MODE", std::string(kind.mode));
      testing::RangeStandIn stand_in(kind.mode, cert, key, pad);
      const std::string leaked = testsupport::Narrow(kind.leaked);
      const std::uint32_t prefix =
          static_cast<std::uint32_t>(std::stoul(leaked.substr(0, 5), nullptr, 16));
      stand_in.SetRange(
          prefix, leaked.substr(5) + ":3730471\r\n" + std::string(leaked.size() - 5, '0') + ":12");
      const std::string other = testsupport::Narrow(kind.other);
      stand_in.SetRange(static_cast<std::uint32_t>(std::stoul(other.substr(0, 5), nullptr, 16)),
                        std::string(other.size() - 5, '1') + ":5");
      const std::u16string url = testsupport::Wide(stand_in.url());

      EXPECT_EQ(object->QueryPassword(url.c_str(), kind.leaked.c_str(), 0), kVerdictLeaked);
      QueryDetails details{};
      details.size = sizeof details;
      ASSERT_EQ(object->GetLastQueryDetails(&details), 0);
      EXPECT_EQ(details.count, 3730471u);
      EXPECT_EQ(object->QueryPassword(url.c_str(), kind.other.c_str(), 0), kVerdictNotLeaked);
      ASSERT_EQ(object->GetLastQueryDetails(&details), 0);
      EXPECT_EQ(details.count, 0u);
      EXPECT_EQ(stand_in.counts().full, 2);
    }
  }
  // The other kind's hash length for the setting: nothing is sent.
  environment.Set("CHECKPASS_RANGE_MODE", std::string("sha1"));
  testing::RangeStandIn stand_in("sha1", cert, key);
  EXPECT_EQ(
      object->QueryPassword(testsupport::Wide(stand_in.url()).c_str(), kinds[1].leaked.c_str(), 0),
      kVerdictNoAnswer);
  EXPECT_EQ(stand_in.counts().full + stand_in.counts().bad, 0);
}

}  // namespace
}  // namespace checkpass::server
