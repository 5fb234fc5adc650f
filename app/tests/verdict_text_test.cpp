// The parts the verdict and failure messages are filled with.
#include <gtest/gtest.h>

#include "verdict_text.h"

namespace {

TEST(VerdictText, ServiceNamesCountsAndSettings) {
  struct NameCase {
    std::u16string address, name;
  };
  const NameCase names[] = {
      {u"127.0.0.1:8391", u"127.0.0.1:8391"},
      {u"https://api.pwnedpasswords.com", u"api.pwnedpasswords.com"},
      {u"http://leaks.example.org:8080/base/", u"leaks.example.org:8080"},
      {u"HTTPS://[::1]:8443", u"[::1]:8443"},
      {u"http://user@host/", u"user"},
      {u"http://<c color=FF0000>x", u""},
  };
  for (const NameCase& c : names) EXPECT_EQ(ServiceDisplayName(c.address), c.name);

  const std::pair<std::uint64_t, std::u16string> counts[] = {
      {0, u"0"},        {7, u"7"},        {999, u"999"},
      {1000, u"1,000"}, {3558, u"3,558"}, {1234567890, u"1,234,567,890"},
  };
  for (const auto& [count, text] : counts) EXPECT_EQ(GroupedCount(count), text);

  EXPECT_EQ(SettingNamedIn(u"CHECKPASS_QUERY names no exchange"), u"CHECKPASS_QUERY");
  EXPECT_EQ(SettingNamedIn(u"https://x: CHECKPASS_CA_FILE: error"), u"CHECKPASS_CA_FILE");
  EXPECT_EQ(SettingNamedIn(u"nothing named"), u"");

  EXPECT_EQ(FillMessage(u"%1 has %2, %1%", u"s", u"n"), u"s has n, s%");
  EXPECT_EQ(FillMessage(u"%3 %", u"s"), u"%3 %");
}

}  // namespace
