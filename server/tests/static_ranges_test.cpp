// The exported tree served by nginx with the shipped configuration answers the range
// exchange as checkpass-server does: the same verdicts for leaked passwords, unleaked ones
// in a non-empty range and ones whose range is empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "child_process.h"
#include "convention_client.h"
#include "store/leak_sources.h"
#include "loopback_service.h"
#include "nginx_site.h"
#include "test_support.h"
#include "tests/support/temporary_folder.h"

namespace checkpass::server {
namespace {

namespace fs = std::filesystem;
using testing::HeaderValue;
using testing::HttpRequest;
using testing::Md5Hex;
using testing::SendHttp;
using testing::Upper;

// A password whose range holds a listed digest but not its own.
constexpr std::string_view kNeighbour = "unlisted neighbour";

// Each test starts from its own folder with one list, leaks.lst, feeding two servers: the tree
// exported from it and served by nginx, and a query service that reads the list itself. A verdict
// that differs between them therefore comes from the export or the nginx configuration, not from
// the data.
class StaticRangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The neighbour's range gets a digest that differs from the neighbour's in its last digit.
    std::string near = Md5Hex(kNeighbour);
    // A last digit of '0' becomes '1' and any other becomes '0', so the result always differs from
    // the original. The first five digits, which name the range, stay the same, so the listed
    // digest lands in the neighbour's range.
    near.back() = near.back() == '0' ? '1' : '0';
    // Three entries are plain passwords and two are digests with counts. "counted" is listed only
    // by its digest, so its verdict depends on digest lines being read as digests.
    const std::string list =
        folder_.WriteFile("leaks.lst", "dragon\nsunshine\ncorrect horse battery staple\n" + near +
                                           ":7\n" + Md5Hex("counted") + ":12\n");
    // APaddedTreeAnswersEveryRangeWithOneLength uses this folder and leaks.lst again by name, so
    // renaming either here means changing it there.
    const fs::path home = folder_.path() / "home";
    fs::create_directory(home);
    tree_ = folder_.path() / "tree";
    const auto exported =
        testing::RunServer({"export-ranges", tree_.string(), "--leaks", list}, home.string());
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
    // servers that were not started.
    ASSERT_EQ(exported.exit_code, 0) << exported.err;

    LeakSet set;
    set.Add(ReadTextLeakLists({list}));
    // The store starts empty and gets its set here, before the service is started on it.
    leaks_.Replace(std::make_shared<const LeakSet>(std::move(set)));
    QueryServiceOptions options;
    options.threads = 1;
    service_ = testing::StartLoopbackService(leaks_, options);

    const fs::path work = folder_.path() / "nginx";
    fs::create_directory(work);
    nginx_ = std::make_unique<testing::NginxSite>(tree_, work);
    // The library is loaded when the fixture is constructed, where no assertion can stop the test,
    // so the result is checked here.
    ASSERT_NE(library_.object(), nullptr) << library_.error();
    // Must be set before the first Query, so that the library asks both servers by range.
    environment_.Set("CHECKPASS_QUERY", "range");
  }

  // Both servers are asked through the same library_, so two compared calls differ only in the
  // server address.
  INT32 Query(const std::string& server, std::string_view password) {
    return testing::QueryPassword(library_, server, password);
  }

  // Members are destroyed in reverse order: nginx_ and service_ end before leaks_, which the
  // service was started on, and folder_ goes last, after nginx has stopped serving the tree inside
  // it. Keep this order when adding members.
  testing::TemporaryFolder folder_;
  fs::path tree_;
  LeakStore leaks_{LeakSet()};
  std::unique_ptr<QueryService> service_;
  std::unique_ptr<testing::NginxSite> nginx_;
  testsupport::QueryLibrary library_{CLOUDSDK_LIBRARY_PATH};
  testsupport::ScopedEnvironment environment_;
};

TEST_F(StaticRangesTest, NginxOnTheExportGivesTheServicesVerdicts) {
  const std::string service = "http://127.0.0.1:" + std::to_string(service_->port());
  const std::string site = "http://127.0.0.1:" + std::to_string(nginx_->port());
  struct Case {
    std::string password;
    INT32 verdict;
    // True when the export should have written no file for the password's range; the loop below
    // checks it against the tree.
    bool empty_range;
  };
  // Five fixed cases whose ranges all have a file. The neighbour is the one among them that is not
  // leaked: its file exists only because of the digest that differs in the last digit.
  std::vector<Case> cases = {
      {"dragon", kVerdictLeaked, false},
      {"sunshine", kVerdictLeaked, false},
      {"correct horse battery staple", kVerdictLeaked, false},
      {"counted", kVerdictLeaked, false},
      {std::string(kNeighbour), kVerdictNotLeaked, false},
  };
  // Passwords whose range has no file at all.
  for (int i = 0; cases.size() < 8; ++i) {
    // Adds three cases to the five fixed ones. The list holds five digests while five hexadecimal
    // digits give 1,048,576 ranges, so nearly every candidate qualifies and the search ends
    // quickly.
    const std::string password = "not listed " + std::to_string(i);
    // Md5Hex gives lower case but the files have upper-case names. Without Upper, a range that has
    // a file could look empty on a case-sensitive file system.
    if (!fs::exists(tree_ / "range" / Upper(Md5Hex(password).substr(0, 5)))) {
      cases.push_back({password, kVerdictNotLeaked, true});
    }
  }
  for (const Case& c : cases) {
    const bool has_file = fs::exists(tree_ / "range" / Upper(Md5Hex(c.password).substr(0, 5)));
    EXPECT_EQ(has_file, !c.empty_range) << c.password;
    EXPECT_EQ(Query(service, c.password), c.verdict) << "service: " << c.password;
    EXPECT_EQ(Query(site, c.password), c.verdict) << "nginx: " << c.password;
  }
  // A stopped site gives no answer, never "not leaked".
  nginx_.reset();
  // This password counted as not leaked while nginx was running, so a client that took a refused
  // connection for an empty range would be caught here.
  EXPECT_EQ(Query(site, cases.back().password), kVerdictNoAnswer);
}

