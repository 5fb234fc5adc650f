/*
 * Classifies and maps single UTF-16 units by fixed ranges, whatever the locale; the string
 * functions apply these tests unit by unit.
 */
#include "wide_text.h"

bool IsWideSpace(char16_t c) {
  if (c <= 0xFF) return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0xA0;
  switch (c) {
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A && c != 0x2007;
  }
}

std::u16string TrimWide(const std::u16string& text) {
  size_t first = 0;
  size_t end = text.size();
  while (first < end && IsWideSpace(text[first])) ++first;
  while (end > first && IsWideSpace(text[end - 1])) --end;
  // For text of nothing but white space first meets end, so the result is empty.
  return text.substr(first, end - first);
}

char16_t ToLowerWide(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  // U+00D7 is the multiplication sign, which has no lower case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
  // These capitals sit 0x50 below their small letters: U+0401 becomes U+0451.
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
  return c;
}

std::u16string ToLowerWide(const std::u16string& text) {
  std::u16string lower(text);
  for (char16_t& c : lower) c = ToLowerWide(c);
  return lower;
}
