// The range exchange of each kind as a client of the public convention uses it (see
// convention_client.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "convention_client.h"
#include "loopback_service.h"
#include "store/leak_sources.h"
#include "store/range_padding.h"
#include "test_support.h"
#include "tools/index_build.h"

namespace checkpass::server {
namespace {

using testing::HeaderValue;
using testing::HttpAnswer;
using testing::HttpRequest;
using testing::kNtlmOf123456;
using testing::kNtlmOfPassword;
using testing::SendHttp;
using testing::Sha1Hex;
using testing::Upper;

// Starts a query service on loopback over a store that SetUp fills with SHA-1, NTLM and MD5
// digests. The tests send requests through Get and compare the answers. Two of them replace the
// store's content later, so they also rely on the running service answering from the new set.
class RangeKindsTest : public ::testing::Test {
 protected:
  // The plain passwords end up with a count of 1 under SHA-1 and under MD5, while the other
  // sources hold ready-made hashes of one kind each.
  void SetUp() override {
    const std::string passwords = folder_.WriteFile("passwords.lst", "dragon\nsunshine\n");
    // Public corpus lines: SHA-1 with counts, in either case.
    const std::string sha1 = folder_.WriteFile(
        "sha1.lst", Sha1Hex("123456") + ":37359\n" + Lower(Sha1Hex("password")) + ":5\n");
    // An NTLM index from a hash list with CR LF lines and a count past one byte.
    const std::string ntlm =
        folder_.WriteFile("ntlm.lst", std::string(kNtlmOf123456) + ":1000\r\n" +
                                          Lower(std::string(kNtlmOfPassword)) + ":300\r\n");
    ntlm_index_ = (folder_.path() / "ntlm.idx").string();
    // NTLM and MD5 hashes are both 32 hex digits, so the list's lines cannot show their kind and
    // it is named here.
    BuildLeakIndex(ntlm_index_, {ntlm}, DigestKind::kNtlm, {});
    // The same SHA-1 hash in a second source adds to the count.
    const std::string more = folder_.WriteFile("more.lst", Sha1Hex("123456") + "\n");
    const std::string sha1_index = (folder_.path() / "sha1.idx").string();
    BuildLeakIndex(sha1_index, {more}, DigestKind::kSha1, {});

    // Text lists go first, indexes second. Counts of one hash add up across both: 37359 from
    // sha1.lst and 1 from the line without a count in sha1_index make the 37360 expected below.
    store_.Replace(std::make_shared<const LeakSet>(
        LoadLeakSources({passwords, sha1}, {ntlm_index_, sha1_index})));
    QueryServiceOptions options;
    options.threads = 1;
    service_ = testing::StartLoopbackService(store_, options);
  }

  // The unsigned char parameter matters: std::tolower is undefined for a negative value, which a
  // plain char can hold.
  static std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
  }

  // The path carries the query string as well, and each header is a whole "Name: value" line.
  HttpAnswer Get(std::string path, std::vector<std::string> headers = {}) {
    HttpRequest request;
    request.method = "GET";
    request.path = std::move(path);
    request.headers = std::move(headers);
    return SendHttp(service_->listening_at().port, request);
  }

