// The query server setting read from CHECKPASS_SERVER.
#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "server_address.h"

namespace {

// A value that is set but not usable gives no address at all (nothing is sent), never the
// default: a local account could listen on the default port.
TEST(QueryServerAddress, TakesHostHostAndPortOrAUrlAndNeverFallsBack) {
  struct Case {
    const char* value;  // null: unset
    std::u16string address;
  };
  const Case cases[] = {
      {nullptr, u"http://127.0.0.1:8391"},
      {"", u"http://127.0.0.1:8391"},
      {"192.168.1.20", u"192.168.1.20"},
      {"127.0.0.1:40123", u"127.0.0.1:40123"},
      {"leaks.example.org:80", u"leaks.example.org:80"},
      {"[::1]:8391", u"[::1]:8391"},
      // URLs go to the library as they stand; it takes only the forms it can use.
      {"http://leaks.example.org/base/", u"http://leaks.example.org/base/"},
      {"https://127.0.0.1:8443", u"https://127.0.0.1:8443"},
      {"HTTPS://leaks.example.org", u"HTTPS://leaks.example.org"},
      // Anything else is refused.
      {"ftp://leaks.example.org", u""},
      {"http:/leaks.example.org", u""},
      {"htps://127.0.0.1:18101", u""},
      {"https//127.0.0.1:18101", u""},
      {"127.0.0.1:18100/base", u""},
      {" 127.0.0.1:18100", u""},
      {"127.0.0.1:18100 ", u""},
      {"evil.example/other?x=", u""},
      {"user@host", u""},
      {"alice:secret@host:80", u""},
      {"http://alice:secret@host/", u""},
      {"https://alice@host", u""},
      {"https://host/base?x=1", u""},
      {"https://host/base#top", u""},
      {"https://host/a b", u""},
      {"https://host/%zz", u""},
      {"https://host/leaks/%2Fv1/", u"https://host/leaks/%2Fv1/"},
      {"host:80/#", u""},
      {"host\r\nX-Injected: 1", u""},
      {"host name", u""},
  };
  for (const Case& c : cases) {
    if (c.value)
      setenv("CHECKPASS_SERVER", c.value, 1);
    else
      unsetenv("CHECKPASS_SERVER");
    EXPECT_EQ(QueryServerAddress(), c.address) << (c.value ? c.value : "(unset)");
  }
  unsetenv("CHECKPASS_SERVER");
}

// The reason goes to stderr once per reading, without the value (it may hold a password).
TEST(QueryServerAddress, SaysOnceOnStderrWhyNothingIsSent) {
  setenv("CHECKPASS_SERVER", "alice:secret@host", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(QueryServerAddress(), u"");
  const std::string said = testing::internal::GetCapturedStderr();
  unsetenv("CHECKPASS_SERVER");
  EXPECT_NE(said.find("CHECKPASS_SERVER"), std::string::npos) << said;
  EXPECT_EQ(said.find("secret"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
