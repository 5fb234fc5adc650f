// WideCharToMultiByte and MultiByteToWideChar by code page number: Windows' best fit, the
// default character once per UTF-16 unit, WC_NO_BEST_FIT_CHARS, and the error codes.
#include <span>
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
};

// Characters a password may hold, against the code pages the program maps: round trips,
// Windows' best fits (letters without their marks, Greek and Cyrillic letters to Latin
// ones, fullwidth forms to ASCII) and characters without either.
const BestFit kBestFits[] = {
    {936, u"\u53e3", "\xBF\xDA", false},
    {936, u"\u00c0", "\xA8\xA4", false},  // A grave -> a grave
    {936, u"\u00a5", "\xA3\xA4", false},  // yen -> fullwidth yen
    {936, u"\u00e9", "\xA8\xA6", false},
    {936, u"\u00b7", "\xA1\xA4", false},
    {936, u"\u3000", "\xA1\xA1", false},
    {936, u"\u20ac", "\x80", false},
    {936, u"\uff21", "\xA3\xC1", false},
    {936, u"\u2022", "?", true},
    {936, u"\u0e01", "?", true},
    {936, u"\uffe9", "?", true},  // no control byte for a halfwidth arrow
    {936, u"\u200b", "?", true},  // a default-ignorable character is not dropped
    {936, u"\U0001F600", "??", true},
    {936, u"\u53e3\u00c0\u00a5\U0001F600", "\xBF\xDA\xA8\xA4\xA3\xA4??", true},
    {936, u"x\xd800y", "x?y", true},
    {1252, u"\u00e9", "\xE9", false},
    {1252, u"\u20ac", "\x80", false},
    {1252, u"\u2013", "\x96", false},
    {1252, u"\u0192", "\x83", false},
    {1252, u"\u0100", "A", false},
    {1252, u"\u03b1", "a", false},
    {1252, u"\uff21", "A", false},
    {1252, u"\u2044", "/", false},
    {1252, u"\u221e", "8", false},
    {1252, u"\u3000", " ", false},
    {1252, u"\u200b", "?", true},
    {1252, u"\u0416", "?", true},
    {1252, u"\U0001F600", "??", true},
    {1252, u"\u0100b\u03b1\u0416", "Aba?", true},
    {874, u"\u0e01", "\xA1", false},
    {874, u"\u20ac", "\x80", false},
    {874, u"\uff41", "a", false},
    {874, u"\u00e9", "?", true},
    {874, u"\u00a7", "\x15", false},  // Windows' own best fit to a control byte
    {1250, u"\u0102", "\xC3", false},
    {1250, u"\u0107", "\xE6", false},
    {1250, u"\u00e0", "a", false},
    {1250, u"\u00e6", "a", false},
    {1250, u"\u0152", "O", false},
    {1250, u"\u00bd", "1", false},
    {1250, u"\u03b1", "?", true},
    {1251, u"\u0416", "\xC6", false},
    {1251, u"\u00e9", "e", false},
    {1251, u"\u0141", "L", false},
    {1251, u"\uff21", "A", false},
    {1251, u"\u20ac", "\x88", false},
    {1251, u"\u00df", "?", true},
    {1253, u"\u03b1", "\xE1", false},
    {1253, u"\u00e9", "e", false},
    {1253, u"\u0107", "c", false},
    {1253, u"\u0416", "?", true},
    {1254, u"\u011e", "\xD0", false},
    {1254, u"\u0100", "A", false},
    {1254, u"\u03b1", "?", true},
    {1255, u"\u05d0", "\xE0", false},
    {1255, u"\uff21", "A", false},
    {1255, u"\u00e9", "?", true},
    {1256, u"\u0627", "\xC7", false},
    {1256, u"\u00c0", "A", false},
    {1256, u"\u0101", "?", true},
    {1257, u"\u0101", "\xE2", false},
    {1257, u"\uff41", "a", false},
    {1257, u"\u00c0", "?", true},
    {1258, u"\u0103", "\xE3", false},
    {1258, u"\u0301", "\xEC", false},  // the combining acute accent has a byte of its own
    {1258, u"\uff21", "A", false},
    {1258, u"\u0101", "?", true},
    {20127, u"\u00e9", "e", false},
    {20127, u"\u00a0", " ", false},
    {20127, u"\u2018\u201c", "'\"", false},
    {20127, u"\u00a9\u2122", "CT", false},
    {20127, u"\u20ac", "?", true},
    {20866, u"\u0416", "\xF6", false},
    {20866, u"\u00a0", "\x9A", false},
    {20866, u"\u00e9", "e", false},
    {20866, u"\uff21", "?", true},  // no fullwidth forms in the KOI8 tables
    {21866, u"\u0416", "\xF6", false},
    {21866, u"\u0141", "L", false},
    {21866, u"\u20ac", "?", true},
    {28591, u"\u00e9", "\xE9", false},
    {28591, u"\u0100", "A", false},
    {28591, u"\u2018", "'", false},
    {28591, u"\u20ac", "?", true},
    {28592, u"\u0141", "\xA3", false},
    {28592, u"\u00c0", "A", false},
    {28592, u"\u00a9", "C", false},
    {28592, u"\u0416", "?", true},
    {28595, u"\u0416", "\xB6", false},
    {28595, u"\u00e9", "e", false},
    {28595, u"\u03b1", "?", true},
    {28597, u"\u03b1", "\xE1", false},
    {28597, u"\u0101", "a", false},
    {28597, u"\u2122", "T", false},
    {28597, u"\u0416", "?", true},
    {28605, u"\u20ac", "\xA4", false},
    {28605, u"\u0152", "\xBC", false},
    {28605, u"\u0107", "c", false},
    {28605, u"\u00bd", "?", true},  // its byte went to the ligature oe
};

