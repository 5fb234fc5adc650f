// The attribute value forms: decimal, hexadecimal, colour and font key.
#include <gtest/gtest.h>

#include <skinui/bk_values.h>

namespace {

struct HexCase {
  const char* text;
  // 0 sets no limit. With 2 the reading ends after two digits, so "FF80" gives 0xFF.
  int max_digits;
  DWORD expected;
};

// One bad character zeroes the whole result instead of ending the number: "1G" gives 0, not 1, and
// the x in "0x25" does the same.
TEST(ValueForms, HexadecimalReadsDigitsAndZeroesOnAnyOtherCharacter) {
  const HexCase cases[] = {
      {"25", 0, 0x25},     {"0x25", 0, 0},     {"ff", 0, 0xFF},
      {"aBcD", 0, 0xABCD}, {"", 0, 0},         {"12345678", 0, 0x12345678},
      {"FG", 0, 0},        {"FF80", 2, 0xFF},  {"F", 2, 0xF},
      {"G1", 2, 0},        {"1G", 2, 0},       {" 1", 0, 0},
      {"-1", 0, 0},        {"0104", 0, 0x104},
  };
  for (const HexCase& c : cases) {
    EXPECT_EQ(ParseHex(c.text, c.max_digits), c.expected)
        << '"' << c.text << "\" max " << c.max_digits;
  }
  EXPECT_EQ(ParseHex(nullptr), 0u);
}

struct ColourCase {
  const char* text;
  COLORREF expected;
};

// Each pair is parsed alone, so a bad pair zeroes just its own channel: "FG8040" loses red but
// keeps green 0x80 and blue 0x40, giving 0x408000. A single digit left at the end still counts:
// "12345" has blue 5, giving 0x053412. Characters after the sixth are ignored.
TEST(ValueForms, ColourPairsAreReadOnTheirOwnWithRedInTheLowByte) {
  const ColourCase cases[] = {
      {"FDFDFD", 0xFDFDFD},   {"FF0000", 0x0000FF}, {"FF8000", 0x0080FF}, {"FG8040", 0x408000},
      {"FF", 0x0000FF},       {"FF80", 0x0080FF},   {"FF800", 0x0080FF},  {"", 0},
      {"0000FF77", 0xFF0000}, {"ZZZZZZ", 0},        {"12345", 0x053412},
  };
  for (const ColourCase& c : cases) {
    EXPECT_EQ(ParseColor(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(ValueForms, FontKeysKeepTheLow16BitsOfAllDigits) {
  EXPECT_EQ(ParseFontKey("0000"), 0);
  EXPECT_EQ(ParseFontKey("0004"), BK_FONT_BOLD);
  EXPECT_EQ(ParseFontKey("0104"), 0x104);
  EXPECT_EQ(ParseFontKey("FF00"), 0xFF00);
  // 0x30008 does not fit in 16 bits, and the 3 above them is dropped.
  EXPECT_EQ(ParseFontKey("30008"), 0x0008);
  EXPECT_EQ(ParseFontKey("0x04"), 0);
}

// Unlike the hexadecimal form, a bad character keeps what was read before it: "3px" gives 3.
TEST(ValueForms, DecimalStopsAtTheFirstNonDigit) {
  const std::pair<const char*, int> cases[] = {
      {"12", 12}, {"-7", -7}, {"3px", 3}, {"abc", 0}, {"", 0}, {"full", 0}, {"0", 0},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(BkDecimal(text), expected) << text;
  EXPECT_EQ(BkDecimal(nullptr), 0);
}

TEST(ValueForms, Utf8TextBecomesUtf16) {
  EXPECT_EQ(BkUtf8ToUtf16("MD5："), u"MD5：");
  EXPECT_EQ(BkUtf8ToUtf16(nullptr), u"");
  EXPECT_EQ(BkUtf16ToUtf8(u"口令"), "口令");
}

}  // namespace
