#include <gtest/gtest.h>

#include "http/request_target.h"

namespace checkpass::server {
namespace {

TEST(PathOfRequestTarget, ReadsOriginAndAbsoluteForms) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/cloud2", "/cloud2"},
      {"/cloud2?x=1", "/cloud2"},
      {"/range/abcde", "/range/abcde"},
      {"/cl%6Fud2", "/cloud2"},
      {"/cloud2%2", "/cloud2%2"},  // not an escape: stands for itself
      {"/%zz", "/%zz"},
      {"http://example.org/cloud2", "/cloud2"},
      {"HTTP://example.org:8391/cloud2?x", "/cloud2"},
      {"https://[::1]:8391/range/ABCDE", "/range/ABCDE"},
      {"http://example.org", "/"},
      {"http://user@example.org/cloud2", "/cloud2"},
      {"http://[::1]/cloud2", "/cloud2"},
      // An escaped slash is not a separator: routed as sent, it names no range.
      {"/range%2F5F4DC", "/range%2F5F4DC"},
      {"/range/5F4DC%2f", "/range/5F4DC%2f"},
  };
  for (const auto& [target, path] : cases) {
    const auto read = PathOfRequestTarget(target);
    ASSERT_TRUE(read.has_value()) << target;
    EXPECT_EQ(*read, path) << target;
  }
}

TEST(PathOfRequestTarget, RefusesOtherFormsAndNulBytes) {
  for (const std::string_view target :
       {"", "*", "cloud2", "example.org:8391", "ftp://example.org/cloud2", "http://example.org?x",
        "/cloud2%00x", "/cloud2%00", "http://example.org/%00",
        // An http URI with an empty host.
        "http:///cloud2", "http:///range/5F4DC", "https:///", "http://:8391/cloud2",
        "http://user@/cloud2", "http://?x"}) {
    EXPECT_FALSE(PathOfRequestTarget(target).has_value()) << target;
  }
}

}  // namespace
}  // namespace checkpass::server
