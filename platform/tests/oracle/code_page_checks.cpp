// WideCharToMultiByte and MultiByteToWideChar by code page number: Windows' best fit, the
// default character once per UTF-16 unit, WC_NO_BEST_FIT_CHARS, and the error codes.
#include <string>

#include "tests/support/oracle/oracle.h"

namespace {

using oracle::W;

std::string Narrow(UINT code_page, const std::u16string& text, DWORD flags = 0,
                   BOOL* used_default = nullptr) {
  const int count = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(code_page, flags, W(text.c_str()), count, nullptr, 0,
                                       nullptr, used_default);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    WideCharToMultiByte(code_page, flags, W(text.c_str()), count, &out[0], size, nullptr,
                        used_default);
  return out;
}

std::u16string Wide(UINT code_page, const std::string& bytes, DWORD flags = 0) {
  const int count = static_cast<int>(bytes.size());
  const int size = MultiByteToWideChar(code_page, flags, bytes.data(), count, nullptr, 0);
  std::u16string out(static_cast<std::size_t>(size > 0 ? size : 0), u'\0');
  if (size > 0) MultiByteToWideChar(code_page, flags, bytes.data(), count, W(&out[0]), size);
  return out;
}

struct BestFit {
  UINT code_page;
  const char16_t* text;
  const char* bytes;  // what Windows writes
  bool used_default;
  const char* departs_here;  // why this layer writes something else, or null
};

// ICU's tables for the single-byte sets carry only part of Windows' best fit (Latin
// letters without their marks, Greek to Latin, ...); code page 936's is complete.
constexpr const char* kNoIcuBestFit =
    "ICU's table for this single-byte code page lacks the best fit";

// Characters a password may hold, against the code pages the program maps: round trips,
// Windows' best fits and characters without either.
const BestFit kBestFits[] = {
    {936, u"\u53e3", "\xBF\xDA", false, nullptr},
    {936, u"\u00c0", "\xA8\xA4", false, nullptr},  // A grave -> a grave
    {936, u"\u00a5", "\xA3\xA4", false, nullptr},  // yen -> fullwidth yen
    {936, u"\u00e9", "\xA8\xA6", false, nullptr},
    {936, u"\u00b7", "\xA1\xA4", false, nullptr},
    {936, u"\u3000", "\xA1\xA1", false, nullptr},
    {936, u"\u20ac", "\x80", false, nullptr},
    {936, u"\uff21", "\xA3\xC1", false, nullptr},
    {936, u"\u2022", "?", true, nullptr},
    {936, u"\u0e01", "?", true, nullptr},
    {936, u"\uffe9", "?", true, nullptr},  // no control byte for a halfwidth arrow
    {936, u"\u200b", "?", true, nullptr},  // a default-ignorable character is not dropped
    {936, u"\U0001F600", "??", true, nullptr},
    {936, u"\u53e3\u00c0\u00a5\U0001F600", "\xBF\xDA\xA8\xA4\xA3\xA4??", true, nullptr},
    {936, u"x\xd800y", "x?y", true, nullptr},
    {1252, u"\u00e9", "\xE9", false, nullptr},
    {1252, u"\u20ac", "\x80", false, nullptr},
    {1252, u"\u2013", "\x96", false, nullptr},
    {1252, u"\u0192", "\x83", false, nullptr},
    {1252, u"\u0100", "A", false, kNoIcuBestFit},
    {1252, u"\u03b1", "a", false, kNoIcuBestFit},
    {1252, u"\uff21", "A", false, nullptr},
    {1252, u"\u2044", "/", false, kNoIcuBestFit},
    {1252, u"\u200b", "?", true, nullptr},
    {1252, u"\U0001F600", "??", true, nullptr},
    {874, u"\u0e01", "\xA1", false, nullptr},
    {874, u"\u20ac", "\x80", false, nullptr},
    {874, u"\u00e9", "?", true, nullptr},
    {874, u"\u00a7", "\x15", false, nullptr},  // Windows' own best fit to a control byte
    {1250, u"\u0102", "\xC3", false, nullptr},
    {1250, u"\u00e0", "a", false, kNoIcuBestFit},
    {1251, u"\u0416", "\xC6", false, nullptr},
    {1251, u"\u00e9", "e", false, kNoIcuBestFit},
    {1251, u"\u20ac", "\x88", false, nullptr},
    {1253, u"\u03b1", "\xE1", false, nullptr},
    {1253, u"\u00e9", "e", false, kNoIcuBestFit},
    {1254, u"\u011e", "\xD0", false, nullptr},
    {1255, u"\u05d0", "\xE0", false, nullptr},
    {1256, u"\u0627", "\xC7", false, nullptr},
    {1257, u"\u0101", "\xE2", false, nullptr},
    {1258, u"\u0103", "\xE3", false, nullptr},
    {20127, u"\u00e9", "e", false, kNoIcuBestFit},
    {20127, u"\u00a0", " ", false, kNoIcuBestFit},
    {20866, u"\u0416", "\xF6", false, nullptr},
    {28591, u"\u00e9", "\xE9", false, nullptr},
    {28591, u"\u0100", "A", false, kNoIcuBestFit},
    {28595, u"\u0416", "\xB6", false, nullptr},
    {28605, u"\u20ac", "\xA4", false, nullptr},
};

}  // namespace

