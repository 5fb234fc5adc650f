// The service through real HTTP on 127.0.0.1, in process.
#include <gtest/gtest.h>

#include <thread>

#include "store/leak_sources.h"
#include "loopback_service.h"
#include "http/query_service.h"
#include "test_support.h"

namespace checkpass::server {
namespace {

using namespace std::chrono_literals;
using testing::HeaderValue;
using testing::HttpRequest;
using testing::kLeakedAnswer;
using testing::kNotLeakedAnswer;
using testing::LoopbackConnection;
using testing::Md5Hex;
using testing::PostQuery;
using testing::QueryBody;
using testing::SendHttp;

// Listed as a digest and not as a password. SetUp writes it on a line of its own, and it must be
// found as it stands, without being hashed.
constexpr std::string_view kListedDigest = "0123456789abcdef0123456789abcdef";

// Fixture whose store knows two passwords and one digest. Tests start the service through
// StartService with the timeout and connection limit they need, and may replace the set in leaks_
// while it runs.
class QueryServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const testing::TemporaryFolder folder;
    // The list mixes the kinds of line the reader must tell apart: a #! header, plain passwords,
    // one of them with a space inside, and a bare digest.
    const std::string list =
        folder.WriteFile("leaks.lst", "#!comment: test\nletmein\ncorrect horse\n" +
                                          std::string(kListedDigest) + "\n");
    LeakSet set;
    set.Add(ReadTextLeakLists({list}));
    leaks_.Replace(std::make_shared<const LeakSet>(std::move(set)));
  }

  // Starts a service on an ephemeral loopback port.
  std::unique_ptr<QueryService> StartService(unsigned timeout_seconds = 1,
                                             unsigned max_connections = 1024) {
    QueryServiceOptions options;
    options.timeout_seconds = timeout_seconds;
    options.max_connections = max_connections;
    options.threads = 2;
    auto service = testing::StartLoopbackService(leaks_, options);
    // The system picks the port, so it is known only once the service has started; a 0 here would
    // mean that no real port was reported.
    EXPECT_NE(service->port(), 0);
    return service;
  }

  LeakStore leaks_{LeakSet()};
};

TEST_F(QueryServiceTest, AnswersLeakedAndUnknownDigests) {
  const auto service = StartService();
  // The same listed digest is asked for in lower, upper and mixed case. The last case differs from
  // it only in the final digit, so a lookup that compared less than the whole digest would wrongly
  // report it as leaked.
  const std::pair<std::string, std::string_view> cases[] = {
      {Md5Hex("letmein"), kLeakedAnswer},
      {Md5Hex("correct horse"), kLeakedAnswer},
      {std::string(kListedDigest), kLeakedAnswer},
      {"0123456789ABCDEF0123456789ABCDEF", kLeakedAnswer},
      {"0123456789AbCdEf0123456789aBcDeF", kLeakedAnswer},
      {Md5Hex("letmein2"), kNotLeakedAnswer},
      {Md5Hex(""), kNotLeakedAnswer},
      {"0123456789abcdef0123456789abcdee", kNotLeakedAnswer},
  };
  for (const auto& [digest, answer] : cases) {
    const auto reply = PostQuery(service->port(), QueryBody(digest));
    EXPECT_EQ(reply.status, 200) << digest;
    EXPECT_EQ(reply.body, answer) << digest;
    EXPECT_EQ(HeaderValue(reply.headers, "Content-Type"), "application/json");
  }
}

