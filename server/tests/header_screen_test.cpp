/*
 * Feeds lists of header fields to a HeaderScreen and checks which of three results comes out:
 * accepted, refused with the end of the body still known, or refused with it lost. The fields are
 * added in order and the verdict is asked for after the last one, since a missing Host, for
 * instance, shows only once the list is complete.
 */
#include "http/header_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace checkpass::server {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Each list gets a screen of its own, because a screen carries what it has seen from one Add to
// the next. An empty result means that the fields are accepted.
std::optional<HeaderRefusal> Screen(const Fields& fields, bool http_1_1 = true) {
  HeaderScreen screen;
  for (const auto& [name, value] : fields) screen.Add(name, value);
  return screen.Verdict(http_1_1);
}

TEST(HeaderScreen, RefusesWhatHttpForbidsAndSaysWhenTheBodysEndIsLost) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    Fields fields;
    bool http_1_1;
    std::optional<bool> framing_unknown;  // none: accepted
  };
  // The s suffix keeps a NUL inside the string, where a plain literal would end at it on becoming
  // a std::string. The length with a NUL is written as two literals because "\01" in one would be
  // read as a single octal escape.
  const Case cases[] = {
      {"one Host", {{"Host", "a"}}, true, std::nullopt},
      {"host in any case", {{"hOST", "a"}, {"Accept", "*/*"}}, true, std::nullopt},
      {"no Host", {{"Accept", "*/*"}}, true, false},
      {"no Host in HTTP/1.0", {}, false, std::nullopt},
      {"two Hosts", {{"Host", "a"}, {"host", "a"}}, true, false},
      {"two Hosts in HTTP/1.0", {{"Host", "a"}, {"Host", "b"}}, false, false},
      {"space in a name", {{"Host", "a"}, {"Accept ", "*/*"}}, true, false},
      {"tab in a name", {{"Host", "a"}, {"Accept\t", "*/*"}}, true, false},
      {"space in the length's name", {{"Host", "a"}, {"Content-Length ", "5"}}, true, true},
      {"NUL in a value", {{"Host", "a"}, {"Accept", "a\0b"s}}, true, false},
      {"NUL in the length",
       {{"Host", "a"},
        {"Content-Length",
         "5\0"
         "1"s}},
       true,
       true},
      {"the same length twice",
       {{"Host", "a"}, {"Content-Length", "5"}, {"Content-Length", "5"}},
       true,
       std::nullopt},
      {"differing lengths",
       {{"Host", "a"}, {"Content-Length", "5"}, {"Content-Length", "6"}},
       true,
       true},
      {"chunked", {{"Host", "a"}, {"Transfer-Encoding", "Chunked"}}, true, std::nullopt},
      {"chunked twice",
       {{"Host", "a"}, {"Transfer-Encoding", "chunked"}, {"transfer-encoding", "chunked"}},
       true,
       true},
      {"chunked twice in one field",
       {{"Host", "a"}, {"Transfer-Encoding", "chunked, chunked"}},
       true,
       true},
      {"gzip", {{"Host", "a"}, {"Transfer-Encoding", "gzip"}}, true, true},
      // A refusal that keeps the framing with one that loses it: the connection must close.
      {"no Host and two lengths", {{"Content-Length", "5"}, {"Content-Length", "6"}}, true, true},
      {"NUL then gzip",
       {{"Host", "a"}, {"Accept", "a\0b"s}, {"Transfer-Encoding", "gzip"}},
       true,
       true},
  };
  for (const Case& c : cases) {
    const auto refusal = Screen(c.fields, c.http_1_1);
    // Stops the test when the two disagree, so that c.framing_unknown is sure to hold a value
    // wherever it is read below.
    ASSERT_EQ(refusal.has_value(), c.framing_unknown.has_value()) << c.name;
    if (refusal) {
      EXPECT_EQ(refusal->framing_unknown, *c.framing_unknown) << c.name;
      EXPECT_FALSE(refusal->reason.empty()) << c.name;
    }
  }
}

}  // namespace
}  // namespace checkpass::server
