// The program's own query library, loaded as the program loads it, against this service:
// both exchanges, over HTTP and over HTTPS with a private CA.
#include <gtest/gtest.h>

#include <memory>

#include "store/leak_sources.h"
#include "loopback_service.h"
#include "http/query_service.h"
#include "test_certificates.h"
#include "test_support.h"
#include "tests/support/temporary_folder.h"

namespace checkpass::server {
namespace {

// Runs the query library against a live service on the loopback address whose list holds two
// passwords. Members are destroyed in reverse order of declaration, so environment_ and library_
// go first, and service_ goes before leaks_, the store it was started on.
class CloudsdkAgainstServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LeakSet set;
    // The two lines are passwords, not digests, so they are hashed as they are read. The list size
    // of 2 expected further down comes from here.
    set.Add(ReadTextLeakLists({folder_.WriteFile("leaks.lst", "dragon\nsunshine\n")}));
    leaks_.Replace(std::make_shared<const LeakSet>(std::move(set)));
    QueryServiceOptions options;
    options.threads = 1;
    service_ = testing::StartLoopbackService(leaks_, options);
    // A fatal failure in SetUp keeps the test body from running, so no query is made through a
    // library that did not load.
    ASSERT_NE(library_.object(), nullptr) << library_.error();
  }

  // Host and port without a scheme. The port is asked of the running service, since the options
  // above name none.
  std::string Address() const { return "127.0.0.1:" + std::to_string(service_->port()); }

  INT32 Query(const std::string& server, std::string_view password) {
    return testing::QueryPassword(library_, server, password);
  }

  testing::TemporaryFolder folder_;
  // Starts with an empty set; SetUp puts the real one in its place before the service starts.
  LeakStore leaks_{LeakSet()};
  std::unique_ptr<QueryService> service_;
  testsupport::QueryLibrary library_{CLOUDSDK_LIBRARY_PATH};
  testsupport::ScopedEnvironment environment_;
};

struct PasswordVerdict {
  std::string_view password;
  INT32 verdict;
};

// "dragon2" differs from a listed password only by its last character, and the empty password must
// not count as leaked. The HTTPS tests use the same table, as their service answers from the same
// leaks.
constexpr PasswordVerdict kVerdicts[] = {
    {"dragon", kVerdictLeaked}, {"sunshine", kVerdictLeaked}, {"dragon2", kVerdictNotLeaked},
    {"", kVerdictNotLeaked},    {"dragon", kVerdictLeaked},  // the same object again
};

TEST_F(CloudsdkAgainstServiceTest, BothExchangesGiveTheSameVerdicts) {
  for (const char* exchange : {"digest", "range"}) {
    environment_.Set("CHECKPASS_QUERY", exchange);
    // A bare host and port, a URL and a URL with a final slash must all reach the same service.
    // With five passwords and two exchanges that makes 30 queries.
    for (const std::string& server :
         {Address(), "http://" + Address(), "http://" + Address() + "/"}) {
      for (const auto& [password, verdict] : kVerdicts) {
        EXPECT_EQ(Query(server, password), verdict) << exchange << " " << server << " " << password;
      }
    }
    // A base path the service does not have: 404, no answer.
    EXPECT_EQ(Query("http://" + Address() + "/elsewhere", "dragon"), kVerdictNoAnswer) << exchange;
  }
}

TEST_F(CloudsdkAgainstServiceTest, AStoppedServiceGivesNoAnswerAsUnreachable) {
  // Taken while the service still runs, because Address() asks it for its port.
  const std::string server = Address();
  service_->Stop();
  for (const char* exchange : {"digest", "range"}) {
    environment_.Set("CHECKPASS_QUERY", exchange);
    EXPECT_EQ(Query(server, "dragon"), kVerdictNoAnswer) << exchange;
    const QueryDetails details = library_.LastDetails();
    EXPECT_EQ(details.failure, kFailureUnreachable) << exchange;
    // Copied into a string to be searched: the reason has to name the address that could not be
    // reached, not just be present.
    const std::u16string reason(details.reason);
    EXPECT_NE(reason.find(u"127.0.0.1"), std::u16string::npos) << exchange;
  }
}

// Every answer names the size of the service's list, which the library passes on; a
// missing base path is an unusable answer.
TEST_F(CloudsdkAgainstServiceTest, AnswersTellTheListSize) {
  for (const char* exchange : {"digest", "range"}) {
    environment_.Set("CHECKPASS_QUERY", exchange);
    EXPECT_EQ(Query("http://" + Address(), "dragon2"), kVerdictNotLeaked) << exchange;
    // The details belong to the latest query, so they are read before the next one is made.
    EXPECT_EQ(library_.LastDetails().failure, kFailureNone) << exchange;
    EXPECT_EQ(library_.LastDetails().listSize, 2u) << exchange;
    EXPECT_EQ(Query("http://" + Address() + "/elsewhere", "dragon"), kVerdictNoAnswer);
    EXPECT_EQ(library_.LastDetails().failure, kFailureUnusableAnswer) << exchange;
  }
}

