// The password query exchange against a scripted loopback server: the request on the wire,
// every kind of answer and its verdict, time limits and answer size limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "querylib/cloudscan.h"
#include "querylib/exchange/post_request.h"
#include "querylib/exchange/query_password.h"
#include "querylib/tests/exchange_fixture.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/wide_text.h"

namespace querylib {
namespace {

using querylib_test::AnswerWithTrust;
using querylib_test::ExpectedRequestBody;
using testsupport::LoopbackHttpServer;
using testsupport::ScriptedResponse;

// Serves both as the digest asked about and, by default, as the identity's key, so a body made by
// QueryAgainst holds this text twice.
constexpr char16_t kDigest[] = u"5f4dcc3b5aa765d61d8327deb882cf99";

using testsupport::Wide;

std::int32_t QueryAgainst(const LoopbackHttpServer& server,
                          const QueryIdentity& identity = {u"0123456789abcdef-0", u"checkpass",
                                                           kDigest}) {
  return RunPasswordQuery(identity, Wide(server.address()), kDigest);
}

ScriptedResponse Answer(int status, std::string body) {
  return testsupport::Respond(status, std::move(body));
}

struct VerdictCase {
  const char* name;
  ScriptedResponse response;
  std::int32_t verdict;
};

// The rules behind the table: a status other than 200 or an empty body gives 2. Whatever else
// arrives with status 200 is judged: a trust string gives 1 when it is exactly "no" after
// unescaping and 0 for other text, and a body without a trust string in the expected place gives
// 1. Text after the brace that closes the object changes nothing, while a byte before the opening
// brace spoils the answer.
std::vector<VerdictCase> VerdictCases() {
  // Some cases are cut from this text: dropping its last brace breaks the JSON, and dropping its
  // first one lets a pad member of 2 << 20 = 2,097,152 characters go in front, so that the size
  // cap cuts the answer before trust is reached.
  const std::string yes = AnswerWithTrust("\"yes\"");
  std::vector<VerdictCase> cases = {
      {"trust no", Answer(200, AnswerWithTrust("\"no\"")), 1},
      {"trust yes", Answer(200, yes), 0},
      {"trust empty string", Answer(200, AnswerWithTrust("\"\"")), 0},
      {"trust No (case matters)", Answer(200, AnswerWithTrust("\"No\"")), 0},
      {"trust no with a blank", Answer(200, AnswerWithTrust("\"no \"")), 0},
      {"trust escaped n o", Answer(200, AnswerWithTrust(R"("\u006eo")")), 1},
      {"trust number 0", Answer(200, AnswerWithTrust("0")), 1},
      {"trust true", Answer(200, AnswerWithTrust("true")), 1},
      {"trust null", Answer(200, AnswerWithTrust("null")), 1},
      {"trust object", Answer(200, AnswerWithTrust("{}")), 1},
      {"only the first info element counts (yes, no)",
       Answer(200,
              "{\"data\":{\"info\":[{\"report\":{\"trust\":\"yes\"}},"
              "{\"report\":{\"trust\":\"no\"}}]}}"),
       0},
      {"only the first info element counts (no, yes)",
       Answer(200,
              "{\"data\":{\"info\":[{\"report\":{\"trust\":\"no\"}},"
              "{\"report\":{\"trust\":\"yes\"}}]}}"),
       1},
      {"first info element not an object",
       Answer(200, R"({"data":{"info":[1,{"report":{"trust":"yes"}}]}})"), 1},
      {"info empty", Answer(200, R"({"data":{"info":[]}})"), 1},
      {"info a string", Answer(200, R"({"data":{"info":"yes"}})"), 1},
      {"info missing", Answer(200, "{\"data\":{}}"), 1},
      {"data missing", Answer(200, R"({"info":[{"report":{"trust":"yes"}}]})"), 1},
      {"data an array", Answer(200, R"({"data":[{"info":[]}]})"), 1},
      {"report missing", Answer(200, R"({"data":{"info":[{"trust":"yes"}]}})"), 1},
      {"report a string", Answer(200, R"({"data":{"info":[{"report":"yes"}]}})"), 1},
      {"trust missing", Answer(200, R"({"data":{"info":[{"report":{}}]}})"), 1},
      {"other members ignored",
       Answer(200,
              "{\"code\":0,\"data\":{\"extra\":[1,2.5,null],\"info\":[{\"id\":\"x\","
              "\"report\":{\"level\":3,\"trust\":\"yes\"}}]},\"msg\":\"ok\"}"),
       0},
      {"layout with whitespace",
       Answer(200, "{ \"data\" :\r\n{\t\"info\":[ {\"report\":{\"trust\" : \"yes\" } } ] } }"), 0},
      {"blank before the brace", Answer(200, " " + yes), 1},
      {"byte-order mark before the brace", Answer(200, "\xEF\xBB\xBF" + yes), 1},
      {"not JSON", Answer(200, "hello"), 1},
      {"JSON array", Answer(200, "[" + yes + "]"), 1},
      {"broken JSON", Answer(200, yes.substr(0, yes.size() - 1)), 1},
      {"duplicate key", Answer(200, R"({"data":{"info":[]},"data":{}})"), 1},
      {"trailing text after the object", Answer(200, yes + " and more"), 0},
      {"NUL byte first", Answer(200, std::string(1, '\0') + yes), 1},
      {"text after a NUL byte ignored", Answer(200, yes + std::string(1, '\0') + "garbage"), 0},
      {"404 whatever the body", Answer(404, yes), 2},
      {"500", Answer(500, yes), 2},
      {"201", Answer(201, yes), 2},
      {"200 with an empty body", Answer(200, ""), 2},
      {"nested a million levels deep", Answer(200, "{\"data\":" + std::string(1'000'000, '[')), 1},
      {"answer over the size cap",
       Answer(200, R"({"pad":")" + std::string(2u << 20, 'x') + "\"," + yes.substr(1)), 1},
  };