// With WC_NO_BEST_FIT_CHARS a character takes its own byte or the default character.
const BestFit kRoundTripsOnly[] = {
    {1252, u"\u00e9\u0100", "\xE9?", true},       {1252, u"\u03b1\u20ac", "?\x80", true},
    {874, u"\u0e01\uff41\u00a7", "\xA1??", true}, {1250, u"\u0107\u00e0", "\xE6?", true},
    {1251, u"\u0416\u00e9", "\xC6?", true},       {1253, u"\u03b1\u00e9", "\xE1?", true},
    {1258, u"\u0103\u0301", "\xE3\xEC", false},   {20127, u"abc\u00a0", "abc?", true},
    {20866, u"\u0416\u00a0", "\xF6\x9A", false},  {28591, u"\u00e9\u2018", "\xE9?", true},
    {28597, u"\u03b1\u0101", "\xE1?", true},      {28605, u"\u20ac\u0107", "\xA4?", true},
};

struct Decoding {
  UINT code_page;
  const char* bytes;
  const char16_t* text;
  bool invalid;  // whether MB_ERR_INVALID_CHARS rejects the bytes
};

// Bytes of the single-byte pages, bytes with no character of their own among them: they
// still decode, to a control unit (not rejected) or to a private-use one, which
// MB_ERR_INVALID_CHARS rejects.
const Decoding kDecodings[] = {
    {1252, "\x81\x9D", u"\u0081\u009d", false},
    {1253, "\xE1\xAA", u"\u03b1\uf8f9", true},
    {1251, "\xC6\x88", u"\u0416\u20ac", false},
    {874, "\xA1\xDB", u"\u0e01\uf8c1", true},
    {1255, "\xE0\xD9", u"\u05d0\uf88d", true},
    {1257, "\xE2\xA1", u"\u0101\uf8fc", true},
    {20127, "a\xE9", u"ai", false},  // the high bit is dropped
    {20127, "\xBF", u"?", true},
    {20866, "\xF6", u"\u0416", false},
    {28597, "\xE1\xAE", u"\u03b1\uf7c5", true},
    {28605, "\xA4\xBC", u"\u20ac\u0152", false},
};

void CheckEncodings(std::span<const BestFit> cases, DWORD flags) {
  for (const BestFit& c : cases) {
    BOOL used = 7;
    ORACLE_EQ(Narrow(c.code_page, c.text, flags, &used), std::string(c.bytes));
    ORACLE_EQ(used, c.used_default ? TRUE : FALSE);
  }
}

}  // namespace

ORACLE_TEST(WideCharToMultiByteGivesWindowsBestFit) {
  CheckEncodings(kBestFits, 0);
}

ORACLE_TEST(NoBestFitCharsTakesOnlyRoundTrips) {
  BOOL used = FALSE;
  ORACLE_EQ(Narrow(936, u"\u53e3\u00c0\u00a5\U0001F600", WC_NO_BEST_FIT_CHARS, &used),
            std::string("\xBF\xDA????"));
  ORACLE_EQ(used, TRUE);
  ORACLE_EQ(Narrow(1252, u"\u00e9\u0100", WC_NO_BEST_FIT_CHARS), std::string("\xE9?"));
  ORACLE_EQ(Narrow(936, u"\u00e9", WC_NO_BEST_FIT_CHARS), std::string("\xA8\xA6"));
  CheckEncodings(kRoundTripsOnly, WC_NO_BEST_FIT_CHARS);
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

ORACLE_TEST(SingleBytePagesDecodeEveryByte) {
  for (const Decoding& c : kDecodings) {
    const std::string bytes(c.bytes);
    ORACLE_EQ(Wide(c.code_page, bytes), std::u16string(c.text));
    SetLastError(0);
    const int strict = MultiByteToWideChar(c.code_page, MB_ERR_INVALID_CHARS, bytes.data(),
                                           static_cast<int>(bytes.size()), nullptr, 0);
    ORACLE_EQ(strict, c.invalid ? 0 : static_cast<int>(bytes.size()));
    ORACLE_EQ(GetLastError(), c.invalid ? static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION) : 0u);
  }
}