TEST_F(QueryServiceTest, AnswersRangesWithTheirCachingHeaders) {
  const auto service = StartService();
  const std::string digest = Md5Hex("letmein");
  HttpRequest range;
  range.method = "GET";
  // The first 5 of the 32 digits go into the path and the other 27 identify the line in the
  // answer, in upper case and followed by the count.
  range.path = "/range/" + digest.substr(0, 5);
  const auto reply = SendHttp(service->port(), range);
  ASSERT_EQ(reply.status, 200);
  EXPECT_NE(reply.body.find(testing::Upper(digest.substr(5)) + ":1\r\n"), std::string::npos);
  EXPECT_EQ(HeaderValue(reply.headers, "Content-Type"), "text/plain");
  EXPECT_EQ(HeaderValue(reply.headers, "Cache-Control"), "public, max-age=86400");
  EXPECT_EQ(HeaderValue(reply.headers, "Vary"), "Add-Padding");
  EXPECT_EQ(HeaderValue(reply.headers, "Content-Length"), std::to_string(reply.body.size()));
  const std::string tag = HeaderValue(reply.headers, "ETag");
  ASSERT_FALSE(tag.empty());

  // Padding changes the body but not the entries behind it. The answer must have at least 800
  // lines, and its tag is the plain one marked weak with W/, since the bytes are no longer the
  // same.
  range.headers = {"Add-Padding: true"};
  const auto padded = SendHttp(service->port(), range);
  EXPECT_EQ(padded.status, 200);
  EXPECT_GE(std::count(padded.body.begin(), padded.body.end(), '\n'), 800);
  EXPECT_EQ(HeaderValue(padded.headers, "ETag"), "W/" + tag);

  // Assigning the headers also drops Add-Padding, so this asks about the plain range with its own
  // tag and gets 304 without a body.
  range.headers = {"If-None-Match: " + tag};
  const auto unchanged = SendHttp(service->port(), range);
  EXPECT_EQ(unchanged.status, 304);
  EXPECT_EQ(unchanged.body, "");
  EXPECT_EQ(HeaderValue(unchanged.headers, "ETag"), tag);

  // Cleared before the HEAD request, because a matching If-None-Match left in place would lead to
  // 304 instead of 200.
  range.headers = {};
  range.method = "HEAD";
  const auto head = SendHttp(service->port(), range);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  range.method = "GET";
  // The right length for a prefix but not hexadecimal, so it is a bad request and not an empty
  // range.
  range.path = "/range/xyz12";
  EXPECT_EQ(SendHttp(service->port(), range).status, 400);
}

// Headers far past any real request are refused by the HTTP layer before the handler sees
// them, and the service goes on serving.
TEST_F(QueryServiceTest, AbsurdHeaderSizesAreRefused) {
  // A timeout of 5 seconds is longer than the 3 seconds spent reading below, so the refusal has to
  // come from the size and not from a deadline.
  const auto service = StartService(5);
  // One huge field, many small ones, and a huge target. In the second case no line is longer than
  // 12 bytes, as in "X-19999: y" with its CRLF, yet together they come to 228890 bytes, so a limit
  // on single fields alone would not catch it. An overlong target has its own status, 414.
  const std::pair<std::string, std::string> cases[] = {
      {"GET /range/ABCDE HTTP/1.1\r\nHost: x\r\nAdd-Padding: " + std::string(200000, 't') +
           "\r\n\r\n",
       "HTTP/1.1 431"},
      {"GET /range/ABCDE HTTP/1.1\r\nHost: x\r\n" +
           [] {
             std::string many;
             for (int i = 0; i < 20000; ++i) many += "X-" + std::to_string(i) + ": y\r\n";
             return many;
           }() +
           "\r\n",
       "HTTP/1.1 431"},
      {"GET /range/" + std::string(100000, 'A') + " HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 414"},
  };
  for (const auto& [request, status] : cases) {
    LoopbackConnection connection(service->port());
    ASSERT_TRUE(connection.connected());
    // The result is not checked, because the service may answer and close before the whole request
    // has been written.
    connection.Send(request);
    const std::string answer = connection.ReadFor(3s);
    EXPECT_TRUE(answer.starts_with(status)) << answer.substr(0, 60);
    // Range lines end in their count, so a line with a zero count would mean that a range had been
    // answered after all.
    EXPECT_EQ(answer.find(":0\r\n"), std::string::npos);
  }
  HttpRequest range;
  range.method = "GET";
  range.path = "/range/ABCDE";
  EXPECT_EQ(SendHttp(service->port(), range).status, 200);
}

