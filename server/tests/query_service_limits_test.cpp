// The service under clients that misbehave: many idle connections from one address, silent
// connections, requests framed so that their end is unclear, and a stop while requests run.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <future>
#include <thread>

#include "store/leak_sources.h"
#include "loopback_service.h"
#include "http/query_service.h"
#include "test_support.h"

namespace checkpass::server {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackConnection;
using testing::Md5Hex;
using testing::QueryBody;

// Fixture for services started with each test's own limits. A test changes options_ first and then
// calls StartService, because the options are handed over in that call and the tests do not touch
// them later. The store belongs to the fixture, so it outlives the service that the test body
// holds.
class QueryServiceLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder lives only until SetUp returns, so the list is read into the set here, before any
    // service starts.
    const testing::TemporaryFolder folder;
    LeakSet set;
    set.Add(ReadTextLeakLists({folder.WriteFile("leaks.lst", "letmein\n")}));
    leaks_.Replace(std::make_shared<const LeakSet>(std::move(set)));
    // Far fewer threads than the connections the tests hold open at once, so these tests cannot
    // pass by giving each connection a thread of its own.
    options_.threads = 2;
  }

  std::unique_ptr<QueryService> StartService() {
    return testing::StartLoopbackService(leaks_, options_);
  }

  // Puts a request together without checking or completing it, so that cases can break the framing
  // on purpose. The caller's extra_headers must end each line with its own CRLF; only the blank
  // line before the body is added here. No length is supplied unless the caller passes one, for
  // instance from WithLength.
  static std::string Post(std::string_view target, std::string_view extra_headers,
                          std::string_view body) {
    return "POST " + std::string(target) + " HTTP/1.1\r\nHost: x\r\n" + std::string(extra_headers) +
           "\r\n" + std::string(body);
  }

  // Gives a whole header line with its CRLF, so results can be joined to repeat the field or set
  // beside a contradicting one.
  static std::string WithLength(std::string_view body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n";
  }

  LeakStore leaks_{LeakSet()};
  QueryServiceOptions options_;
};

// Raises this process's open-file limit to its hard limit; false when that is below need.
bool HaveDescriptors(rlim_t need) {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return false;
  // A process may raise its soft limit as far as the hard one without privileges. The result of
  // the call is not looked at; reading the limits again shows what is really in force, and that
  // value decides.
  files.rlim_cur = files.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &files);
  ::getrlimit(RLIMIT_NOFILE, &files);
  return files.rlim_cur >= need;
}

TEST_F(QueryServiceLimitsTest, ManyIdleConnectionsFromOneAddressShutNobodyElseOut) {
  constexpr int kAttackers = 2000;
  // The service runs in this process, so a connection it keeps costs two descriptors, one for each
  // end. The 2000 client ends stay open throughout; the extra 400 is for the service's ends and
  // everything else.
  if (!HaveDescriptors(kAttackers + 400)) {
    GTEST_SKIP() << "the open-file limit is below " << kAttackers + 400;
  }
  options_.timeout_seconds = 30;
  options_.header_timeout_seconds = 30;  // the limit, not a deadline, must do the work
  const auto service = StartService();
  std::vector<std::unique_ptr<LoopbackConnection>> idle;
  for (int i = 0; i < kAttackers; ++i) {
    // Connections beyond the share also count as connected: the service closes them after the
    // connect has succeeded, which is why the closures are counted only at the end.
    idle.push_back(std::make_unique<LoopbackConnection>(service->port()));
    ASSERT_TRUE(idle.back()->connected()) << i;
  }
  const std::string body = QueryBody(Md5Hex("letmein"));
  for (int i = 0; i < 50; ++i) {
    // A second loopback address, so these clients are not counted against the share that the first
    // address has used up.
    LoopbackConnection client(service->port(), "127.0.0.2");
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.Send(Post("/cloud2", WithLength(body), body)));
    const std::string answer = client.ReadAnswer(3s);
    ASSERT_TRUE(answer.starts_with("HTTP/1.1 200")) << i << ": " << answer;
  }
  // The first address keeps its share open; the rest were closed at once.
  int still_open = 0;
  // WaitForClose is true once the service has closed its end, so a connection adds 1 only if it
  // stays open for the 20 ms. The equality works both ways: more would mean that the limit leaks,
  // fewer that connections within the share were dropped.
  for (const auto& connection : idle) still_open += connection->WaitForClose(20ms) ? 0 : 1;
  EXPECT_EQ(still_open, static_cast<int>(options_.max_connections_per_address));
}

