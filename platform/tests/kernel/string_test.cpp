// StrToIntA/W, the lstr functions and MulDiv.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <win32/windows.h>

namespace {

TEST(Strings, StrToIntReadsAnOptionalMinusAndLeadingDigits) {
  struct Case {
    const char* text;
    int value;
  };
  // Digits accumulate modulo 2^32 and the result is read as signed: 4294967297 is 2^32 + 1 and
  // gives 1. Parsing stops at the first character that isn't a digit, and only a single leading
  // minus is accepted, so a plus or a space gives 0.
  const std::vector<Case> cases = {
      {"0", 0},
      {"123", 123},
      {"-45", -45},
      {"12abc", 12},
      {"60001", 60001},
      {"007", 7},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"+5", 0},
      {" 5", 0},
      {"1 2", 1},
      {"--5", 0},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", INT_MIN},               // wraps
      {"4294967297", 1},                     // wraps
      {"99999999999999999999", 1661992959},  // 10^20 - 1 modulo 2^32
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrToIntA(c.text), c.value) << c.text;
    // Widening char by char is enough because the texts are ASCII.
    std::u16string wide(c.text, c.text + std::char_traits<char>::length(c.text));
    EXPECT_EQ(StrToIntW(wide.c_str()), c.value) << c.text;
  }
  EXPECT_EQ(StrToIntW(u"\uff11"), 0);  // full-width digits are not digits here
  EXPECT_EQ(StrToIntA(nullptr), 0);
}

TEST(Strings, LengthsComparisonsAndBoundedCopies) {
  EXPECT_EQ(lstrlenW(u"checkpass"), 9);
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(lstrlenA("ab"), 2);

  struct Compare {
    const char16_t* a;
    const char16_t* b;
    int exact;
    int folded;
  };
  // The exact order follows code units: 'a' (0x61) sorts after 'A' (0x41), and U+00C9 before
  // U+00E9. The folded comparison also has to match accented letters, and null compares equal to
  // an empty string.
  const std::vector<Compare> compares = {
      {u"abc", u"abc", 0, 0},
      {u"abc", u"ABC", 1, 0},
      {u"abc", u"abd", -1, -1},
      {u"ab", u"abc", -1, -1},
      {u"\u00c9t\u00e9", u"\u00e9T\u00c9", -1, 0},
      {u"", nullptr, 0, 0},
  };
  // Reduces results to -1, 0 or 1, since callers may rely only on the sign.
  auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  for (const Compare& c : compares) {
    EXPECT_EQ(sign(lstrcmpW(c.a, c.b)), c.exact);
    EXPECT_EQ(sign(lstrcmpiW(c.a, c.b)), c.folded);
  }

  char16_t buffer[5] = {u'x', u'x', u'x', u'x', u'x'};
  // The size counts the terminator, so 5 leaves room for four characters.
  EXPECT_EQ(lstrcpynW(buffer, u"password", 5), buffer);
  EXPECT_EQ(std::u16string(buffer), u"pass");
  lstrcpynW(buffer, u"ab", 5);
  EXPECT_EQ(std::u16string(buffer), u"ab");
  // A size of 1 has room for the terminator only.
  lstrcpynW(buffer, u"zz", 1);
  EXPECT_EQ(buffer[0], u'\0');
}

TEST(Strings, MulDivRoundsAndReportsOverflow) {
  struct Case {
    int number, numerator, denominator, result;
  };
  // Halves round away from zero: 10*3/4 is 7.5 and gives 8, -7.5 gives -8. A zero denominator or a
  // result that doesn't fit gives -1. The last case needs a product wider than 32 bits, although
  // its result fits.
  const std::vector<Case> cases = {
      {9, 96, 72, 12}, {10, 3, 4, 8}, {-10, 3, 4, -8},     {5, 1, 2, 3},
      {-5, 1, 2, -3},  {7, 1, 0, -1}, {INT_MAX, 2, 1, -1}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
        << c.number << "*" << c.numerator << "/" << c.denominator;
}

}  // namespace
