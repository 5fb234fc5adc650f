// The scalar value forms of the framework's XML attributes.
#pragma once

#include <string>

#include <win32/windows.h>

// Decimal integer as StrToIntA reads it: optional '-', digits up to the first other
// character, 0 without digits. A null text reads as 0.
int BkDecimal(LPCSTR text);

// Hexadecimal digits, most significant first, up to the end or `max_digits` characters
// (no limit when max_digits <= 0). Any other character makes the whole result 0.
DWORD ParseHex(LPCSTR text, int max_digits = 0);

// RRGGBB into a COLORREF (red in the low byte). Each pair is read on its own: a bad pair
// is 0, missing pairs are 0, characters after the sixth are ignored.
COLORREF ParseColor(LPCSTR text);

// A font key: all hexadecimal digits, low 16 bits kept. Bit 0 italic, bit 1 underline,
// bit 2 bold, high byte a signed size increase in pixels.
WORD ParseFontKey(LPCSTR text);

#define BK_FONT_ITALIC 0x0001
#define BK_FONT_UNDERLINE 0x0002
#define BK_FONT_BOLD 0x0004

// 32-bit sums and differences that wrap instead of overflowing, so that absurd coordinates
// in a layout give absurd positions rather than undefined behaviour.
inline int BkWrapAdd(int a, int b) {
  return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}
inline int BkWrapSub(int a, int b) {
  return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
}

// UTF-8 to UTF-16 (CP_UTF8); a null text gives an empty string.
std::u16string BkUtf8ToUtf16(LPCSTR text);
std::string BkUtf16ToUtf8(const std::u16string& text);