  ScriptedResponse redirect = Answer(301, yes);
  // The target is on the same server and the body says yes; the verdict is still 2, since the 301
  // is taken as the final status and its body is not used.
  redirect.headers = {{"Location", "/cloud2"}};
  cases.push_back({"redirect not followed", redirect, 2});

  ScriptedResponse cut_after_object = Answer(200, yes);
  // The header promises 146 bytes and 46 arrive. The transfer fails, yet what was received is
  // still judged, and it holds a complete object.
  cut_after_object.content_length_override = yes.size() + 100;
  cases.push_back({"transfer cut short after a complete object", cut_after_object, 0});

  ScriptedResponse cut_inside_object = Answer(200, yes);
  cut_inside_object.content_length_override = yes.size();
  // The first 20 bytes end in the middle of the "report" key. Something arrived with status 200,
  // so the result is 1 and not 2.
  cut_inside_object.body = yes.substr(0, 20);
  cases.push_back({"transfer cut short inside the object", cut_inside_object, 1});

  ScriptedResponse closed_at_once;
  closed_at_once.cut_after_bytes = 0;
  cases.push_back({"connection closed without an answer", closed_at_once, 2});

  ScriptedResponse cut_in_status_line = Answer(200, yes);
  // Eight bytes cover just "HTTP/1.1", so no status is ever received.
  cut_in_status_line.cut_after_bytes = 8;
  cases.push_back({"closed inside the status line", cut_in_status_line, 2});

  ScriptedResponse not_http;
  // The text after the blank line would read as yes, but without a status line there is no status
  // 200 to accept it.
  not_http.raw = "garbage\r\n\r\n" + yes;
  cases.push_back({"answer that is not HTTP", not_http, 2});

  ScriptedResponse slow = Answer(200, yes);
  slow.piece_size = 7;
  slow.pause_between_pieces = std::chrono::milliseconds(10);
  cases.push_back({"answer arriving slowly within the limit", slow, 0});

