// MultiByteToWideChar / WideCharToMultiByte: UTF-8, length rules, replacement characters
// and the ANSI set, including a double-byte one.
#include <gtest/gtest.h>
#include <iconv.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <win32/windows.h>

#include "ansi_charset_scope.h"
#include "conversion_helpers.h"

namespace {

// One row pairs encoded bytes with the UTF-16 text they stand for; the name only labels a failure.
// Both texts are string objects rather than pointers, so that a row can carry a zero character
// inside it. The GBK decoding test reuses the type with GBK bytes in the utf8 field.
struct Utf8Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

// Each direction is compared with a literal instead of with the other direction's output, so that
// matching mistakes in the encoder and the decoder cannot cancel out.
TEST(CodePageConversion, Utf8RoundTripsKeepEveryCharacter) {
  // The rows cover encoded lengths from one to four bytes. F0 9F 98 80 is U+1F600 and becomes the
  // two units D83D DE00. Its literal is split before "b" because a hex escape would take that
  // letter as another digit. The row with the zero character gives explicit lengths, since
  // building from a plain literal would stop there.
  const std::vector<Utf8Case> cases = {
      {"ascii", "checkpass 123", u"checkpass 123"},
      {"two-byte", "\xC3\xA9t\xC3\xA9", u"\u00e9t\u00e9"},
      {"chinese", "\xE5\x8F\xA3\xE4\xBB\xA4", u"\u53e3\u4ee4"},
      {"surrogate pair",
       "a\xF0\x9F\x98\x80"
       "b",
       u"a\U0001F600b"},
      {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"embedded nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Utf8Case& c : cases) {
    EXPECT_EQ(ToWide(CP_UTF8, c.utf8), c.utf16) << c.name;
    EXPECT_EQ(ToNarrow(CP_UTF8, c.utf16), c.utf8) << c.name;
  }
}

// A length of -1 means that the input runs to its terminator, which is then converted as well:
// "abc" gives 3 + 1 = 4 units. An output size of 0 turns the call into a question about the size,
// and its answer must equal what the real conversion returns.
TEST(CodePageConversion, MinusOneLengthConvertsAndCountsTheTerminator) {
  char16_t wide[8];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 8), 4);
  // Building the string stops at the first zero unit, so this line compares the letters and the
  // next one the terminator itself.
  EXPECT_EQ(std::u16string(wide), u"abc");
  EXPECT_EQ(wide[3], u'\0');

  char narrow[8];
  // U+53E3 takes the three bytes E5 8F A3 in UTF-8, and the terminator makes four.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u53e3", -1, nullptr, 0, nullptr, nullptr), 4);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u53e3", -1, narrow, 8, nullptr, nullptr), 4);
  EXPECT_STREQ(narrow, "\xE5\x8F\xA3");

  // An explicit length does not convert a terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, nullptr, 0), 3);
}

TEST(CodePageConversion, TooSmallBufferFailsWithInsufficientBuffer) {
  char16_t wide[3] = {u'x', u'x', u'x'};
  // The last error is cleared first, so that a code left by an earlier call cannot satisfy the
  // check below.
  SetLastError(0);
  // Three units would hold the letters, but -1 also asks for the terminator, so the call is one
  // unit short and returns 0 instead of a partial count.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  char narrow[2];
  SetLastError(0);
  // U+00E9 is C3 A9 in UTF-8. With room for one byte the call must fail rather than write half of
  // the character.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00e9", 1, narrow, 1, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Exactly enough room succeeds.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00e9", 1, narrow, 2, nullptr, nullptr), 2);
}

