// The program's own query library, loaded as the program loads it, against this service.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

#include "leak_sources.h"
#include "loopback_service.h"
#include "query_service.h"
#include "querylib/cloud_scan.h"
#include "test_support.h"
#include "tests/support/wide_text.h"

namespace checkpass::server {
namespace {

using testing::Md5Hex;

using testsupport::Wide;

class CloudsdkAgainstServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string list = folder_.WriteFile("leaks.lst", "dragon\nsunshine\n");
    leaks_.Add(ReadTextLeakLists({list}));
    QueryServiceOptions options;
    options.threads = 1;
    service_ = testing::StartLoopbackService(leaks_, options);

    // Kept mapped after dlclose: the HTTP client under the library keeps one-time global
    // state for the life of the process, which unmapping would leave as unreachable blocks
    // that the leak checker reports.
    library_ = ::dlopen(CLOUDSDK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(library_, nullptr) << ::dlerror();
    auto create =
        reinterpret_cast<CreateObjectFunction>(::dlsym(library_, kCreateObjectExportName));
    ASSERT_NE(create, nullptr);
    void* object = nullptr;
    ASSERT_EQ(create(&IID_QueryService, &object), S_OK);
    query_.reset(static_cast<ICloudScanEx*>(object));
  }

  void TearDown() override {
    query_.reset();  // its destructor lives in the library
    if (library_ != nullptr) ::dlclose(library_);
    service_.reset();
  }

  // SetIdentity and QueryPassword as the check controller calls them.
  INT32 Query(const std::u16string& server, std::string_view password) {
    const std::u16string digest = Wide(Md5Hex(password));
    query_->SetIdentity(u"0f1e2d3c-4b5a-6978", u"checkpass", digest.c_str());
    return query_->QueryPassword(server.c_str(), digest.c_str(), 0);
  }

  testing::TemporaryFolder folder_;
  LeakSet leaks_;
  std::unique_ptr<QueryService> service_;
  void* library_ = nullptr;
  std::unique_ptr<ICloudScanEx> query_;
};

TEST_F(CloudsdkAgainstServiceTest, LeakedPasswordsGiveOneAndOthersZero) {
  const std::u16string server = Wide("127.0.0.1:" + std::to_string(service_->port()));
  const std::pair<std::string_view, INT32> cases[] = {
      {"dragon", kVerdictLeaked}, {"sunshine", kVerdictLeaked}, {"dragon2", kVerdictNotLeaked},
      {"", kVerdictNotLeaked},    {"dragon", kVerdictLeaked},  // the same object again
  };
  for (const auto& [password, verdict] : cases)
    EXPECT_EQ(Query(server, password), verdict) << password;
}

TEST_F(CloudsdkAgainstServiceTest, AStoppedServiceGivesNoAnswer) {
  const std::u16string server = Wide("127.0.0.1:" + std::to_string(service_->port()));
  service_->Stop();
  EXPECT_EQ(Query(server, "dragon"), kVerdictNoAnswer);
}

}  // namespace
}  // namespace checkpass::server