// A reverse proxy's pool: every connection comes from one address and sends requests,
// far more of them than the address's share of connections without a request.
TEST_F(QueryServiceLimitsTest, AProxysPooledConnectionsFromOneAddressAreAllServed) {
  constexpr int kPooled = 300;
  // All 300 pooled connections stay open at both ends, which takes 600 descriptors. The 40 silent
  // ones add at most 80, so 680 of the 700 asked for are accounted for.
  if (!HaveDescriptors(kPooled + 400)) GTEST_SKIP() << "the open-file limit is too low";
  options_.max_connections_per_address = 16;
  const auto service = StartService();
  const std::string body = QueryBody(Md5Hex("letmein"));
  const std::string query = Post("/cloud2", WithLength(body), body);
  std::vector<std::unique_ptr<LoopbackConnection>> pool;
  // In the first round each connection is opened and answered before the next one opens, so the
  // pool never holds many connections without a request. The second round sends on all 300 again,
  // which shows that none was closed when the pool grew past 16.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kPooled; ++i) {
      if (round == 0) pool.push_back(std::make_unique<LoopbackConnection>(service->port()));
      ASSERT_TRUE(pool[i]->Send(query)) << round << " " << i;
      const std::string answer = pool[i]->ReadAnswer(3s);
      ASSERT_TRUE(answer.starts_with("HTTP/1.1 200")) << round << " " << i << ": " << answer;
    }
  }
  // Silent ones from the same address still get only its share.
  std::vector<std::unique_ptr<LoopbackConnection>> silent;
  silent.reserve(40);
  for (int i = 0; i < 40; ++i)
    silent.push_back(std::make_unique<LoopbackConnection>(service->port()));
  // Taken in the order they came: the first 16 hold the share, the rest are closed.
  for (std::size_t i = 16; i < silent.size(); ++i) EXPECT_TRUE(silent[i]->WaitForClose(3s)) << i;
  // Checked after the other 24 have closed. By then the service has dealt with the whole queue, so
  // a wait of zero is enough to see that the first 16 were kept.
  for (std::size_t i = 0; i < 16; ++i) EXPECT_FALSE(silent[i]->WaitForClose(0ms)) << i;
}

TEST_F(QueryServiceLimitsTest, ASilentNewConnectionIsClosedSoonerThanAnIdleOne) {
  // The two allowances are set far apart, so the moment of closing tells which one was applied.
  options_.timeout_seconds = 10;
  options_.header_timeout_seconds = 1;
  const auto service = StartService();
  LoopbackConnection silent(service->port());
  LoopbackConnection served(service->port());
  const std::string body = QueryBody(Md5Hex("letmein"));
  ASSERT_TRUE(served.Send(Post("/cloud2", WithLength(body), body)));
  ASSERT_TRUE(served.ReadAnswer(3s).starts_with("HTTP/1.1 200"));
  // Four seconds lies between the two allowances, so a close within it must come from the 1-second
  // one. The served connection is then watched for another second, which takes it past 1 second of
  // idling but leaves it well short of 10.
  EXPECT_TRUE(silent.WaitForClose(4s));
  // Between requests, a kept-alive connection has the idle allowance.
  EXPECT_FALSE(served.WaitForClose(1s));
}

