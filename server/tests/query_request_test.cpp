#include <gtest/gtest.h>

#include "http/query_request.h"
#include "test_support.h"

namespace checkpass::server {
namespace {

using testing::QueryBody;

constexpr std::string_view kDigest = "5f4dcc3b5aa765d61d8327deb882cf99";

TEST(ReadQueryDigest, ReadsTheDigestOfWellFormedRequests) {
  const std::string cases[] = {
      QueryBody(kDigest),
      QueryBody("5F4DCC3B5AA765D61D8327DEB882CF99"),
      R"({"data":{"data":[{"md5":"5f4dcc3b5aa765d61d8327deb882cf99"}]}})",
      // Only the first element counts; other members are ignored.
      // One document over two lines.
      R"({"x":1,"data":{"data":[{"md5":"5f4dcc3b5aa765d61d8327deb882cf99","y":null},)"  // NOLINT(bugprone-suspicious-missing-comma)
      R"({"md5":"zz"}],"type":"password"}})",
      // The digest written with escapes is still the digest.
      R"({"data":{"data":[{"md5":"5f4dcc3b5aa765d61d8327deb882cf\u0039\u0039"}]}})",
      // White space after the object is not data.
      QueryBody(kDigest) + "\r\n\t ",
      // A client under a GBK locale sends its identity in GBK ("\xd5\xc5\xc8\xfd" is two
      // Chinese characters): strings are bytes, and only the digest must be hexadecimal.
      std::string(R"({"data":{"data":[{"md5":"5f4dcc3b5aa765d61d8327deb882cf99"}]},"uid":")")
          .append("\xd5\xc5\xc8\xfd")
          .append(R"("})"),
      std::string(R"({"data":{"data":[{"md5":"5f4dcc3b5aa765d61d8327deb882cf99"}]},"uid":")")
          .append("\xff\xfe\x80")
          .append(R"("})"),
  };
  for (const std::string& body : cases) {
    const auto result = ReadQueryDigest(body);
    ASSERT_TRUE(std::holds_alternative<Md5Digest>(result)) << body;
    EXPECT_EQ(DigestToHex(std::get<Md5Digest>(result)), kDigest) << body;
  }
}

