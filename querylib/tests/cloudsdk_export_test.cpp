// The real libcloudsdk.so, loaded the way the program loads it: its one export, the query
// object behind it and its slots, and the symbols it keeps to itself.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "querylib/cloud_scan.h"
#include "querylib/tests/exchange_fixture.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/wide_text.h"

namespace {

using querylib_test::AnswerWithTrust;
using querylib_test::ExpectedRequestBody;
using testsupport::LoopbackHttpServer;
using testsupport::ScriptedResponse;

using testsupport::Wide;

class CloudsdkLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = dlopen(CLOUDSDK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    create_ = reinterpret_cast<CreateObjectFunction>(dlsym(library_, kCreateObjectExportName));
    ASSERT_NE(create_, nullptr);
  }
  // The library stays loaded until the process ends: the platform layer it carries keeps
  // process-wide tables that are never freed, which an unload would strand.
  void TearDown() override { objects_.clear(); }

  // A new query object, destroyed through its virtual destructor at the end of the test.
  ICloudScanEx* NewObject() {
    void* object = nullptr;
    EXPECT_EQ(create_(&IID_QueryService, &object), S_OK);
    objects_.emplace_back(static_cast<ICloudScanEx*>(object));
    return static_cast<ICloudScanEx*>(object);
  }

  void* library_ = nullptr;
  CreateObjectFunction create_ = nullptr;
  std::vector<std::unique_ptr<ICloudScanEx>> objects_;
};

TEST_F(CloudsdkLibraryTest, ExportsOnlyCreateObject) {
  std::string command = std::string("nm -D --defined-only '") + CLOUDSDK_LIBRARY_PATH + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    char address[64], kind[8], name[900];
    if (std::sscanf(line, "%63s %7s %899s", address, kind, name) == 3) names.insert(name);
  }
  ASSERT_EQ(pclose(pipe), 0);
  EXPECT_EQ(names, std::set<std::string>{"CreateObject"});

  // Internal functions cannot be looked up either.
  for (const char* hidden :
       {"_ZN8querylib11PostRequestERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPKcm",
        "_ZN8querylib16EvaluateResponseERKNS_10JsonObjectE", "_ZTVN8querylib9CloudscanE", "GetACP",
        "WideCharToMultiByte"})
    EXPECT_EQ(dlsym(library_, hidden), nullptr) << hidden;
}

TEST_F(CloudsdkLibraryTest, CreateObjectGivesANewObjectForTheQueryInterfaceOnly) {
  ICloudScanEx* first = NewObject();
  ICloudScanEx* second = NewObject();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);

  // The identifier is compared byte for byte, from wherever the caller keeps its copy.
  alignas(16) unsigned char buffer[17];
  std::memcpy(buffer + 1, &IID_QueryService, sizeof(GUID));
  void* from_copy = nullptr;
  EXPECT_EQ(create_(reinterpret_cast<const GUID*>(buffer + 1), &from_copy), S_OK);
  objects_.emplace_back(static_cast<ICloudScanEx*>(from_copy));
  EXPECT_NE(from_copy, nullptr);

  for (std::size_t byte = 0; byte < sizeof(GUID); ++byte) {
    SCOPED_TRACE(byte);
    GUID other = IID_QueryService;
    reinterpret_cast<unsigned char*>(&other)[byte] ^= 0x01;
    void* object = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(create_(&other, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
  }
  GUID zero{};
  void* object = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(create_(&zero, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST_F(CloudsdkLibraryTest, IdentifierHasTheStandardLayout) {
  const unsigned char expected[16] = {0xc4, 0xfc, 0x9d, 0x25, 0xfa, 0xa0, 0xb5, 0x4f,
                                      0x9d, 0xb2, 0xfc, 0xf3, 0xd9, 0x45, 0x21, 0xd3};
  static_assert(sizeof(GUID) == 16);
  EXPECT_EQ(std::memcmp(&IID_QueryService, expected, 16), 0);
}

// The program calls the object by slot, so the table's order is checked from outside the
// class: entry 0 is SetIdentity, entry 1 QueryPassword, and the destructor follows. This ABI
// gives a virtual destructor two entries, the object's own (2) and the one that also frees
// the memory (3); under the sanitizers a wrong entry there shows as a leak or a bad free.
TEST_F(CloudsdkLibraryTest, OperationsSitInTheirSlots) {
  LoopbackHttpServer server(testsupport::Respond(200, AnswerWithTrust("\"yes\"")));
  void* object = nullptr;
  ASSERT_EQ(create_(&IID_QueryService, &object), S_OK);
  ASSERT_NE(object, nullptr);

  using Entry = void (*)();
  using SetIdentityEntry = INT32 (*)(void*, LPCWSTR, LPCWSTR, LPCWSTR);
  using QueryPasswordEntry = INT32 (*)(void*, LPCWSTR, LPCWSTR, INT32);
  using DeletingDestructorEntry = void (*)(void*);
  const Entry* table = *static_cast<const Entry* const*>(object);

  EXPECT_EQ(
      reinterpret_cast<SetIdentityEntry>(table[0])(object, u"slot-uid", u"slot-pid", u"slot-key"),
      0);
  const std::u16string address = Wide(server.address());
  EXPECT_EQ(reinterpret_cast<QueryPasswordEntry>(table[1])(object, address.c_str(), u"slot-md5", 0),
            0);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].body,
            ExpectedRequestBody("slot-uid", "slot-pid", "slot-key", "slot-md5"));

  reinterpret_cast<DeletingDestructorEntry>(table[3])(object);

  // Entry 2 ends the object and leaves its memory to the caller.
  void* second = nullptr;
  ASSERT_EQ(create_(&IID_QueryService, &second), S_OK);
  const Entry* second_table = *static_cast<const Entry* const*>(second);
  reinterpret_cast<DeletingDestructorEntry>(second_table[2])(second);
  ::operator delete(second);
}

// Loading the library brings no HTTP stack with it: libcurl comes with the first query, and
// later queries use the same one.
TEST_F(CloudsdkLibraryTest, LibcurlIsLoadedByTheFirstQueryNotByTheLibrary) {
  if (dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD))
    GTEST_SKIP() << "skipped: something in this process loaded libcurl before the test";
  ICloudScanEx* object = NewObject();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD), nullptr);
  LoopbackHttpServer server(testsupport::Respond(200, AnswerWithTrust("\"yes\"")));
  EXPECT_EQ(object->QueryPassword(Wide(server.address()).c_str(), u"d1", 0), 0);
  void* curl = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(curl, nullptr);
  EXPECT_EQ(object->QueryPassword(Wide(server.address()).c_str(), u"d2", 0), 0);
  EXPECT_EQ(server.requests().size(), 2u);
  if (curl) dlclose(curl);
}