  testing::TemporaryFolder folder_;
  std::string ntlm_index_;
  LeakStore store_{LeakSet()};
  // Declared last so that it is destroyed first, while the store it was started with still exists.
  std::unique_ptr<QueryService> service_;
};

TEST_F(RangeKindsTest, PublicClientsGetTheCountsOfEachKindPaddedOrNot) {
  struct Case {
    const char* mode;  // the query string the client adds
    std::string hash;
    long count;
  };
  // A count of 0 stands for a hash that no source holds; its range must still answer 200, not an
  // error. The mode is accepted in upper case too.
  const Case cases[] = {
      {"?mode=sha1", Sha1Hex("123456"), 37360},
      {"?mode=sha1", Sha1Hex("password"), 5},
      {"?mode=sha1", Sha1Hex("dragon"), 1},
      {"?mode=sha1", Sha1Hex("never leaked anywhere"), 0},
      {"?mode=SHA1", Sha1Hex("sunshine"), 1},
      {"?mode=ntlm", std::string(kNtlmOf123456), 1000},
      {"?mode=ntlm", std::string(kNtlmOfPassword), 300},
      {"?mode=ntlm", "E0FBA38268D0EC66EF1CB452D5885E53", 0},
      {"?mode=md5", Upper(testing::Md5Hex("dragon")), 1},
      {"", Upper(testing::Md5Hex("sunshine")), 1},  // MD5 when no mode: a text list is served
  };
  for (const Case& c : cases) {
    const std::string prefix = c.hash.substr(0, 5);
    // The prefix takes five digits, which leaves 35 for SHA-1 (40 - 5) and 27 for MD5 and NTLM (32
    // - 5).
    const std::size_t suffix_digits = c.hash.size() - 5;
    for (const bool padded : {false, true}) {
      std::vector<std::string> headers;
      if (padded) headers.emplace_back("Add-Padding: true");
      // Either case of the prefix, as public clients send either.
      const HttpAnswer answer =
          Get("/range/" + (padded ? Lower(prefix) : prefix) + c.mode, headers);
      ASSERT_EQ(answer.status, 200) << c.mode << " " << answer.body;
      EXPECT_EQ(testing::CountInRange(answer.body, c.hash), c.count)
          << c.mode << " padded " << padded;
      EXPECT_EQ(HeaderValue(answer.headers, "Access-Control-Allow-Origin"), "*");
      const std::vector<std::string> lines = testing::RangeLines(answer.body);
      if (padded) {
        // Padded to a length drawn from the kind's span, whatever the range holds.
        const PaddedLengths span = PaddedLengthSpan(suffix_digits);
        EXPECT_GE(answer.body.size(), span.least);
        EXPECT_LE(answer.body.size(), span.most);
      }
      // An unpadded range without digests has an empty body; otherwise even the last line ends
      // with CR LF.
      ASSERT_TRUE(answer.body.empty() || answer.body.ends_with("\r\n"));
      for (const std::string& line : lines) {
        // Both checks are needed: this one places the colon, and the next proves that the digits
        // before it are upper-case hex, even when the prefix was asked in lower case.
        ASSERT_EQ(line.find(':'), suffix_digits) << line;
        ASSERT_EQ(line.find_first_not_of("0123456789ABCDEF"), suffix_digits) << line;
      }
    }
  }
}

// Asks for the same five digits in three kinds. If a tag were shared between kinds, a client could
// be told that its stored answer is current when it belongs to another kind.
TEST_F(RangeKindsTest, TagsAreKeptPerKind) {
  const std::string prefix = Sha1Hex("123456").substr(0, 5);
  const HttpAnswer sha1 = Get("/range/" + prefix + "?mode=sha1");
  const HttpAnswer md5 = Get("/range/" + prefix + "?mode=md5");
  const HttpAnswer ntlm = Get("/range/" + prefix + "?mode=ntlm");
  const std::string tag = HeaderValue(sha1.headers, "ETag");
  // Without a tag the comparisons below could pass while proving nothing.
  ASSERT_FALSE(tag.empty());
  EXPECT_NE(tag, HeaderValue(md5.headers, "ETag"));
  EXPECT_NE(tag, HeaderValue(ntlm.headers, "ETag"));
  // The tag confirms only the kind it came from: SHA-1 gives 304, and the same tag sent for MD5
  // gets a full answer.
  EXPECT_EQ(Get("/range/" + prefix + "?mode=sha1", {"If-None-Match: " + tag}).status, 304);
  EXPECT_EQ(Get("/range/" + prefix + "?mode=md5", {"If-None-Match: " + tag}).status, 200);
}

// Add-Padding is not a header that browsers send across origins unasked, so they first send this
// OPTIONS request and go on only if the reply allows the header and the method.
TEST_F(RangeKindsTest, BrowsersMayAskFromAnyOriginWithPadding) {
  HttpRequest preflight;
  preflight.method = "OPTIONS";
  preflight.path = "/range/7C4A8?mode=sha1";
  preflight.headers = {"Origin: https://example.org", "Access-Control-Request-Method: GET",
                       "Access-Control-Request-Headers: add-padding"};
  const HttpAnswer answer = SendHttp(service_->listening_at().port, preflight);
  EXPECT_EQ(answer.status, 204);
  EXPECT_EQ(HeaderValue(answer.headers, "Access-Control-Allow-Origin"), "*");
  EXPECT_NE(HeaderValue(answer.headers, "Access-Control-Allow-Headers").find("Add-Padding"),
            std::string::npos);
  EXPECT_NE(HeaderValue(answer.headers, "Access-Control-Allow-Methods").find("GET"),
            std::string::npos);
}

TEST_F(RangeKindsTest, AKindNotHeldOrAnUnknownModeIsRefusedInOneLine) {
  // Only SHA-1 hashes: no mode means SHA-1, as public clients mean it.
  const std::string sha1 = folder_.WriteFile("only.lst", Sha1Hex("123456") + ":9\n");
  // The list holds SHA-1 hashes and no passwords, so no MD5 or NTLM digest can be derived from it.
  // The service keeps running and must answer from this set from now on.
  store_.Replace(std::make_shared<const LeakSet>(LoadLeakSources({sha1}, {})));
  EXPECT_EQ(testing::CountInRange(Get("/range/7C4A8").body, Sha1Hex("123456")), 9);
  // Covers kinds that are not held, an unknown name, an empty value, a missing value and two modes
  // at once. None may fall back to the default kind.
  for (const char* query :
       {"?mode=ntlm", "?mode=md5", "?mode=sha256", "?mode=", "?mode", "?mode=sha1&mode=ntlm"}) {
    const HttpAnswer answer = Get(std::string("/range/7C4A8") + query);
    EXPECT_EQ(answer.status, 400) << query;
    EXPECT_EQ(std::count(answer.body.begin(), answer.body.end(), '\n'), 1) << answer.body;
    // Errors need this header too, or a script from another origin could not read the reason.
    EXPECT_EQ(HeaderValue(answer.headers, "Access-Control-Allow-Origin"), "*");
  }
  EXPECT_NE(Get("/range/7C4A8?mode=ntlm").body.find("holds no ntlm"), std::string::npos);
  // Other parameters are no mode.
  EXPECT_EQ(testing::CountInRange(Get("/range/7C4A8?x=1&mode=sha1").body, Sha1Hex("123456")), 9);
}

// The counterpart of the SHA-1-only case: the kind used when no mode is given depends on what the
// store holds, here MD5, and asking for SHA-1 is refused.
TEST_F(RangeKindsTest, AnMd5OnlyServiceAnswersRequestsWithoutAMode) {
  // The index of checkpass 1.0's kind, asked as 1.0's client asks: no mode.
  const std::string md5 = folder_.WriteFile("md5.lst", testing::Md5Hex("dragon") + ":4\n");
  const std::string index = (folder_.path() / "md5.idx").string();
  BuildLeakIndex(index, {md5}, DigestKind::kMd5, {});
  store_.Replace(std::make_shared<const LeakSet>(LoadLeakSources({}, {index})));
  const std::string hash = Upper(testing::Md5Hex("dragon"));
  EXPECT_EQ(testing::CountInRange(Get("/range/" + hash.substr(0, 5)).body, hash), 4);
  EXPECT_EQ(Get("/range/" + hash.substr(0, 5) + "?mode=sha1").status, 400);
}

}  // namespace
}  // namespace checkpass::server
