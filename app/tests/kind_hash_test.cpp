// The other kinds' hashes against published values: SHA-1 of the UTF-8 form, NTLM of the
// UTF-16LE form, surrounding white space trimmed as for the MD5.
#include <gtest/gtest.h>

#include <string>

#include "kind_hash.h"
#include "tests/support/temporary_folder.h"

namespace {

TEST(KindHash, Sha1OfUtf8AndNtlmOfUtf16) {
  struct Case {
    std::u16string password;
    std::u16string sha1;
    std::u16string ntlm;
  };
  const Case cases[] = {
      {u"password", u"5baa61e4c9b93f3f0682250b6cf8331b7ee68fd8",
       u"8846f7eaee8fb117ad06bdd830b7586c"},
      {u"  password\t", u"5baa61e4c9b93f3f0682250b6cf8331b7ee68fd8",
       u"8846f7eaee8fb117ad06bdd830b7586c"},
      {u"p\u00e4ssw\u00f6rd", u"f517ddf1d32a112ff1ad55c66d1b12cb38e7e8f7",
       u"0553152250ac01adb4213cb9938663e4"},
      {u"\u5bc6\u7801123", u"2888b30ad91c749c005ded5d30cfe63cf4a766ab",
       u"56b91e8ab5ee40a62862eee212e64746"},
      {u"\U0001F600x", u"8b1d691b0f3ce4ef62149b1718846cd1c3b6a0df",
       u"4239d4dcd7148a5ea8f750b376cfdbd6"},
      {u"\u3000", u"da39a3ee5e6b4b0d3255bfef95601890afd80709", u"31d6cfe0d16ae931b73c59d7e0c089c0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindHashText(c.password, RangeKind::kSha1), c.sha1);
    EXPECT_EQ(KindHashText(c.password, RangeKind::kNtlm), c.ntlm);
    EXPECT_EQ(KindHashText(c.password, RangeKind::kMd5), u"");
  }
  // An unpaired surrogate is U+FFFD in the UTF-8 form: the same hash as the character.
  EXPECT_EQ(KindHashText(u"a\xD800", RangeKind::kSha1), KindHashText(u"a\uFFFD", RangeKind::kSha1));
  EXPECT_EQ(KindHashText(u"a\xDC00"
                         u"b",
                         RangeKind::kSha1),
            KindHashText(u"a\uFFFDb", RangeKind::kSha1));
}

TEST(KindHash, TheSettingNamesTheKind) {
  testsupport::ScopedEnvironment environment;
  const std::pair<const char*, RangeKind> cases[] = {
      {"sha1", RangeKind::kSha1}, {"SHA1", RangeKind::kSha1}, {"ntlm", RangeKind::kNtlm},
      {"md5", RangeKind::kMd5},   {"", RangeKind::kMd5},      {"sha256", RangeKind::kMd5},
  };
  for (const auto& [value, kind] : cases) {
    environment.Set("CHECKPASS_RANGE_MODE", std::string(value));
    EXPECT_EQ(RangeKindSetting(), kind) << value;
  }
  environment.Set("CHECKPASS_RANGE_MODE", std::nullopt);
  EXPECT_EQ(RangeKindSetting(), RangeKind::kMd5);
}

}  // namespace
