// The few string helpers of the kernel and shell.
#include <cstdint>
#include <cstdlib>

#include <win32/kernel.h>

namespace {

// Wraps in unsigned arithmetic, so that no input is undefined behaviour.
template <class Char>
int ParseInt(const Char* text) {
  // Parsing starts at the first character: leading blanks or a '+' give 0, and "12ab" gives 12
  // because the first non-digit ends the number.
  if (!text) return 0;
  bool negative = false;
  if (*text == Char('-')) {
    negative = true;
    ++text;
  }
  std::uint32_t value = 0;
  for (; *text >= Char('0') && *text <= Char('9'); ++text)
    value = value * 10u + static_cast<std::uint32_t>(*text - Char('0'));
  // For "-2147483648" value is 0x80000000, which negates to itself and converts to the smallest
  // int.
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

char16_t FoldCase(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  // Latin-1 capitals from 0xC0 to 0xDE sit 32 below their small letters; 0xD7 is the
  // multiplication sign and has no case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  return c;
}

// Orders by the folded UTF-16 unit values, not by locale, and treats null as an empty string. A
// prefix sorts first, since its terminator 0 is below any other unit.
template <class Fold>
int Compare(LPCWSTR a, LPCWSTR b, Fold fold) {
  if (!a) a = u"";
  if (!b) b = u"";
  for (;; ++a, ++b) {
    char16_t x = fold(*a), y = fold(*b);
    if (x != y) return x < y ? -1 : 1;
    // x equals y here, so a zero means that both strings ended together.
    if (!x) return 0;
  }
}

}  // namespace

int WINAPI StrToIntA(LPCSTR lpSrc) {
  return ParseInt(lpSrc);
}

int WINAPI StrToIntW(LPCWSTR lpSrc) {
  return ParseInt(lpSrc);
}

int WINAPI lstrlenA(LPCSTR lpString) {
  int length = 0;
  if (lpString)
    while (lpString[length]) ++length;
  return length;
}

int WINAPI lstrlenW(LPCWSTR lpString) {
  int length = 0;
  if (lpString)
    while (lpString[length]) ++length;
  return length;
}

int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) {
  return Compare(lpString1, lpString2, [](char16_t c) { return c; });
}

int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) {
  return Compare(lpString1, lpString2, FoldCase);
}

LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  // With no room even for a terminator the buffer is left untouched.
  if (!lpString1 || iMaxLength <= 0) return lpString1;
  int i = 0;
  if (lpString2)
    for (; i < iMaxLength - 1 && lpString2[i]; ++i) lpString1[i] = lpString2[i];
  lpString1[i] = u'\0';
  return lpString1;
}

int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0) return -1;
  long long product = static_cast<long long>(nNumber) * nNumerator;
  // Adding half the divisor before dividing does the rounding: 5 * 1 / 2 gives (5 + 1) / 2 = 3,
  // and -5 gives -3. The sign is put back afterwards because integer division truncates towards
  // zero.
  long long half = std::llabs(static_cast<long long>(nDenominator)) / 2;
  // Rounds half away from zero.
  bool negative = (product < 0) != (nDenominator < 0);
  long long magnitude =
      (std::llabs(product) + half) / std::llabs(static_cast<long long>(nDenominator));
  long long result = negative ? -magnitude : magnitude;
  // Overflow returns the same -1 as a zero denominator, which a caller cannot tell from a true
  // result of -1.
  if (result > INT32_MAX || result < INT32_MIN) return -1;
  return static_cast<int>(result);
}
