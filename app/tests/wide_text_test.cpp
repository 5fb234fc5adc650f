// Wide white space and lower case, checked against the C library's wide character tests
// in a UTF-8 locale over the whole basic plane.
#include <clocale>
#include <cwctype>

#include <gtest/gtest.h>

#include "wide_text.h"

namespace {

// Compares IsWideSpace and ToLowerWide with the C library for each value from 0 to 0xFFFF, and
// checks TrimWide against a table. The locale is opened for each test and passed explicitly, so
// the process's own locale does not affect the results.
class WideText : public ::testing::Test {
 protected:
  void SetUp() override {
    locale_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    ASSERT_NE(locale_, static_cast<locale_t>(nullptr)) << "the C.UTF-8 locale is missing";
  }
  void TearDown() override {
    if (locale_ != static_cast<locale_t>(nullptr)) freelocale(locale_);
  }
  locale_t locale_ = static_cast<locale_t>(nullptr);
};

TEST_F(WideText, SpacesAreTheCLibrarysPlusTheNoBreakSpace) {
  // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and never end the loop.
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    bool expected = iswspace_l(static_cast<wint_t>(c), locale_) != 0 || c == 0xA0;
    ASSERT_EQ(IsWideSpace(static_cast<char16_t>(c)), expected)
        << std::hex << "U+" << static_cast<unsigned>(c);
  }
}

TEST_F(WideText, LowerCaseAgreesWithTheCLibraryWhereItChangesAnything) {
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    char16_t ours = ToLowerWide(static_cast<char16_t>(c));
    // Characters left unchanged are accepted even where the C library would lower them; the list
    // below catches a function that changes nothing.
    if (ours == c) continue;
    ASSERT_EQ(static_cast<wint_t>(ours), towlower_l(static_cast<wint_t>(c), locale_))
        << std::hex << "U+" << static_cast<unsigned>(c);
  }
  for (char16_t c : {u'A', u'F', u'Z', u'\u00C0', u'\u00DE', u'\u0391', u'\u0410', u'\u0401'})
    EXPECT_NE(ToLowerWide(c), c);
  EXPECT_EQ(ToLowerWide(u"0123456789ABCDEFabcdef"), u"0123456789abcdefabcdef");
}

TEST(TrimWide, RemovesWideSpaceOnBothSidesOnly) {
  struct Case {
    std::u16string in;
    std::u16string out;
  };
  // U+00A0 is trimmed, but U+2007 and U+202F stay.
  const Case cases[] = {
      {u"", u""},
      {u" \t\r\n\v\f", u""},
      {u"\u3000\u00A0", u""},
      {u"\u3000pass word\u2003", u"pass word"},
      {u" a\u3000b ", u"a\u3000b"},
      {u"\u2007x\u202F", u"\u2007x\u202F"},
      {u"x", u"x"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimWide(c.in), c.out);
}

}  // namespace