// A set replaced while the service runs answers every later request, on every thread.
TEST_F(QueryServiceTest, AReplacedSetAnswersLaterRequests) {
  const auto service = StartService();
  const std::string letmein = QueryBody(Md5Hex("letmein"));
  const std::string other = QueryBody(Md5Hex("replacement"));
  // Eight requests for two threads make it likely that both have already answered from the old set
  // before it is replaced.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(PostQuery(service->port(), letmein).body, kLeakedAnswer);
  const testing::TemporaryFolder folder;
  LeakSet replacement;
  // The new list does not contain the old password, so the checks below can tell a replaced set
  // from a merged one.
  replacement.Add(ReadTextLeakLists({folder.WriteFile("new.lst", "replacement\n")}));
  leaks_.Replace(std::make_shared<const LeakSet>(std::move(replacement)));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(PostQuery(service->port(), letmein).body, kNotLeakedAnswer);
    EXPECT_EQ(PostQuery(service->port(), other).body, kLeakedAnswer);
  }
}

TEST_F(QueryServiceTest, RefusesBadRequestsAndKeepsServing) {
  const auto service = StartService();
  const std::string good = QueryBody(Md5Hex("letmein"));
  // Builds a request for the table below. With chunked set, the body goes out without a declared
  // length, so its size shows only as it arrives.
  auto request = [](std::string method, std::string path, std::string body, bool chunked = false) {
    HttpRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.body = std::move(body);
    r.chunked = chunked;
    return r;
  };
  // Padding after the object is ignored by the reader, so the limit itself is a good body.
  const std::string at_limit = good + std::string(std::size_t{64} * 1024 - good.size(), ' ');
  struct Case {
    std::string name;
    HttpRequest request;
    long status;
  };
  // The path is judged before the method: GET on /cloud2 is 405, but GET on /index.html is 404.
  // Spaces may follow the object, but a blank before it or a stray byte after it is an error. The
  // uid bytes are not valid UTF-8 and must not spoil the query. The nested body is 60009 bytes
  // long, under the limit, so it is the reader that has to refuse it, without running out of
  // stack.
  const Case cases[] = {
      {"GET", request("GET", "/cloud2", ""), 405},
      {"PUT", request("PUT", "/cloud2", good), 405},
      {"DELETE", request("DELETE", "/cloud2", ""), 405},
      {"HEAD", request("HEAD", "/cloud2", ""), 405},
      {"other path", request("POST", "/cloud", good), 404},
      {"root", request("POST", "/", good), 404},
      {"longer path", request("POST", "/cloud2/x", good), 404},
      {"GET other path", request("GET", "/index.html", ""), 404},
      {"body at the limit", request("POST", "/cloud2", at_limit), 200},
      {"declared body over the limit", request("POST", "/cloud2", at_limit + " "), 413},
      {"chunked body over the limit", request("POST", "/cloud2", at_limit + " ", true), 413},
      {"chunked good body", request("POST", "/cloud2", good, true), 200},
      {"empty body", request("POST", "/cloud2", ""), 400},
      {"not JSON", request("POST", "/cloud2", "md5=abc"), 400},
      {"blank before the object", request("POST", "/cloud2", std::string(" ").append(good)), 400},
      {"cut short", request("POST", "/cloud2", good.substr(0, good.size() - 1)), 400},
      {"wrong shape", request("POST", "/cloud2", R"({"data":{"data":[]}})"), 400},
      {"bad md5", request("POST", "/cloud2", QueryBody("not-a-digest")), 400},
      {"md5 too long", request("POST", "/cloud2", QueryBody(Md5Hex("x") + "0")), 400},
      {"trailing data", request("POST", "/cloud2", good + "\xff"), 400},
      {"array without commas",
       request("POST", "/cloud2",
               R"({"data":{"data":[{"md5":")" + Md5Hex("letmein") + R"("} 1]}})"),
       400},
      {"identity in GBK",
       request("POST", "/cloud2",
               R"({"data":{"data":[{"md5":")" + Md5Hex("letmein") + "\"}]},\"uid\":\"\xd5\xc5\"}"),
       200},
      {"deep nesting",
       request("POST", "/cloud2",
               std::string(R"({"data":)").append(30000, '[').append(30000, ']').append("}")),
       400},
  };
  for (const Case& c : cases) {
    const auto reply = SendHttp(service->port(), c.request);
    EXPECT_EQ(reply.status, c.status) << c.name;
    // A 405 answer has to name the methods that are allowed, and for this path that is POST alone.
    if (c.status == 405) {
      EXPECT_EQ(HeaderValue(reply.headers, "Allow"), "POST") << c.name;
    }
    // Error answers must not repeat what the client sent: neither the password nor its digest may
    // appear in them.
    if (c.status >= 400) {
      EXPECT_EQ(reply.body.find("letmein"), std::string::npos) << c.name;
      EXPECT_EQ(reply.body.find(Md5Hex("letmein")), std::string::npos) << c.name;
    }
  }
  // Asked after all the refusals, to show that none of them harmed the service or its set.
  const auto after = PostQuery(service->port(), good);
  EXPECT_EQ(after.status, 200);
  EXPECT_EQ(after.body, kLeakedAnswer);
}