// A padded tree under the shipped configuration: every answer, of a listed range, of a
// range with only other digests and of a range without a file, has the same length, and
// the verdicts stay those of the service.
TEST_F(StaticRangesTest, APaddedTreeAnswersEveryRangeWithOneLength) {
  const fs::path padded_tree = folder_.path() / "padded";
  const auto exported = testing::RunServer({"export-ranges", padded_tree.string(), "--padded",
                                            "--leaks", (folder_.path() / "leaks.lst").string()},
                                           (folder_.path() / "home").string());
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  EXPECT_NE(exported.out.find("padded to"), std::string::npos) << exported.out;
  const fs::path work = folder_.path() / "nginx-padded";
  fs::create_directory(work);
  const testing::NginxSite site(padded_tree, work);
  const std::string url = "http://127.0.0.1:" + std::to_string(site.port());

  // Holds the distinct body sizes, so equal answers leave a single element however many are asked.
  std::set<std::size_t> lengths;
  std::vector<std::pair<std::string, INT32>> cases = {
      {"dragon", kVerdictLeaked},
      {"counted", kVerdictLeaked},
      {std::string(kNeighbour), kVerdictNotLeaked},
  };
  // Three searched cases join the three fixed ones. The search relies on a padded export still
  // leaving empty ranges without a file; if every range had one, the loop would never end.
  for (int i = 0; cases.size() < 6; ++i) {
    const std::string password = "not listed " + std::to_string(i);
    if (!fs::exists(padded_tree / "range" / Upper(Md5Hex(password).substr(0, 5))))
      cases.emplace_back(password, kVerdictNotLeaked);
  }
  for (const auto& [password, verdict] : cases) {
    EXPECT_EQ(Query(url, password), verdict) << password;
    HttpRequest request;
    request.method = "GET";
    request.path = "/range/" + Upper(Md5Hex(password).substr(0, 5));
    // The library returns only a verdict, so the range is fetched a second time directly to
    // measure its body.
    const auto answer = SendHttp(site.port(), request);
    EXPECT_EQ(answer.status, 200) << password;
    lengths.insert(answer.body.size());
  }
  EXPECT_EQ(lengths.size(), 1u);
}

TEST_F(StaticRangesTest, TheSiteAnswersWithCachingHeadersAndRefusesOtherNames) {
  const std::string leaked = Upper(Md5Hex("dragon"));
  HttpRequest request;
  request.method = "GET";
  request.path = "/range/" + leaked.substr(0, 5);
  const auto listed = SendHttp(nginx_->port(), request);
  ASSERT_EQ(listed.status, 200);
  // "dragon" is listed without a count, which is served as 1. The body is the 27 digits after the
  // prefix, ":1" and CR LF, 31 bytes in all, and the exact comparison also shows that the range
  // holds nothing else.
  EXPECT_EQ(listed.body, leaked.substr(5) + ":1\r\n");
  EXPECT_EQ(HeaderValue(listed.headers, "Cache-Control"), "public, max-age=86400");
  EXPECT_EQ(HeaderValue(listed.headers, "Content-Type"), "text/plain");
  const std::string tag = HeaderValue(listed.headers, "ETag");
  ASSERT_FALSE(tag.empty());
  // The tag goes back exactly as received, quotes included, so an unchanged file must give 304.
  request.headers = {"If-None-Match: " + tag};
  EXPECT_EQ(SendHttp(nginx_->port(), request).status, 304);

  // Clears If-None-Match, so the requests below are unconditional.
  request.headers = {};
  std::string empty_prefix;
  for (int i = 0; empty_prefix.empty(); ++i) {
    const std::string prefix = Upper(Md5Hex(std::to_string(i)).substr(0, 5));
    if (!fs::exists(tree_ / "range" / prefix)) empty_prefix = prefix;
  }
  request.path = "/range/" + empty_prefix;
  // A range without a file must answer 200 with an empty body and the same caching as a listed
  // one, not 404.
  const auto empty = SendHttp(nginx_->port(), request);
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body, "");
  EXPECT_EQ(HeaderValue(empty.headers, "Cache-Control"), "public, max-age=86400");

  // Prefixes of four and six digits surround the accepted length of five. The lower-case row tests
  // something only while the first five digits of this digest include a letter.
  const std::pair<std::string, long> refused[] = {
      {"/range/" + Md5Hex("dragon").substr(0, 5), 400},  // lower case
      {"/range/" + leaked.substr(0, 4), 400},
      {"/range/" + leaked.substr(0, 6), 400},
      {"/range/", 400},
      {"/range/../range/" + leaked.substr(0, 5), 200},  // nginx resolves the dots first
      {"/cloud2", 404},
  };
  for (const auto& [path, status] : refused) {
    request.path = path;
    EXPECT_EQ(SendHttp(nginx_->port(), request).status, status) << path;
  }
}