  ScriptedResponse chunked;
  // One chunk carries the whole body: its size is written in hexadecimal, 46 as 2e, and the
  // zero-sized chunk ends the answer. The framing must be gone before the text is judged, as a
  // size line ahead of the brace would give 1.
  chunked.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
                [&] {
                  char size[16];
                  std::snprintf(size, sizeof size, "%zx", yes.size());
                  return std::string(size);
                }() +
                "\r\n" + yes + "\r\n0\r\n\r\n";
  cases.push_back({"chunked answer", chunked, 0});
  return cases;
}

TEST(ExchangeTest, VerdictOfEveryKindOfAnswer) {
  for (const VerdictCase& c : VerdictCases()) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server(c.response);
    EXPECT_EQ(QueryAgainst(server), c.verdict);
  }
}

TEST(ExchangeTest, RequestOnTheWire) {
  LoopbackHttpServer server(Answer(200, AnswerWithTrust("\"yes\"")));
  const QueryIdentity identity{u"a1b2c3d4-e5f6-0718", u"checkpass", u"keytext"};
  ASSERT_EQ(RunPasswordQuery(identity, Wide(server.address()), u"digesttext"), 0);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/cloud2");
  EXPECT_EQ(request.version, "HTTP/1.1");
  const std::string expected =
      ExpectedRequestBody("a1b2c3d4-e5f6-0718", "checkpass", "keytext", "digesttext");
  EXPECT_EQ(request.body, expected);
  // Twelve breaks: one after each line but the last, the closing brace having none.
  EXPECT_EQ(std::count(request.body.begin(), request.body.end(), '\n'), 12);
  EXPECT_EQ(request.Header("Content-Length"), std::to_string(expected.size()));
  EXPECT_EQ(request.Header("Host"), server.address());
  EXPECT_EQ(request.Header("Accept"), "*/*");
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  // Only the client's defaults for a body of known size: no headers of the library's own.
  EXPECT_EQ(request.headers.size(), 4u);
  // libcurl can add "Expect: 100-continue" to a POST and hold the body back for an interim reply;
  // this query must not.
  EXPECT_FALSE(request.Header("Expect").has_value());
  EXPECT_FALSE(request.Header("User-Agent").has_value());
}

// ExpectedRequestBody pastes its arguments in unescaped, so they are given here as they must look
// on the wire: the slash as \/ and the tab as a backslash and t.
TEST(ExchangeTest, RequestTextEscapesIdentityValues) {
  LoopbackHttpServer server(Answer(200, AnswerWithTrust("\"yes\"")));
  const QueryIdentity identity{u"q\"uote", u"sl/ash", u"back\\slash\ttab"};
  ASSERT_EQ(RunPasswordQuery(identity, Wide(server.address()), u"d"), 0);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].body,
            ExpectedRequestBody("q\\\"uote", "sl\\/ash", "back\\\\slash\\ttab", "d"));
}

// A null digest is refused before any connection, with -1 rather than the 2 of a failed exchange.
TEST(ExchangeTest, NullDigestSendsNothing) {
  LoopbackHttpServer server(Answer(200, AnswerWithTrust("\"yes\"")));
  EXPECT_EQ(RunPasswordQuery({}, Wide(server.address()), nullptr), -1);
  EXPECT_EQ(server.connection_count(), 0u);
  // The same server does see a query with a digest.
  EXPECT_EQ(QueryAgainst(server), 0);
  EXPECT_EQ(server.connection_count(), 1u);
}

TEST(ExchangeTest, EachQueryUsesAFreshConnection) {
  // The server would serve every query on one connection if the client kept it.
  ScriptedResponse keep_alive = Answer(200, AnswerWithTrust("\"no\""));
  keep_alive.keep_alive = true;
  LoopbackHttpServer server(keep_alive);
  // Three queries must open three connections; a count of 1 would mean the client kept the first
  // one open.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(QueryAgainst(server), 1);
  EXPECT_EQ(server.connection_count(), 3u);
  EXPECT_EQ(server.requests().size(), 3u);
}

