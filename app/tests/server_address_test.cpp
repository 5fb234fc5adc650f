// The query server setting read from CHECKPASS_SERVER.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "server_address.h"

namespace {

TEST(QueryServerAddress, TakesHostHostAndPortOrAUrlAndFallsBackToTheDefault) {
  struct Case {
    const char* value;  // null: unset
    std::u16string address;
  };
  const Case cases[] = {
      {nullptr, u"127.0.0.1:8391"},
      {"", u"127.0.0.1:8391"},
      {"192.168.1.20", u"192.168.1.20"},
      {"127.0.0.1:40123", u"127.0.0.1:40123"},
      {"leaks.example.org:80", u"leaks.example.org:80"},
      {"[::1]:8391", u"[::1]:8391"},
      // URLs go to the library as they stand; it takes only the forms it can use.
      {"http://leaks.example.org/base/", u"http://leaks.example.org/base/"},
      {"https://127.0.0.1:8443", u"https://127.0.0.1:8443"},
      {"HTTPS://leaks.example.org", u"HTTPS://leaks.example.org"},
      // Anything else that would reach past the host part of the URL is not taken.
      {"ftp://leaks.example.org", u"127.0.0.1:8391"},
      {"http:/leaks.example.org", u"127.0.0.1:8391"},
      {"evil.example/other?x=", u"127.0.0.1:8391"},
      {"user@host", u"127.0.0.1:8391"},
      {"host:80/#", u"127.0.0.1:8391"},
      {"host\r\nX-Injected: 1", u"127.0.0.1:8391"},
      {"host name", u"127.0.0.1:8391"},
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

}  // namespace