TEST_F(QueryServiceLimitsTest, RequestsFramedAmbiguouslyAre400AndAbsoluteTargetsServed) {
  const auto service = StartService();
  const std::string body = QueryBody(Md5Hex("letmein"));
  const std::string length = WithLength(body);
  // One byte more than the body has, so next to the true length the end of the request is in
  // doubt.
  const std::string other_length = "Content-Length: " + std::to_string(body.size() + 1) + "\r\n";
  struct Case {
    const char* name;
    std::string request;
    std::string_view status;
  };
  // A decoded %00 is a NUL, where a C string would end; both such targets would then pass for
  // /cloud2 and get 200. Repeating the same length leaves no doubt about the end and is accepted.
  // For absolute targets the scheme may be in either case, the host need not match the Host field,
  // and the path alone decides between 200 and 404.
  const Case cases[] = {
      {"NUL in the target", Post("/cloud2%00x", length, body), "400"},
      {"NUL ending the target", Post("/cloud2%00", length, body), "400"},
      {"differing lengths", Post("/cloud2", length + other_length, body), "400"},
      {"the same length twice", Post("/cloud2", length + length, body), "200"},
      {"unknown transfer coding", Post("/cloud2", "Transfer-Encoding: gzip\r\n", body), "400"},
      {"absolute form", Post("http://example.org/cloud2", length, body), "200"},
      {"absolute form, port and query", Post("HTTP://example.org:8391/cloud2?a=b", length, body),
       "200"},
      {"absolute form, another path", Post("http://example.org/cloud3", length, body), "404"},
      {"absolute range", "GET http://example.org/range/ABCDE HTTP/1.1\r\nHost: x\r\n\r\n", "200"},
      {"neither form", Post("cloud2", length, body), "400"},
  };
  // A new connection for each case, because a refusal may close the one it came on.
  for (const Case& c : cases) {
    LoopbackConnection connection(service->port());
    ASSERT_TRUE(connection.Send(c.request)) << c.name;
    const std::string answer = connection.ReadAnswer(3s);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 " + std::string(c.status)))
        << c.name << ": " << answer;
  }
}