TEST(CodePageConversion, BadArgumentsFailWithInvalidParameter) {
  char16_t wide[4];
  char narrow[4];
  BOOL used = FALSE;
  // The calls run while the list is being built, so a row can keep its return value but not its
  // last error, which later calls may overwrite. That is why one of the calls is repeated below to
  // check the error code.
  struct Call {
    const char* name;
    int result;
  };
  // Each row breaks one rule and keeps the other arguments valid. The output has room for four,
  // enough for the inputs used, so a 0 cannot come from a short buffer. The last two rows hold for
  // CP_UTF8 given by number: neither a default character nor a used-default flag is accepted
  // there.
  const std::vector<Call> calls = {
      {"null input", MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, wide, 4)},
      {"zero length", MultiByteToWideChar(CP_UTF8, 0, "abc", 0, wide, 4)},
      {"length below -1", MultiByteToWideChar(CP_UTF8, 0, "abc", -2, wide, 4)},
      {"null output with size", MultiByteToWideChar(CP_UTF8, 0, "abc", 3, nullptr, 4)},
      {"unknown code page", MultiByteToWideChar(12345, 0, "abc", 3, wide, 4)},
      {"wide null input", WideCharToMultiByte(CP_UTF8, 0, nullptr, 1, narrow, 4, nullptr, nullptr)},
      {"utf-8 with used-default",
       WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 4, nullptr, &used)},
      {"utf-8 with default char",
       WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 4, "*", nullptr)},
  };
  for (const Call& call : calls) EXPECT_EQ(call.result, 0) << call.name;
  SetLastError(0);
  MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, wide, 4);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePageConversion, InvalidUtf8BecomesOneReplacementPerMaximalSubpart) {
  // A cut-off sequence that began correctly counts as one error: E5 8F gives a single U+FFFD. A
  // byte that cannot continue what came before starts a new error. C0 never begins a valid
  // sequence, so C0 AF gives two. After ED only 80 to 9F may follow, so ED A0 80 gives three, and
  // after F4 only 80 to 8F may, so F4 90 80 80 gives four.
  const std::vector<Utf8Case> cases = {
      {"lone continuation",
       "a\x80"
       "b",
       u"a\uFFFDb"},
      {"truncated three-byte", "\xE5\x8F", u"\uFFFD"},
      {"truncated then ascii",
       "\xE5\x8F"
       "a",
       u"\uFFFDa"},
      {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"bad byte", "\xFF", u"\uFFFD"},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(ToWide(CP_UTF8, c.utf8), c.utf16) << c.name;

  SetLastError(0);
  // With the strict flag the same stray byte fails the whole call instead of being replaced, even
  // when only the size is asked for.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\x80", 2, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePageConversion, LoneSurrogateBecomesReplacementInUtf8) {
  // The surrogates are written as hex escapes because a universal character name may not denote
  // one. EF BF BD is U+FFFD in UTF-8, so a broken unit costs three bytes and its neighbours are
  // kept.
  EXPECT_EQ(ToNarrow(CP_UTF8,
                     u"a\xD800"
                     "b"),
            "a\xEF\xBF\xBD"
            "b");
  // A low half without a high half before it, then a high half at the end of the text: both count
  // as broken.
  EXPECT_EQ(ToNarrow(CP_UTF8, u"\xDC00"), "\xEF\xBF\xBD");
  EXPECT_EQ(ToNarrow(CP_UTF8, std::u16string(u"\xD83D")), "\xEF\xBF\xBD");
  SetLastError(0);
  // The strict flag works in this direction too, and already when the size is asked.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xD800", 1, nullptr, 0, nullptr,
                                nullptr),
            0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

// One row gives the text, the bytes expected in the ANSI set, and whether the conversion had to
// fall back on the default character.
struct AnsiCase {
  const char* name;
  std::u16string text;
  std::string bytes;
  bool used_default;
};

TEST(CodePageConversion, GbkAnsiSetEncodesTwoByteCharactersAndReplacesTheRest) {
  // The scope object has to outlive the conversions below. Its destructor also runs when a test
  // returns early, so the set does not leak into the next test.
  AnsiCharsetScope gbk("GBK");
  EXPECT_EQ(GetACP(), 936u);
  const std::vector<AnsiCase> cases = {
      {"ascii", u"pass word", "pass word", false},
      {"chinese", u"\u53e3\u4ee4", "\xBF\xDA\xC1\xEE", false},
      {"mixed", u"a\u53e3b",
       "a\xBF\xDA"
       "b",
       false},
      {"ideographic space", u"\u3000", "\xA1\xA1", false},
      {"emoji", u"a\U0001F600b", "a??b", true},  // one default per UTF-16 unit
      {"thai", u"\u0e01", "?", true},
      {"lone surrogate", u"x\xD800", "x?", true},
  };
  // Both constants must lead to the ANSI set, so the rows are expected to give the same bytes
  // through either.
  for (UINT code_page : {static_cast<UINT>(CP_THREAD_ACP), static_cast<UINT>(CP_ACP)}) {
    for (const AnsiCase& c : cases) {
      // 7 is neither TRUE nor FALSE, so the check below also proves that the call wrote the flag,
      // in the rows without a replacement as well.
      BOOL used = 7;
      EXPECT_EQ(ToNarrow(code_page, c.text, &used), c.bytes) << c.name;
      EXPECT_EQ(used, c.used_default ? TRUE : FALSE) << c.name;
    }
  }
  BOOL used = FALSE;
  // A default character given by the caller takes the place of '?', and its use is still reported.
  // The next call without one falls back to '?'.
  EXPECT_EQ(ToNarrow(CP_THREAD_ACP, u"a\u0e01", &used, "*"), "a*");
  EXPECT_TRUE(used);
  EXPECT_EQ(ToNarrow(CP_THREAD_ACP, u"\u0e01"), "?");
}

TEST(CodePageConversion, GbkAnsiSetDecodesCharacterByCharacter) {
  AnsiCharsetScope gbk("GBK");
  // BF is a GBK lead byte, but a space cannot complete the pair. BF alone turns into '?' and the
  // space survives, so the pair C1 EE after it is still read correctly. Unlike the UTF-8 decoder,
  // this one writes '?' and not U+FFFD.
  const std::vector<Utf8Case> cases = {
      {"chinese", "\xBF\xDA\xC1\xEE", u"\u53e3\u4ee4"},
      {"lead byte then space", "\xBF \xC1\xEE", u"? \u4ee4"},
      {"lead byte at end", "ab\xBF", u"ab?"},
      {"ascii after pair",
       "\xBF\xDA"
       "A",
       u"\u53e3A"},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(ToWide(CP_THREAD_ACP, c.utf8), c.utf16) << c.name;
  // The strict flag turns the lead byte cut off at the end into a failure, where the row above got
  // '?'.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "ab\xBF", 3, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  // Code page 936 by number is the same set.
  EXPECT_EQ(ToWide(936, "\xBF\xDA"), u"\u53e3");
}

TEST(CodePageConversion, LeadBytesAreThoseOfTheAnsiSet) {
  struct LeadCase {
    const char* set;
    BYTE byte;
    bool lead;
  };
  // For GBK the rows test the first and last lead byte, 81 and FE, and their neighbours 80 and FF
  // just outside. UTF-8 has no lead bytes in this sense, although E5 and C3 do begin longer
  // sequences there.
  const std::vector<LeadCase> cases = {
      {"GBK", 0x81, true},    {"GBK", 0xBF, true},         {"GBK", 0xFE, true},
      {"GBK", 0x41, false},   {"GBK", 0x80, false},        {"GBK", 0xFF, false},
      {"BIG5", 0xA4, true},   {"BIG5", 0x41, false},       {"UTF-8", 0xE5, false},
      {"UTF-8", 0xC3, false}, {"ISO-8859-1", 0xE9, false},
  };
  for (const LeadCase& c : cases) {
    // The scope is made inside the loop, so each set is undone before the next row sets its own.
    AnsiCharsetScope scope(c.set);
    // The byte is printed as an int because a BYTE would be streamed as a character.
    EXPECT_EQ(IsDBCSLeadByte(c.byte), c.lead ? TRUE : FALSE) << c.set << " " << int(c.byte);
    EXPECT_EQ(IsDBCSLeadByteEx(CP_THREAD_ACP, c.byte), c.lead ? TRUE : FALSE) << c.set;
  }
  // By number, whatever the ANSI set is.
  EXPECT_TRUE(IsDBCSLeadByteEx(936, 0xBF));
  EXPECT_FALSE(IsDBCSLeadByteEx(CP_UTF8, 0xE5));
}

// The ranges GetCPInfo gives are the lead bytes, no more and no fewer, so that a walk that
// asks once steps over the same characters as one asking byte by byte.
TEST(CodePageConversion, CodePageInfoDescribesTheLeadBytes) {
  struct InfoCase {
    const char* set;
    UINT max_char_size;
    std::vector<BYTE> ranges;  // first, last, ...
  };
  // The ranges are pairs of first and last byte, both included. CP932 has two of them, 81 to 9F
  // and E0 to FC, with single-byte characters between. GB18030 and UTF-8 both reach four bytes for
  // a character, yet only GB18030 lists lead bytes.
  const std::vector<InfoCase> cases = {
      {"GBK", 2, {0x81, 0xFE}},
      {"BIG5", 2, {0xA1, 0xF9}},
      {"CP932", 2, {0x81, 0x9F, 0xE0, 0xFC}},
      {"GB18030", 4, {0x81, 0xFE}},
      {"UTF-8", 4, {}},
      {"ISO-8859-1", 1, {}},
  };
  for (const InfoCase& c : cases) {
    AnsiCharsetScope scope(c.set);
    CPINFO info{};
    // A failure ends the test here, since the checks below would otherwise read a structure that
    // was not filled.
    ASSERT_TRUE(GetCPInfo(CP_THREAD_ACP, &info)) << c.set;
    EXPECT_EQ(info.MaxCharSize, c.max_char_size) << c.set;
    EXPECT_EQ(info.DefaultChar[0], '?') << c.set;
    // As many bytes are copied as the row expects, and the two after them must be zero. For CP932
    // that is four bytes at 0 to 3, then the ending pair at 4 and 5.
    const std::vector<BYTE> ranges(info.LeadByte, info.LeadByte + c.ranges.size());
    EXPECT_EQ(ranges, c.ranges) << c.set;
    EXPECT_EQ(info.LeadByte[c.ranges.size()], 0) << c.set << ": the list ends";
    EXPECT_EQ(info.LeadByte[c.ranges.size() + 1], 0) << c.set << ": the list ends";
    // The counter is an int because a BYTE would wrap from 255 to 0 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte) {
      bool in_range = false;
      for (size_t i = 0; i < c.ranges.size(); i += 2)
        in_range = in_range || (byte >= c.ranges[i] && byte <= c.ranges[i + 1]);
      EXPECT_EQ(IsDBCSLeadByteEx(CP_THREAD_ACP, static_cast<BYTE>(byte)) != FALSE, in_range)
          << c.set << " " << byte;
    }
  }
  CPINFO info{};
  EXPECT_FALSE(GetCPInfo(12345, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetCPInfo(CP_UTF8, nullptr));
}

TEST(CodePageConversion, SingleByteAndAsciiSetsReplaceWhatTheyCannotHold) {
  {
    AnsiCharsetScope latin1("ISO-8859-1");
    EXPECT_EQ(GetACP(), 28591u);
    // U+00E9 is the single byte E9 in this set, while the Chinese character has no place in it and
    // becomes '?'.
    EXPECT_EQ(ToNarrow(CP_ACP, u"caf\u00e9 \u53e3"), "caf\xE9 ?");
    EXPECT_EQ(ToWide(CP_ACP, "caf\xE9"), u"caf\u00e9");
  }
  {
    // Named by number, ASCII itself: a letter loses its mark, the euro has no best fit,
    // and a byte above 0x7F loses its high bit, as on Windows.
    BOOL used = FALSE;
    // A best fit does not count as using the default character, so the flag stays FALSE here and
    // turns TRUE only for the euro below.
    EXPECT_EQ(ToNarrow(20127, u"caf\u00e9", &used), "cafe");
    EXPECT_FALSE(used);
    EXPECT_EQ(ToNarrow(20127, u"caf\u20ac", &used), "caf?");
    EXPECT_TRUE(used);
    // E9 without its high bit is 69, the letter 'i'.
    EXPECT_EQ(ToWide(20127, "a\xE9"), u"ai");
  }
  {
    AnsiCharsetScope utf8("UTF-8");
    EXPECT_EQ(GetACP(), 65001u);
    EXPECT_EQ(ToNarrow(CP_THREAD_ACP, u"\u53e3"), "\xE5\x8F\xA3");
    BOOL used = TRUE;
    // When UTF-8 is reached as the ANSI set, the used-default flag is accepted and written,
    // whereas CP_UTF8 by number refuses it.
    EXPECT_EQ(ToNarrow(CP_THREAD_ACP, u"\u53e3", &used), "\xE5\x8F\xA3");
    EXPECT_FALSE(used);
    // A lone surrogate becomes '?' on this path and is reported, not the EF BF BD that CP_UTF8
    // gives.
    EXPECT_EQ(ToNarrow(CP_THREAD_ACP, u"a\xDC00", &used), "a?");
    EXPECT_TRUE(used);
  }
}

// What an ASCII locale and the GB2312 name of code page 936 make of text that a user types:
// no character becomes '?' that the code page's real set holds.
TEST(CodePageConversion, AsciiLocaleConvertsAsUtf8AndCodePage936AsGbk) {
  struct SetCase {
    const char* set;
    UINT code_page;
    std::u16string text;
    std::string bytes;
  };
  const std::vector<SetCase> cases = {
      {"ANSI_X3.4-1968", 65001, u"\u53e3\u4ee4", "\xE5\x8F\xA3\xE4\xBB\xA4"},
      {"ASCII", 65001, u"caf\u00e9", "caf\xC3\xA9"},
      // U+5011 is in GBK (82 83) but not in GB2312.
      {"GB2312", 936, u"\u5011\u53e3", "\x82\x83\xBF\xDA"},
      {"EUC-CN", 936, u"\u5011", "\x82\x83"},
      {"GBK", 936, u"\u5011", "\x82\x83"},
  };
  for (const SetCase& c : cases) {
    AnsiCharsetScope scope(c.set);
    EXPECT_EQ(GetACP(), c.code_page) << c.set;
    // Starting from TRUE makes the later check prove that the call cleared the flag.
    BOOL used = TRUE;
    EXPECT_EQ(ToNarrow(CP_THREAD_ACP, c.text, c.code_page == 65001 ? nullptr : &used), c.bytes)
        << c.set;
    if (c.code_page != 65001) {
      EXPECT_FALSE(used) << c.set;
    }
    // The bytes are also read back, so the wider set must serve decoding as well as encoding.
    EXPECT_EQ(ToWide(CP_THREAD_ACP, c.bytes), c.text) << c.set;
  }
}

// What iconv itself makes of the text, from a fresh state and flushed at the end.
std::string IconvConvert(const char* to, const char* from, const std::string& input) {
  iconv_t cd = iconv_open(to, from);
  // Failures are returned as text beginning with '<', which the caller recognises by the first
  // character. A sample text for the test below must therefore not begin with '<' itself.
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no converter>";
  std::string out(input.size() * 8 + 16, '\0');
  char* in_ptr = const_cast<char*>(input.data());
  char* out_ptr = out.data();
  std::size_t in_left = input.size(), out_left = out.size();
  // The second call, with no input, writes whatever brings the output back to the initial state,
  // such as ESC ( B in ISO-2022-JP. Without it the expected bytes would lack that ending.
  bool ok = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1) &&
            iconv(cd, nullptr, nullptr, &out_ptr, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) return "<failed>";
  // The buffer was sized generously, so the unused rest is cut off: what remains is the total
  // minus the room left.
  out.resize(out.size() - out_left);
  return out;
}

// Writes the low byte first whatever the host's own order is, to match the UTF-16LE name given to
// iconv: U+53E3 becomes E3 53.
std::string Utf16Bytes(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// Pure ASCII text, which sets that keep ASCII convert by copying: the result must be what
// iconv gives, also in sets where some ASCII bytes mean something else or shift states.
TEST(CodePageConversion, AsciiTextConvertsAsIconvDoesInEverySet) {
  std::string all_ascii;
  for (int c = 0; c < 0x80; ++c) all_ascii += static_cast<char>(c);
  // The samples hold bytes that some sets treat specially: '+' opens a shifted run in UTF-7, ESC $
  // B switches ISO-2022-JP to two-byte characters, and backslash and tilde differ in some Japanese
  // sets. The last one holds all values from 00 to 7F.
  const std::vector<std::string> texts = {"{\n\"md5\":\"5f4dcc3b5aa765d61d8327deb882cf99\"\n}",
                                          "a+b-c~{d}~~", "yen \\ tilde ~", "\x1B$B shift \x0E\x0F",
                                          all_ascii};
  for (const char* set : {"UTF-8", "GBK", "BIG5", "SHIFT_JIS", "CP932", "EUC-JP", "CP1252",
                          "KOI8-R", "ANSI_X3.4-1968", "UTF-7", "ISO-2022-JP"}) {
    AnsiCharsetScope scope(set);
    for (const std::string& text : texts) {
      // Widening byte by byte is correct because the samples stay below 80; a higher byte could be
      // sign-extended.
      const std::u16string wide(text.begin(), text.end());
      const std::string bytes = IconvConvert(set, "UTF-16LE", Utf16Bytes(wide));
      if (bytes[0] == '<') continue;  // iconv cannot convert it at all: nothing to compare
      BOOL used = TRUE;
      EXPECT_EQ(ToNarrow(CP_ACP, wide, &used), bytes) << set << ": " << text;
      const std::string decoded = IconvConvert("UTF-16LE", set, text);
      // This decodes the sample itself as bytes of the set, not the encoded result from above, so
      // iconv may refuse it even where encoding worked.
      if (decoded[0] != '<') {
        EXPECT_EQ(Utf16Bytes(ToWide(CP_ACP, text)), decoded) << set << ": " << text;
      }
    }
    const std::string name = set;
    if (name == "UTF-8" || name == "GBK" || name == "CP1252") {
      EXPECT_TRUE(platform::AnsiCharset()->ascii_compatible) << set;
    }
    if (name == "UTF-7" || name == "ISO-2022-JP") {
      EXPECT_FALSE(platform::AnsiCharset()->ascii_compatible) << set;
    }
    // The size asked with -1 counts the terminator; a buffer one short fails.
    const int with_nul = static_cast<int>(
        IconvConvert(set, "UTF-16LE", Utf16Bytes(std::u16string(u"abc\0", 4))).size());
    char narrow[16];
    // For GBK the size is 3 + 1 = 4, so the call below offers room for 3 and has to fail.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, nullptr, 0, nullptr, nullptr), with_nul)
        << set;
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, narrow, with_nul - 1, nullptr, nullptr), 0)
        << set;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << set;
    // Only in a set that keeps ASCII are the plain bytes "abc" certain to mean these three
    // letters.
    if (platform::AnsiCharset()->ascii_compatible) {
      char16_t wide[8];
      EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 8), 4) << set;
      EXPECT_EQ(std::u16string(wide), u"abc") << set;
    }
  }
}

