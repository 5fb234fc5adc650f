// Where the queries go for each form of server text.
#include <gtest/gtest.h>

#include "querylib/exchange/server_location.h"
#include "tests/support/wide_text.h"

namespace querylib {
namespace {

// LocateServer either refuses a text, giving an empty optional, or returns the base that the
// request paths are appended to, along with whether the text was a URL and whether it uses https.
TEST(LocateServer, HostTextsStandAndUrlsAreHeldToTheirTwoForms) {
  struct Case {
    std::u16string server;
    std::optional<std::string> base;  // none: refused
    // Compared for accepted texts only; in a refused row this and https merely show how the text
    // is meant.
    bool from_url;
    bool https;
  };
  const Case cases[] = {
      // A host text: a host and a port, nothing else.
      {u"127.0.0.1:8391", "http://127.0.0.1:8391", false, false},
      {u"leaks.example.org", "http://leaks.example.org", false, false},
      {u"[::1]:80", "http://[::1]:80", false, false},
      {u"", std::nullopt, false, false},
      {u"alice:secret@host", std::nullopt, false, false},
      {u"alice@host:80", std::nullopt, false, false},
      {u"host:80@evil", std::nullopt, false, false},
      {u"%40host", std::nullopt, false, false},
      {u"host:80/base", std::nullopt, false, false},
      {u" host", std::nullopt, false, false},
      {u"host\r\nX-Injected: 1", std::nullopt, false, false},
      {u"host:0", std::nullopt, false, false},
      {u"https//host", std::nullopt, false, false},
      // URLs.
      {u"http://127.0.0.1:8391", "http://127.0.0.1:8391", true, false},
      {u"https://leaks.example.org", "https://leaks.example.org", true, true},
      {u"HTTPS://Leaks.Example.org:8443/", "https://Leaks.Example.org:8443", true, true},
      {u"http://h/base", "http://h/base", true, false},
      {u"http://h/base/", "http://h/base", true, false},
      {u"http://h/a/b-c_d.e~f/%2Fx//", "http://h/a/b-c_d.e~f/%2Fx", true, false},
      {u"http://[::1]:8080/p", "http://[::1]:8080/p", true, false},
      {u"http://[::1]", "http://[::1]", true, false},
      {u"http://h:65535", "http://h:65535", true, false},
      // Refused URLs.
      {u"ftp://h/x", std::nullopt, true, false},
      {u"file:///etc/passwd", std::nullopt, true, false},
      {u"://h", std::nullopt, true, false},
      {u"http://", std::nullopt, true, false},
      {u"http:///base", std::nullopt, true, false},
      {u"http://user@h", std::nullopt, true, false},
      {u"http://user:pw@h/", std::nullopt, true, false},
      {u"http://:pw@h/", std::nullopt, true, false},
      {u"http://h@/", std::nullopt, true, false},
      {u"http://h%40evil/", std::nullopt, true, false},
      {u"https://alice:secret@h:8443/base", std::nullopt, true, false},
      {u"http://h:0", std::nullopt, true, false},
      {u"http://h:65536", std::nullopt, true, false},
      {u"http://h:", std::nullopt, true, false},
      {u"http://h:80x", std::nullopt, true, false},
      {u"http://h/base?x=1", std::nullopt, true, false},
      {u"http://h/base#x", std::nullopt, true, false},
      {u"http://h/a b", std::nullopt, true, false},
      {u"http://h/%zz", std::nullopt, true, false},
      {u"http://h/%2", std::nullopt, true, false},
      {u"http://h\r\nX-Injected: 1/", std::nullopt, true, false},
      {u"http://h/\u00e4", std::nullopt, true, false},
      {u"http://h\u00e4/", std::nullopt, true, false},
      {u"http://[::1/", std::nullopt, true, false},
      {u"http://[]/", std::nullopt, true, false},
      {u"http://[::1]x/", std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    const auto location = LocateServer(c.server);
    // Has to be an ASSERT: the lines below dereference both optionals, and this check makes sure
    // that they are filled or empty together.
    ASSERT_EQ(location.has_value(), c.base.has_value()) << testsupport::Narrow(c.server);
    // A refused text has no location to compare, so agreeing on the refusal completes the case.
    if (!location) continue;
    EXPECT_EQ(location->base, *c.base);
    EXPECT_EQ(location->from_url, c.from_url) << location->base;
    EXPECT_EQ(location->https, c.https) << location->base;
  }
}

}  // namespace
}  // namespace querylib