// Each refused request is followed on its connection by a good one: answered where the
// refused request's end is still known, and never read as part of the refused one.
TEST_F(QueryServiceLimitsTest, FieldsHttpForbidsAre400AndTheConnectionGoesOnWhereItCan) {
  const auto service = StartService();
  // Only the request line, so that each case can give the Host field, leave it out or repeat it.
  const std::string range = "GET /range/ABCDE HTTP/1.1\r\n";
  const std::string body = QueryBody(Md5Hex("letmein"));
  struct Case {
    const char* name;
    // Held as std::string because some cases contain a NUL. It is added as std::string(1, '\0'),
    // since a literal joined as a C string would be cut off there.
    std::string request;
    const char* status;
    bool goes_on;  // the pipelined request behind it is answered
  };
  // The connection goes on where the fault leaves the end of the request clear, as with a bad Host
  // on a GET. It closes where the length or the transfer coding is itself in doubt, or where the
  // declared body is too large to read past. HTTP/1.0 does not require Host, but it closes by
  // default, so that case asks for keep-alive.
  const Case cases[] = {
      {"no Host", range + "\r\n", "400", true},
      {"two Hosts", range + "Host: a\r\nHost: b\r\n\r\n", "400", true},
      {"two Hosts, one empty", range + "Host: a\r\nHost:\r\n\r\n", "400", true},
      {"no Host in HTTP/1.0", "GET /range/ABCDE HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "200",
       true},
      {"space before a colon", range + "Host : a\r\n\r\n", "400", true},
      {"tab before a colon", range + "Host: a\r\nAccept\t: */*\r\n\r\n", "400", true},
      {"space before the length's colon",
       Post("/cloud2", "Content-Length : " + std::to_string(body.size()) + "\r\n", body), "400",
       false},
      {"chunked twice",
       Post("/cloud2", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n"),
       "400", false},
      {"chunked and gzip", Post("/cloud2", "Transfer-Encoding: gzip, chunked\r\n", "0\r\n\r\n"),
       "400", false},
      {"a NUL in a value", range + "Host: a\r\nAccept: a" + std::string(1, '\0') + "b\r\n\r\n",
       "400", true},
      {"a NUL in the last value, LF line ends",
       "GET /range/ABCDE HTTP/1.1\nHost: a" + std::string(1, '\0') + "b\n\n", "400", true},
      {"a NUL in the length",
       Post("/cloud2", "Content-Length: 0" + std::string(1, '\0') + "5\r\n", ""), "400", false},
      {"blanks after values, LF line ends",
       "GET /range/ABCDE HTTP/1.1\nHost: a \t\nAccept: */*  \n\n", "200", true},
      {"an empty value", range + "Host: a\r\nAccept:\r\nX-Empty: \r\n\r\n", "200", true},
      {"a bad target", "GET * HTTP/1.1\r\nHost: a\r\n\r\n", "400", true},
      {"an empty host", "GET http:///range/ABCDE HTTP/1.1\r\nHost: a\r\n\r\n", "400", true},
      {"an escaped slash", "GET /range%2FABCDE HTTP/1.1\r\nHost: a\r\n\r\n", "404", true},
      {"another path with a body", Post("/cloud3", WithLength(body), body), "404", true},
      {"another path with a body too large to read",
       Post("/cloud3", "Content-Length: 10000000\r\n", ""), "404", false},
      {"a bad range", "GET /range/ABCDEF HTTP/1.1\r\nHost: a\r\n\r\n", "400", true},
  };
  for (const Case& c : cases) {
    LoopbackConnection connection(service->port());
    // Sent together with the good request, so the service may already hold both when it refuses
    // the first.
    ASSERT_TRUE(connection.Send(c.request + range + "Host: a\r\n\r\n")) << c.name;
    const std::string answer = connection.ReadAnswer(3s);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 " + std::string(c.status)))
        << c.name << ": " << answer;
    // Where the connection goes on, the second answer must be the 200 for the good request.
    // Otherwise the refusal has to announce the close and the close must follow.
    if (c.goes_on) {
      const std::string next = connection.ReadAnswer(3s);
      EXPECT_TRUE(next.starts_with("HTTP/1.1 200")) << c.name << ": " << next;
    } else {
      EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.name << ": " << answer;
      EXPECT_TRUE(connection.WaitForClose(3s)) << c.name;
    }
  }
}

TEST_F(QueryServiceLimitsTest, StopLetsABegunRequestFinishAndTakesNoNewOnes) {
  auto service = StartService();
  const std::uint16_t port = service->port();
  const std::string body = QueryBody(Md5Hex("letmein"));
  LoopbackConnection begun(port);
  // The headers promise the whole body but only 10 bytes of it follow, so the request has begun
  // and cannot be answered yet.
  ASSERT_TRUE(begun.Send(Post("/cloud2", WithLength(body), body.substr(0, 10))));
  std::this_thread::sleep_for(100ms);  // the headers are in
  // Stop runs on another thread because this one still has to send the rest of the body. The
  // future is declared after the service and so destroyed before it, and its destructor waits for
  // the task, so the service outlives the call even if an assertion leaves the test early.
  auto stopped = std::async(std::launch::async, [&] { service->Stop(5s); });
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(LoopbackConnection(port).connected());  // no longer listening
  ASSERT_TRUE(begun.Send(body.substr(10)));
  const std::string answer = begun.ReadAnswer(3s);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
  EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
  // Stop must return because the request has finished, not because its 5 seconds ran out: about
  // 0.3 seconds had passed before the rest was sent, and 3 more still end before that.
  EXPECT_EQ(stopped.wait_for(3s), std::future_status::ready);
}

}  // namespace
}  // namespace checkpass::server