// HTTPS with a throw-away CA made for the test: verified by the private CA and the host
// name, and no answer for anything that does not verify, never a plain HTTP retry.
class CloudsdkOverHttpsTest : public CloudsdkAgainstServiceTest {
 protected:
  // The certificates are made once for the whole suite and shared through static pointers. The
  // inherited SetUp still runs before each test, so a plain HTTP service is there beside the HTTPS
  // ones.
  static void SetUpTestSuite() {
    certificate_folder_ = new testsupport::TemporaryFolder("checkpass-tls");
    certificates_ =
        new testing::TestCertificates(testing::MakeTestCertificates(certificate_folder_->path()));
  }
  static void TearDownTestSuite() {
    // Deleted before the folder they were made in.
    delete certificates_;
    delete certificate_folder_;
  }

  // A service speaking HTTPS with that certificate and key, from the same leaks.
  std::unique_ptr<QueryService> StartHttps(const std::string& cert, const std::string& key) {
    QueryServiceOptions options;
    options.threads = 1;
    // The options take the contents of the certificate and key, not their file names.
    options.tls_certificate = testing::ReadFileText(cert);
    options.tls_key = testing::ReadFileText(key);
    return testing::StartLoopbackService(leaks_, options);
  }

  static testsupport::TemporaryFolder* certificate_folder_;
  static testing::TestCertificates* certificates_;
};

testsupport::TemporaryFolder* CloudsdkOverHttpsTest::certificate_folder_ = nullptr;
testing::TestCertificates* CloudsdkOverHttpsTest::certificates_ = nullptr;

TEST_F(CloudsdkOverHttpsTest, VerifiedByThePrivateCaBothExchangesAnswer) {
  const auto https = StartHttps(certificates_->server_cert, certificates_->server_key);
  const std::string url = "https://127.0.0.1:" + std::to_string(https->port());
  // Names the private CA to the library. Without it the same service is refused, as the first case
  // of the next test shows.
  environment_.Set("CHECKPASS_CA_FILE", certificates_->ca);
  for (const char* exchange : {"digest", "range"}) {
    environment_.Set("CHECKPASS_QUERY", exchange);
    for (const auto& [password, verdict] : kVerdicts) {
      EXPECT_EQ(Query(url, password), verdict) << exchange << " " << password;
    }
  }
}

TEST_F(CloudsdkOverHttpsTest, WhatDoesNotVerifyGivesNoAnswer) {
  const auto https = StartHttps(certificates_->server_cert, certificates_->server_key);
  // The same leaks behind a certificate for another name, so that only the name can be the reason
  // for refusing it.
  const auto elsewhere = StartHttps(certificates_->elsewhere_cert, certificates_->elsewhere_key);
  const std::string https_port = std::to_string(https->port());
  struct Case {
    const char* name;
    std::optional<std::string> ca_file;
    std::string server;
    QueryFailure failure;
  };
  // Each case changes one thing from the working setup of the test above: the CA, the service or
  // the scheme. The expected failure tells the kinds apart: a peer that could not be verified, a
  // setting that cannot be used, or no usable connection.
  const Case cases[] = {
      {"the system store alone", std::nullopt, "https://127.0.0.1:" + https_port, kFailureIdentity},
      {"another CA", certificates_->other_ca, "https://127.0.0.1:" + https_port, kFailureIdentity},
      {"a CA file that is not there", (folder_.path() / "none.pem").string(),
       "https://127.0.0.1:" + https_port, kFailureSetting},
      {"a certificate for another name", certificates_->ca,
       "https://127.0.0.1:" + std::to_string(elsewhere->port()), kFailureIdentity},
      {"HTTPS to a plain HTTP service", certificates_->ca, "https://" + Address(),
       kFailureIdentity},
      {"plain HTTP to an HTTPS service", certificates_->ca, "http://127.0.0.1:" + https_port,
       kFailureUnreachable},
      {"a host text to an HTTPS service", certificates_->ca, "127.0.0.1:" + https_port,
       kFailureUnreachable},
  };
  for (const char* exchange : {"digest", "range"}) {
    environment_.Set("CHECKPASS_QUERY", exchange);
    for (const Case& c : cases) {
      environment_.Set("CHECKPASS_CA_FILE", c.ca_file);
      // One leaked and one unlisted password, so that neither verdict can slip through when the
      // connection is refused.
      for (const std::string_view password : {"dragon", "dragon2"}) {
        EXPECT_EQ(Query(c.server, password), kVerdictNoAnswer)
            << exchange << ": " << c.name << " " << password;
        const QueryDetails details = library_.LastDetails();
        EXPECT_EQ(details.failure, c.failure) << exchange << ": " << c.name;
        // The reason is text ended by a zero, so a first character other than zero means that it
        // is not empty.
        EXPECT_NE(details.reason[0], u'\0') << exchange << ": " << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace checkpass::server