// Descriptors are kept from one conversion for the next: a text that ends in the middle of
// a shift state or a character must not leave that state to the next conversion.
TEST(CodePageConversion, EachConversionStartsInTheInitialState) {
  AnsiCharsetScope scope("ISO-2022-JP");
  // The rounds repeat so that a descriptor left in a shifted state by one conversion is met again
  // by a later one.
  for (int round = 0; round < 3; ++round) {
    ToWide(CP_ACP, "\x1B$B\x30");  // shifted to two-byte mode, one byte of a character
    // If the two-byte mode were still on, "ab" would be taken as one character instead of two
    // letters.
    EXPECT_EQ(ToWide(CP_ACP, "ab"), u"ab");
    ToWide(CP_ACP, "\x1B$B\x30\x21\x30");  // a character and half of one
    // 30 21 is U+4E9C in two-byte mode. A byte left over from the call before would shift the
    // pairing and give another character.
    EXPECT_EQ(ToWide(CP_ACP, "\x1B$B\x30\x21\x1B(B"), u"\u4e9c");
    // The encoder must add ESC ( B at the end itself, so that the result is complete and ends in
    // ASCII mode.
    EXPECT_EQ(ToNarrow(CP_ACP, u"\u4e9c"), "\x1B$B\x30\x21\x1B(B");
  }
}