TEST(ReadQueryDigest, NamesWhatIsWrongWithBadRequests) {
  const std::pair<std::string, RequestProblem> cases[] = {
      {"\xff{}", RequestProblem::kNotJsonObject},
      // Exactly one object: nothing but white space may follow it.
      {QueryBody(kDigest) + "\xc3", RequestProblem::kNotJsonObject},
      {QueryBody(kDigest) + "\n\ntrailing", RequestProblem::kNotJsonObject},
      {QueryBody(kDigest) + QueryBody(kDigest), RequestProblem::kNotJsonObject},
      {QueryBody(kDigest) + "}", RequestProblem::kNotJsonObject},
      // Strict syntax: commas where they belong, and nothing JSON does not have.
      {R"({"data":{"data":[{"md5":"5f4dcc3b5aa765d61d8327deb882cf99"} {"md5":"x"}]}})",
       RequestProblem::kNotJsonObject},
      {R"({"data":{"data":[{"md5":"5f4dcc3b5aa765d61d8327deb882cf99"},]}})",
       RequestProblem::kNotJsonObject},
      {R"({"data":{"data":[{"md5":"5f4dcc3b5aa765d61d8327deb882cf99"}]} "x":1})",
       RequestProblem::kNotJsonObject},
      {R"({"data":{"data":[{'md5':"5f4dcc3b5aa765d61d8327deb882cf99"}]}})",
       RequestProblem::kNotJsonObject},
      {R"({"data":{"data":[{"md5":"5f4dcc3b5aa765d61d8327deb882cf99"}]},"n":NaN})",
       RequestProblem::kNotJsonObject},
      {R"({/*c*/"data":{"data":[{"md5":"5f4dcc3b5aa765d61d8327deb882cf99"}]}})",
       RequestProblem::kNotJsonObject},
      {"{\"data\":{\"data\":[{\"md5\":\"5f4dcc3b5aa765d61d8327deb882cf99\"}]},\"x\":\"a\nb\"}",
       RequestProblem::kNotJsonObject},  // a raw control character in a string
      {R"({"data":{"data":[{"md5":"5f4dcc3b5aa765d61d8327deb882cf99"}]},"x":"\ud800"})",
       RequestProblem::kNotJsonObject},  // a lone surrogate escape
      {"", RequestProblem::kNotJsonObject},
      {std::string(" ").append(QueryBody(kDigest)), RequestProblem::kNotJsonObject},
      {std::string("\xef\xbb\xbf").append(QueryBody(kDigest)), RequestProblem::kNotJsonObject},
      {"md5=5f4dcc3b5aa765d61d8327deb882cf99", RequestProblem::kNotJsonObject},
      {R"({"data":{"data":[{"md5":"5f4dcc3b5aa765d61d8327deb882cf99"}]})",
       RequestProblem::kNotJsonObject},                              // cut short
      {R"({"data":{},"data":{}})", RequestProblem::kNotJsonObject},  // duplicate key
      {R"({"data":{"data":[{"md5":"5f4dcc3b5aa765d61d8327deb882cf99","md5":"x"}]}})",
       RequestProblem::kNotJsonObject},
      {R"({"data":{"data":[{"md5":"5f4dcc3b5aa765d61d8327deb882cf99"}]},"x":[{"a":1,"a":2}]})",
       RequestProblem::kNotJsonObject},
      {"[]", RequestProblem::kNotJsonObject},
      // Nesting deep enough to exhaust a recursive reader's stack is read like any other.
      {std::string(R"({"data":)").append(30000, '[').append(30000, ']').append("}"),
       RequestProblem::kWrongShape},
      {"{}", RequestProblem::kWrongShape},
      {R"({"data":[]})", RequestProblem::kWrongShape},
      {R"({"data":{"data":{}}})", RequestProblem::kWrongShape},
      {R"({"data":{"data":[]}})", RequestProblem::kWrongShape},
      {R"({"data":{"data":["5f4dcc3b5aa765d61d8327deb882cf99"]}})", RequestProblem::kWrongShape},
      {R"({"data":{"data":[{"MD5":"5f4dcc3b5aa765d61d8327deb882cf99"}]}})",
       RequestProblem::kWrongShape},
      {R"({"data":{"data":[{"md5":12}]}})", RequestProblem::kWrongShape},
      {R"({"md5":"5f4dcc3b5aa765d61d8327deb882cf99"})", RequestProblem::kWrongShape},
      {QueryBody("5f4dcc3b5aa765d61d8327deb882cf9"), RequestProblem::kBadDigest},
      {QueryBody("5f4dcc3b5aa765d61d8327deb882cf990"), RequestProblem::kBadDigest},
      {QueryBody("5f4dcc3b5aa765d61d8327deb882cfxx"), RequestProblem::kBadDigest},
      {QueryBody(""), RequestProblem::kBadDigest},
      {QueryBody("5f4dcc3b5aa765d61d8327deb882cf9\xc3\xa9"), RequestProblem::kBadDigest},
      {QueryBody("5f4dcc3b5aa765d61d8327deb882cf9\xa3"), RequestProblem::kBadDigest},
      {QueryBody(R"(5f4dcc3b5aa765d61d8327deb882cf9\u0000)"), RequestProblem::kBadDigest},
  };
  for (const auto& [body, problem] : cases) {
    const auto result = ReadQueryDigest(body);
    ASSERT_TRUE(std::holds_alternative<RequestProblem>(result)) << body;
    EXPECT_EQ(std::get<RequestProblem>(result), problem) << body;
  }
}

}  // namespace
}  // namespace checkpass::server