TEST_F(QueryServiceTest, TooLargeDeclaredBodyIsRefusedBeforeItIsSent) {
  // The 5-second timeout is longer than the 3-second wait for the answer, so a service that waited
  // for the body would fail here.
  const auto service = StartService(5);
  LoopbackConnection connection(service->port());
  ASSERT_TRUE(connection.connected());
  // Ten million bytes are declared and none is sent, so the refusal can rest on the header alone.
  ASSERT_TRUE(
      connection.Send("POST /cloud2 HTTP/1.1\r\nHost: x\r\nContent-Length: 10000000\r\n\r\n"));
  const std::string answer = connection.ReadAnswer(3s);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << answer;
}

TEST_F(QueryServiceTest, KeepsAConnectionAliveAcrossQueries) {
  const auto service = StartService();
  LoopbackConnection connection(service->port());
  ASSERT_TRUE(connection.connected());
  // All three queries use one connection, so each body must be read to exactly its declared
  // length; a byte left over or taken too many would spoil the next request. The unlisted password
  // in the middle shows that an answer does not carry over to the next query.
  for (const std::string password : {"letmein", "unknown", "correct horse"}) {
    const std::string body = QueryBody(Md5Hex(password));
    ASSERT_TRUE(connection.Send("POST /cloud2 HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body));
    const std::string answer = connection.ReadAnswer(3s);
    ASSERT_TRUE(answer.starts_with("HTTP/1.1 200")) << password << ": " << answer;
    EXPECT_TRUE(answer.ends_with(password == "unknown" ? kNotLeakedAnswer : kLeakedAnswer));
  }
}

TEST_F(QueryServiceTest, CutsOffIdleAndSlowClients) {
  const auto service = StartService(1);
  LoopbackConnection idle(service->port());
  LoopbackConnection half_headers(service->port());
  ASSERT_TRUE(idle.connected() && half_headers.connected());
  // The blank line that ends the headers is missing, so this request never becomes complete.
  ASSERT_TRUE(half_headers.Send("POST /cloud2 HTTP/1.1\r\nHost: x\r\n"));
  EXPECT_TRUE(idle.WaitForClose(5s));
  EXPECT_TRUE(half_headers.WaitForClose(5s));

  // Headers or a body trickling in a byte at a time, never idle for long, are still cut off.
  const std::pair<std::string_view, std::string_view> trickles[] = {
      {"POST /cloud2 HTTP/1.1\r\nHost: x\r\n", "X"},
      {"POST /cloud2 HTTP/1.1\r\nHost: x\r\nContent-Length: 400\r\n\r\n", "{"},
  };
  // The first start leaves the headers open and the second completes them but leaves the body
  // short, so both stages of reading are tried.
  for (const auto& [start, drip] : trickles) {
    LoopbackConnection trickle(service->port());
    ASSERT_TRUE(trickle.Send(start));
    bool closed = false;
    // A byte every 200 ms would keep resetting a 1-second timer that measured only silence. The
    // loop goes on for up to 8 seconds, well past the deadline, and sends at most 40 of the 400
    // body bytes, so the request cannot finish by itself.
    for (int i = 0; i < 40 && !closed; ++i) {
      // The result is ignored because the service may have closed the connection since the last
      // check; WaitForClose decides.
      trickle.Send(drip);
      closed = trickle.WaitForClose(200ms);
    }
    EXPECT_TRUE(closed) << start;
  }
  EXPECT_EQ(PostQuery(service->port(), QueryBody(Md5Hex("letmein"))).status, 200);
}

// At the limit a new client is served at once: the connections that waited longest
// without a complete request are closed to make room for it, and one that has just been
// answered keeps its place.
TEST_F(QueryServiceTest, AtTheLimitTheLongestWaitingMakeRoomForANewClient) {
  // With room for 4 connections, the three silent ones and the answered one fill the service
  // exactly, so each newcomer needs a place to be freed.
  const auto service = StartService(30, 4);
  const std::string body = QueryBody(Md5Hex("letmein"));
  const std::string query =
      "POST /cloud2 HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\n\r\n" + body;
  std::vector<std::unique_ptr<LoopbackConnection>> silent;
  for (int i = 0; i < 3; ++i) {
    silent.push_back(std::make_unique<LoopbackConnection>(service->port()));
    ASSERT_TRUE(silent.back()->connected());
    std::this_thread::sleep_for(20ms);  // in turn: the first waited longest
  }
  LoopbackConnection answered(service->port());
  ASSERT_TRUE(answered.Send(query));
  ASSERT_TRUE(answered.ReadAnswer(3s).starts_with("HTTP/1.1 200"));
  std::vector<std::unique_ptr<LoopbackConnection>> fresh;
  // Each round adds one connection over the limit. The first newcomer displaces silent[0], the
  // second silent[1] and the third silent[2], which leaves the answered connection and the three
  // new ones.
  for (int i = 0; i < 3; ++i) {
    fresh.push_back(std::make_unique<LoopbackConnection>(service->port()));
    ASSERT_TRUE(fresh.back()->Send(query));
    const std::string answer = fresh.back()->ReadAnswer(3s);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << i << ": " << answer;
    EXPECT_TRUE(silent[i]->WaitForClose(1s)) << i;
    // The next silent connection must still be open, so a newcomer costs one place and not
    // several. The condition keeps the index inside the three entries in the last round.
    if (i + 1 < 3) {
      EXPECT_FALSE(silent[i + 1]->WaitForClose(0ms)) << i;
    }
  }
  // The answered connection was never the one that waited longest for a request.
  ASSERT_TRUE(answered.Send(query));
  EXPECT_TRUE(answered.ReadAnswer(3s).starts_with("HTTP/1.1 200"));
}

TEST_F(QueryServiceTest, StopClosesTheListeningPortAndABusyPortIsRefused) {
  auto service = StartService();
  const std::uint16_t port = service->port();
  QueryServiceOptions options;
  options.listen = {"127.0.0.1", port};
  // Constructed outside the try block, since only Start is expected to claim the port and fail.
  QueryService second(leaks_, options);
  try {
    second.Start();
    FAIL() << "started on a busy port";
  } catch (const ListenError& error) {
    EXPECT_NE(std::string(error.what()).find("in use"), std::string::npos) << error.what();
  }
  // Left open without a request, so Stop has an idle connection to close as well as the listening
  // port.
  LoopbackConnection open_connection(port);
  ASSERT_TRUE(open_connection.connected());
  service->Stop();
  EXPECT_TRUE(open_connection.WaitForClose(3s));
  // A second Stop on a stopped service must do no harm.
  service->Stop();
  // Status 0 stands for no HTTP answer at all, as nothing listens on the port any more.
  EXPECT_EQ(PostQuery(port, QueryBody(Md5Hex("letmein"))).status, 0);
}

}  // namespace
}  // namespace checkpass::server