TEST(CodePageConversion, ConversionsInManyThreadsAtOnceStayCorrect) {
  // The set is chosen before the threads start and put back after they are joined, so it does not
  // change while they convert.
  AnsiCharsetScope scope("GBK");
  const std::u16string text = u"\u53e3\u4ee4 password \u5bc6\u7801";
  const std::string bytes = "\xBF\xDA\xC1\xEE password \xC3\xDC\xC2\xEB";
  // The threads only count mismatches, and the single check is made after they have ended.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  threads.reserve(8);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // Odd threads name the set as CP_ACP and even ones as 936, so both ways to the same GBK
      // conversion run at once.
      const UINT code_page = t % 2 ? CP_ACP : 936;
      for (int i = 0; i < 300; ++i) {
        if (ToNarrow(code_page, text) != bytes) ++wrong;
        if (ToWide(code_page, bytes) != text) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(CodePageConversion, AnsiSetFollowsTheEnvironmentLocale) {
  struct EnvironmentCase {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    UINT code_page;
  };
  // LC_ALL wins over LC_CTYPE, and LC_CTYPE over LANG: the first row takes GBK from LC_ALL
  // although the other two say UTF-8. A null pointer means that the variable is not set at all. A
  // name whose set is unknown ends at UTF-8.
  const std::vector<EnvironmentCase> cases = {
      {"zh_CN.GBK", "C.UTF-8", "C.UTF-8", 936},
      {nullptr, "zh_CN.GBK", "C.UTF-8", 936},
      {"", "C.UTF-8", "zh_CN.GBK", 65001},
      {nullptr, nullptr, "zh_CN.GBK", 936},
      // An ASCII locale counts as UTF-8.
      {nullptr, nullptr, nullptr, 65001},
      {"C", nullptr, nullptr, 65001},
      {"POSIX", nullptr, nullptr, 65001},
      // Not installed: the set its name carries.
      {"xx_YY.GBK", nullptr, nullptr, 936},
      {"xx_YY.GB2312", nullptr, nullptr, 936},
      {"xx_YY.UTF-8@euro", nullptr, nullptr, 65001},
      {"xx_YY.NO-SUCH-SET", nullptr, nullptr, 65001},
  };
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  // The values are copied into strings because the pointer from getenv may not survive the changes
  // below. The flag keeps a variable that was unset apart from one that was empty.
  std::vector<Saved> saved;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    saved.push_back({name, value ? value : "", value != nullptr});
  }
  auto put = [](const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  for (const EnvironmentCase& c : cases) {
    put("LC_ALL", c.lc_all);
    put("LC_CTYPE", c.lc_ctype);
    put("LANG", c.lang);
    // The set has to be worked out again after the variables change, so this call follows the
    // three assignments and precedes GetACP.
    ASSERT_TRUE(platform::OverrideAnsiCharsetForTesting(""));
    EXPECT_EQ(GetACP(), c.code_page)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
  // The variables are put back before the set is worked out for the last time, so that later tests
  // see the original locale.
  for (const Saved& s : saved) put(s.name, s.set ? s.value.c_str() : nullptr);
  platform::OverrideAnsiCharsetForTesting("");
}

}  // namespace