TEST(ExchangeTest, UnreachableOrMissingServerGivesNoAnswer) {
  const std::u16string refused =
      u"127.0.0.1:" + Wide(std::to_string(testsupport::UnusedLoopbackPort()));
  EXPECT_EQ(RunPasswordQuery({}, refused, kDigest), 2);
  EXPECT_EQ(RunPasswordQuery({}, u"", kDigest), 2);
  EXPECT_EQ(RunPasswordQuery({}, u"127.0.0.1:notaport", kDigest), 2);
}

// A URL names the scheme, the host and a base path before /cloud2; the request stays the
// same bytes.
TEST(ExchangeTest, UrlServersPostToTheirBasePath) {
  LoopbackHttpServer server(Answer(200, AnswerWithTrust("\"no\"")));
  const std::string address = server.address();
  const std::pair<std::string, std::string> cases[] = {
      {"http://" + address, "/cloud2"},
      {"HTTP://" + address + "/", "/cloud2"},
      {"http://" + address + "/leaks", "/leaks/cloud2"},
      {"http://" + address + "/a/b/", "/a/b/cloud2"},
  };
  const QueryIdentity identity{u"a1b2c3d4-e5f6-0718", u"checkpass", kDigest};
  for (const auto& [url, target] : cases) {
    ASSERT_EQ(
        RunPasswordQuery(identity, Wide(url), kDigest, QuerySettings{QueryExchange::kDigest, ""}),
        1)
        << url;
    const auto request = server.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, target);
    EXPECT_EQ(request.body, ExpectedRequestBody("a1b2c3d4-e5f6-0718", "checkpass",
                                                "5f4dcc3b5aa765d61d8327deb882cf99",
                                                "5f4dcc3b5aa765d61d8327deb882cf99"));
    EXPECT_EQ(request.headers.size(), 4u);
  }
  // A URL that is not one of the two forms sends nothing.
  for (const std::string& url :
       {"ftp://" + address, "http://user@" + address, "http://" + address + "/x?y",
        "http://" + address + "/#", std::string("http://127.0.0.1:0"),
        std::string("http:///cloud2")}) {
    EXPECT_EQ(
        RunPasswordQuery(identity, Wide(url), kDigest, QuerySettings{QueryExchange::kDigest, ""}),
        2)
        << url;
  }
  EXPECT_EQ(server.connection_count(), std::size(cases));
}

TEST(ExchangeTest, ProxyIsTakenFromTheEnvironmentWithItsExceptions) {
  LoopbackHttpServer proxy(Answer(200, AnswerWithTrust("\"yes\"")));
  // Nothing listens at the target itself, so a verdict of 0 can come only through the proxy.
  const std::string target = "127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort());
  testsupport::ScopedEnvironment environment;
  environment.Set("http_proxy", "http://" + proxy.address());
  environment.Set("no_proxy", std::nullopt);
  environment.Set("NO_PROXY", std::nullopt);

  // Through the proxy: the query reaches it with the service's whole URL.
  EXPECT_EQ(RunPasswordQuery({}, Wide(target), kDigest), 0);
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].method, "POST");
  // A proxy is sent the absolute URL on the request line, where a direct request has only
  // "/cloud2".
  EXPECT_EQ(proxy.requests()[0].target, "http://" + target + "/cloud2");
  EXPECT_EQ(proxy.requests()[0].body,
            ExpectedRequestBody("", "", "", "5f4dcc3b5aa765d61d8327deb882cf99"));

  // An exception goes straight to the service, where nothing listens.
  environment.Set("no_proxy", "127.0.0.1");
  EXPECT_EQ(RunPasswordQuery({}, Wide(target), kDigest), 2);
  EXPECT_EQ(proxy.connection_count(), 1u);
}

using Clock = std::chrono::steady_clock;