TEST_F(CloudsdkLibraryTest, QueryBeforeSetIdentitySendsEmptyValues) {
  LoopbackHttpServer server(testsupport::Respond(200, AnswerWithTrust("\"yes\"")));
  ICloudScanEx* object = NewObject();
  EXPECT_EQ(object->QueryPassword(Wide(server.address()).c_str(), u"d1", 0), 0);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].body, ExpectedRequestBody("", "", "", "d1"));
}

TEST_F(CloudsdkLibraryTest, SetIdentityCopiesAndReplacesAllThree) {
  LoopbackHttpServer server(testsupport::Respond(200, AnswerWithTrust("\"no\"")));
  ICloudScanEx* object = NewObject();
  const std::u16string address = Wide(server.address());

  char16_t uid[] = u"uid-one";
  char16_t pid[] = u"checkpass";
  char16_t key[] = u"key-one";
  EXPECT_EQ(object->SetIdentity(uid, pid, key), 0);
  // The caller keeps its buffers: changing them afterwards changes nothing.
  uid[0] = u'X';
  key[0] = u'X';
  EXPECT_EQ(object->QueryPassword(address.c_str(), u"digest-one", 0), 1);

  EXPECT_EQ(object->SetIdentity(u"uid-two", u"other", u"key-two"), 0);
  EXPECT_EQ(object->QueryPassword(address.c_str(), u"digest-two", 0), 1);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, ExpectedRequestBody("uid-one", "checkpass", "key-one", "digest-one"));
  EXPECT_EQ(requests[1].body, ExpectedRequestBody("uid-two", "other", "key-two", "digest-two"));

  // A second object starts empty whatever the first holds.
  ICloudScanEx* fresh = NewObject();
  EXPECT_EQ(fresh->QueryPassword(address.c_str(), u"d", 0), 1);
  EXPECT_EQ(server.requests().back().body, ExpectedRequestBody("", "", "", "d"));
}

TEST_F(CloudsdkLibraryTest, ReservedArgumentChangesNothing) {
  LoopbackHttpServer server(testsupport::Respond(200, AnswerWithTrust("\"no\"")));
  ICloudScanEx* object = NewObject();
  object->SetIdentity(u"u", u"p", u"k");
  const std::u16string address = Wide(server.address());
  for (INT32 reserved : {0, 1, -1, 0x7fffffff, static_cast<INT32>(0x80000000u)})
    EXPECT_EQ(object->QueryPassword(address.c_str(), u"d", reserved), 1) << reserved;
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 5u);
  for (const auto& request : requests) EXPECT_EQ(request.body, requests[0].body);
}

