// The request body and the answer travel in the thread's ANSI code page, here GBK.
#include <gtest/gtest.h>

#include <win32/kernel.h>

#include "querylib/exchange/query_password.h"
#include "querylib/tests/exchange_fixture.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/wide_text.h"

namespace querylib {
namespace {

using querylib_test::AnswerWithTrust;
using querylib_test::ExpectedRequestBody;
using testsupport::LoopbackHttpServer;

using testsupport::Wide;

class GbkCodePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetACP() != 936) GTEST_SKIP() << "the zh_CN.GBK locale is not installed";
  }
};

TEST_F(GbkCodePageTest, RequestBodyIsInTheThreadCodePage) {
  LoopbackHttpServer server(testsupport::Respond(200, AnswerWithTrust("\"yes\"")));
  const QueryIdentity identity{u"\u4e2d\u6587", u"checkpass", u"k"};
  ASSERT_EQ(RunPasswordQuery(identity, Wide(server.address()), u"d"), 0);
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string body = server.requests()[0].body;
  EXPECT_EQ(body, ExpectedRequestBody("\xD6\xD0\xCE\xC4", "checkpass", "k", "d"));
  EXPECT_EQ(server.requests()[0].Header("Content-Length"), std::to_string(body.size()));
}

TEST_F(GbkCodePageTest, AnswerIsReadCharacterByCharacterInTheThreadCodePage) {
  // 0x81 0x5C is one GBK character whose second byte is a backslash: read byte by byte it
  // would escape the closing quote and break the answer.
  struct Case {
    std::string trust;
    std::int32_t verdict;
  };
  for (const Case& c : {Case{"\"\x81\x5C\"", 0}, Case{"\"\xD6\xD0\"", 0}, Case{"\"no\"", 1}}) {
    LoopbackHttpServer server(testsupport::Respond(200, AnswerWithTrust(c.trust)));
    EXPECT_EQ(RunPasswordQuery({}, Wide(server.address()), u"d"), c.verdict);
  }
}

}  // namespace
}  // namespace querylib