// A tree of SHA-1 and NTLM hashes with counts, served by nginx, answers a client of the
// public convention as the service does, for each kind, and refuses what the service
// refuses.
TEST(StaticKindRangesTest, NginxServesEachKindAsTheServiceDoes) {
  testing::TemporaryFolder folder;
  const std::string sha1 = folder.WriteFile(
      "sha1.lst", testing::Sha1Hex("123456") + ":37359\n" + testing::Sha1Hex("password") + ":5\n");
  const std::string ntlm =
      folder.WriteFile("ntlm.lst", std::string(testing::kNtlmOf123456) + ":1000\r\n" +
                                       std::string(testing::kNtlmOfPassword) + ":300\r\n");
  const std::string ntlm_index = (folder.path() / "ntlm.idx").string();
  const fs::path home = folder.path() / "home";
  fs::create_directory(home);
  // NTLM hashes have 32 digits, as MD5 digests do, so the mode has to name the kind. The index
  // must exist before the export and LoadLeakSources read it.
  ASSERT_EQ(
      testing::RunServer({"index", ntlm_index, "--mode", "ntlm", ntlm}, home.string()).exit_code,
      0);
  const fs::path tree = folder.path() / "tree";
  const auto exported = testing::RunServer(
      {"export-ranges", tree.string(), "--leaks", sha1, "--index", ntlm_index}, home.string());
  ASSERT_EQ(exported.exit_code, 0) << exported.err;

  // Loads the same list and index that the export was given, so both servers answer from the same
  // entries.
  LeakStore leaks(LoadLeakSources({sha1}, {ntlm_index}));
  QueryServiceOptions options;
  options.threads = 1;
  const auto service = testing::StartLoopbackService(leaks, options);
  const fs::path work = folder.path() / "nginx";
  fs::create_directory(work);
  const testing::NginxSite nginx(tree, work);

  struct Case {
    std::string query;
    std::string hash;
    long count;
  };
  // A count of 0 means the hash is not in the range. The last row cuts a SHA-1 to 32 digits to get
  // an unlisted hash of NTLM's length, which must still be answered with 200.
  const Case cases[] = {
      {"?mode=sha1", testing::Sha1Hex("123456"), 37359},
      {"", testing::Sha1Hex("123456"), 37359},  // SHA-1 is the default: held first
      {"?mode=SHA1", testing::Sha1Hex("password"), 5},
      {"?mode=ntlm", std::string(testing::kNtlmOf123456), 1000},
      {"?mode=ntlm", std::string(testing::kNtlmOfPassword), 300},
      {"?mode=ntlm", testing::Sha1Hex("x").substr(0, 32), 0},
  };
  for (const Case& c : cases) {
    HttpRequest request;
    request.method = "GET";
    request.path = "/range/" + c.hash.substr(0, 5) + c.query;
    const auto from_service = SendHttp(service->port(), request);
    const auto from_nginx = SendHttp(nginx.port(), request);
    ASSERT_EQ(from_nginx.status, 200) << request.path;
    EXPECT_EQ(from_nginx.body, from_service.body) << request.path;
    // Equal bodies could both be wrong, so the count is also checked against the number written in
    // the list.
    EXPECT_EQ(testing::CountInRange(from_nginx.body, c.hash), c.count) << request.path;
    EXPECT_EQ(HeaderValue(from_nginx.headers, "Access-Control-Allow-Origin"), "*");
  }
  for (const char* query : {"?mode=md5", "?mode=sha256"}) {
    HttpRequest request;
    request.method = "GET";
    // 7C4A8 begins the SHA-1 of "123456", which is listed, so the 400 comes from the mode and not
    // from the prefix.
    request.path = std::string("/range/7C4A8") + query;
    EXPECT_EQ(SendHttp(service->port(), request).status, 400) << query;
    EXPECT_EQ(SendHttp(nginx.port(), request).status, 400) << query;
  }
  // A browser sends this OPTIONS request before a cross-origin request with a custom header, and
  // goes on only if the answer allows that header.
  HttpRequest preflight;
  preflight.method = "OPTIONS";
  preflight.path = "/range/7C4A8?mode=sha1";
  const auto answer = SendHttp(nginx.port(), preflight);
  EXPECT_EQ(answer.status, 204);
  EXPECT_NE(HeaderValue(answer.headers, "Access-Control-Allow-Headers").find("Add-Padding"),
            std::string::npos);
}

}  // namespace
}  // namespace checkpass::server