TEST_F(CloudsdkLibraryTest, NullDigestIsABadArgumentAndOpensNoConnection) {
  LoopbackHttpServer server(testsupport::Respond(200, AnswerWithTrust("\"yes\"")));
  ICloudScanEx* object = NewObject();
  object->SetIdentity(u"u", u"p", u"k");
  EXPECT_EQ(object->QueryPassword(Wide(server.address()).c_str(), nullptr, 0), -1);
  EXPECT_EQ(server.connection_count(), 0u);
}

TEST_F(CloudsdkLibraryTest, NullTextsAreTakenAsEmpty) {
  LoopbackHttpServer server(testsupport::Respond(200, AnswerWithTrust("\"yes\"")));
  ICloudScanEx* object = NewObject();
  EXPECT_EQ(object->SetIdentity(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(object->QueryPassword(Wide(server.address()).c_str(), u"d", 0), 0);
  EXPECT_EQ(server.requests().at(0).body, ExpectedRequestBody("", "", "", "d"));
  EXPECT_EQ(object->QueryPassword(nullptr, u"d", 0), 2);
}

TEST_F(CloudsdkLibraryTest, ServerThatNeverAnswersGivesTwoWithinAboutFiveSeconds) {
  ScriptedResponse silent;
  silent.never_answer = true;
  LoopbackHttpServer server(silent);
  ICloudScanEx* object = NewObject();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(object->QueryPassword(Wide(server.address()).c_str(), u"d", 0), 2);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::seconds(4));
  EXPECT_LE(elapsed, std::chrono::seconds(8));
}

}  // namespace

// The details object is the query object with one more slot: its queries behave the same,
// and the slot tells why the last one gave no usable answer.
TEST_F(CloudsdkLibraryTest, DetailsObjectTellsWhatTheLastQueryFound) {
  void* raw = nullptr;
  ASSERT_EQ(create_(&IID_QueryDetails, &raw), S_OK);
  auto* object = static_cast<ICloudScanDetails*>(raw);
  objects_.emplace_back(object);

  QueryDetails details{};
  details.size = sizeof details - 1;
  EXPECT_EQ(object->GetLastQueryDetails(&details), -1);
  EXPECT_EQ(object->GetLastQueryDetails(nullptr), -1);
  details.size = sizeof details;
  ASSERT_EQ(object->GetLastQueryDetails(&details), 0);
  EXPECT_EQ(details.failure, kFailureNone);

  LoopbackHttpServer server(testsupport::Respond(200, AnswerWithTrust("\"yes\"")));
  EXPECT_EQ(object->QueryPassword(Wide(server.address()).c_str(), u"d1", 0), 0);
  ASSERT_EQ(object->GetLastQueryDetails(&details), 0);
  EXPECT_EQ(details.failure, kFailureNone);
  EXPECT_EQ(details.reason[0], 0);

  EXPECT_EQ(object->QueryPassword(u"ftp://127.0.0.1:1", u"d1", 0), 2);
  ASSERT_EQ(object->GetLastQueryDetails(&details), 0);
  EXPECT_EQ(details.failure, kFailureSetting);
  EXPECT_NE(details.reason[0], 0);
  EXPECT_EQ(server.requests().size(), 1u);
}

// The count of a leaked range answer, SHA-1 here, reaches the caller; the next answer that
// gives none clears it.
TEST_F(CloudsdkLibraryTest, DetailsGiveTheCountOfALeakedRange) {
  void* raw = nullptr;
  ASSERT_EQ(create_(&IID_QueryDetails, &raw), S_OK);
  auto* object = static_cast<ICloudScanDetails*>(raw);
  objects_.emplace_back(object);
  testsupport::ScopedEnvironment environment;
  environment.Set("CHECKPASS_QUERY", "range");
  environment.Set("CHECKPASS_RANGE_MODE", "sha1");
  LoopbackHttpServer server(
      testsupport::Respond(200, "1E4C9B93F3F0682250B6CF8331B7EE68FD8:10434004\r\n"));
  const char16_t* sha1 = u"5BAA61E4C9B93F3F0682250B6CF8331B7EE68FD8";
  EXPECT_EQ(object->QueryPassword(Wide(server.address()).c_str(), sha1, 0), 1);
  QueryDetails details{};
  details.size = sizeof details;
  ASSERT_EQ(object->GetLastQueryDetails(&details), 0);
  EXPECT_EQ(details.count, 10434004u);
  EXPECT_EQ(details.failure, kFailureNone);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, "/range/5BAA6?mode=sha1");

  server.SetResponse(testsupport::Respond(200, ""));
  EXPECT_EQ(object->QueryPassword(Wide(server.address()).c_str(), sha1, 0), 0);
  ASSERT_EQ(object->GetLastQueryDetails(&details), 0);
  EXPECT_EQ(details.count, 0u);
}