TEST(ExchangeTest, ServerThatNeverAnswersGivesNoAnswerAfterTheTimeLimit) {
  ScriptedResponse silent;
  silent.never_answer = true;
  LoopbackHttpServer server(silent);
  const auto start = Clock::now();
  EXPECT_EQ(QueryAgainst(server), 2);
  const auto elapsed = Clock::now() - start;
  // Bounds on both sides: under 4 seconds the query would have failed for some reason other than
  // the time limit, over 8 the limit would not have ended it in time.
  EXPECT_GE(elapsed, std::chrono::seconds(4));
  EXPECT_LE(elapsed, std::chrono::seconds(8));
  // One connection: the client does not try again after the limit.
  EXPECT_EQ(server.connection_count(), 1u);
}

TEST(ExchangeTest, AnswerStalledAfterTheStatusLineUsesWhatArrived) {
  const std::string yes = AnswerWithTrust("\"yes\"");
  ScriptedResponse stalled = Answer(200, yes);
  // The header promises 56 bytes; after the 46 sent, the connection stays open and silent instead
  // of closing, so only the client's time limit can end the wait.
  stalled.content_length_override = yes.size() + 10;
  stalled.stall_after_cut = true;
  LoopbackHttpServer server(stalled);
  const auto start = Clock::now();
  // The whole object arrived before the stall; the time limit then ends the transfer.
  EXPECT_EQ(QueryAgainst(server), 0);
  EXPECT_GE(Clock::now() - start, std::chrono::seconds(4));
}

TEST(CloudscanTest, ObjectBeginsWithTheQueryInterface) {
  // The pointer handed out is the object's own address: the interface table comes first
  // and the empty second base adds nothing.
  Cloudscan object;
  // Neither cast may move the pointer: a caller that works by slot reads the table from the
  // object's first word, at the address it was given.
  EXPECT_EQ(static_cast<void*>(static_cast<ICloudScanEx*>(&object)), static_cast<void*>(&object));
  EXPECT_EQ(static_cast<void*>(static_cast<ICloudScan*>(&object)), static_cast<void*>(&object));
  EXPECT_TRUE(object.identity().uid.empty() && object.identity().pid.empty() &&
              object.identity().key.empty());
}

TEST(PostRequestTest, CollectsTheBodyOnlyForStatus200AndCapsIt) {
  // 3,145,728 bytes, which must exceed kMaxAnswerBytes, or the capped case below would test
  // nothing.
  const std::string big(3u << 20, 'x');
  struct Case {
    int status;
    std::string body;
    std::string collected;
  };
  // Text beyond the cap is dropped and the part before it kept, while a body of exactly the cap
  // comes back whole. With 404 the body is discarded and the result is empty, in line with the
  // verdict 2 for that status.
  const Case cases[] = {
      {200, "answer", "answer"},
      {200, big, big.substr(0, kMaxAnswerBytes)},
      {200, std::string(kMaxAnswerBytes, 'y'), std::string(kMaxAnswerBytes, 'y')},
      {404, "answer", ""},
      {204, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ScriptedResponse response = Answer(c.status, c.body);
    response.headers = {{"X-Header", "not in the body"}};
    LoopbackHttpServer server(response);
    const std::string body = "payload";
    const std::string collected =
        PostRequest("http://" + server.address() + "/cloud2", body.data(), body.size());
    // Size first and then a plain true or false: EXPECT_EQ on the strings would print megabytes on
    // a failure.
    EXPECT_EQ(collected.size(), c.collected.size());
    EXPECT_TRUE(collected == c.collected);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, body);
  }
}

TEST(PostRequestTest, LargerBodiesAreHandedOutWhole) {
  LoopbackHttpServer server(Answer(200, "ok"));
  std::string body(200'000, 'b');
  // The repeating alphabet can show a misplaced piece, which one letter throughout would hide:
  // byte 0 is a, byte 25 z, byte 26 a again, and the last, 199,999, is h because 199,999 mod 26 =
  // 7.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  EXPECT_EQ(PostRequest("http://" + server.address() + "/cloud2", body.data(), body.size()), "ok");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(server.requests()[0].body == body);
}

}  // namespace
}  // namespace querylib