ORACLE_TEST(WideCharToMultiByteGivesWindowsBestFit) {
  for (const BestFit& c : kBestFits) {
    ORACLE_DEPARTURE(c.departs_here ? oracle::kHere : 0u, c.departs_here);
    BOOL used = 7;
    ORACLE_EQ(Narrow(c.code_page, c.text, 0, &used), std::string(c.bytes));
    ORACLE_EQ(used, c.used_default ? TRUE : FALSE);
  }
}

ORACLE_TEST(NoBestFitCharsTakesOnlyRoundTrips) {
  BOOL used = FALSE;
  ORACLE_EQ(Narrow(936, u"\u53e3\u00c0\u00a5\U0001F600", WC_NO_BEST_FIT_CHARS, &used),
            std::string("\xBF\xDA????"));
  ORACLE_EQ(used, TRUE);
  ORACLE_EQ(Narrow(1252, u"\u00e9\u0100", WC_NO_BEST_FIT_CHARS), std::string("\xE9?"));
  ORACLE_EQ(Narrow(936, u"\u00e9", WC_NO_BEST_FIT_CHARS), std::string("\xA8\xA6"));
}

ORACLE_TEST(CallerDefaultCharacterAndSizes) {
  const std::u16string text = u"a\u0e01";
  BOOL used = FALSE;
  char out[8] = {};
  ORACLE_EQ(WideCharToMultiByte(936, 0, W(text.c_str()), 2, out, 8, "*", &used), 2);
  ORACLE_EQ(std::string(out, 2), std::string("a*"));
  ORACLE_EQ(used, TRUE);
  // -1 counts and converts the terminator; too small a buffer fails.
  ORACLE_EQ(WideCharToMultiByte(936, 0, W(u"\u53e3"), -1, nullptr, 0, nullptr, nullptr), 3);
  SetLastError(0);
  ORACLE_EQ(WideCharToMultiByte(936, 0, W(u"\u53e3"), -1, out, 2, nullptr, nullptr), 0);
  ORACLE_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  {
    ORACLE_DEPARTURE(oracle::kWine,
                     "the documentation: UTF-8 with a default character fails with "
                     "ERROR_INVALID_PARAMETER; Wine converts");
    SetLastError(0);
    ORACLE_EQ(WideCharToMultiByte(CP_UTF8, 0, W(u"a"), 1, out, 8, "*", nullptr), 0);
    ORACLE_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

ORACLE_TEST(MultiByteToWideCharDecodesAndReplaces) {
  ORACLE_EQ(Wide(936, "\xBF\xDA\xA1\xA1"), std::u16string(u"\u53e3\u3000"));
  ORACLE_EQ(Wide(936, "a\x80"), std::u16string(u"a\u20ac"));
  // A private-use character goes to a user-defined area of the table and comes back.
  ORACLE_EQ(Narrow(936, u"\ue000", 0), std::string("\xAA\xA1"));
  ORACLE_EQ(Wide(936, "\xAA\xA1"), std::u16string(u"\ue000"));
  ORACLE_EQ(Wide(1252, "caf\xE9\x80"), std::u16string(u"caf\u00e9\u20ac"));
  ORACLE_EQ(Wide(CP_UTF8, "\xE5\x8F\xA3"), std::u16string(u"\u53e3"));
  ORACLE_EQ(Wide(CP_UTF8, "a\xFF"), std::u16string(u"a\ufffd"));
  SetLastError(0);
  ORACLE_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, nullptr, 0), 0);
  ORACLE_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  ORACLE_EQ(Wide(CP_UTF8, "\xF0\x9F\x98\x80"), std::u16string(u"\U0001F600"));
}
