/*
 * Converts attribute text to numbers, colours and font keys, and strings between UTF-8 and UTF-16.
 * There is no separate error result: null text gives 0 or an empty string, and so does a failed
 * conversion.
 */
#include <skinui/bk_values.h>

#include <cstring>

int BkDecimal(LPCSTR text) {
  return text == nullptr ? 0 : StrToIntA(text);
}

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

DWORD ParseHex(LPCSTR text, int max_digits) {
  if (text == nullptr) return 0;
  DWORD value = 0;
  for (int i = 0; text[i] != '\0' && (max_digits <= 0 || i < max_digits); ++i) {
    int digit = HexDigitValue(text[i]);
    // One bad character discards the digits before it too: "1G" gives 0, not 1.
    if (digit < 0) return 0;
    value = (value << 4) | static_cast<DWORD>(digit);
  }
  return value;
}

COLORREF ParseColor(LPCSTR text) {
  if (text == nullptr) return 0;
  std::size_t length = std::strlen(text);
  DWORD channel[3] = {0, 0, 0};
  for (std::size_t pair = 0; pair < 3; ++pair) {
    // Missing digits leave a channel small or at 0: "ff8000" gives 255, 128, 0, while "ff8" gives
    // 255, 8, 0.
    if (length > pair * 2) channel[pair] = ParseHex(text + pair * 2, 2);
  }
  return RGB(channel[0], channel[1], channel[2]);
}

WORD ParseFontKey(LPCSTR text) {
  return static_cast<WORD>(ParseHex(text) & 0xFFFF);
}

std::u16string BkUtf8ToUtf16(LPCSTR text) {
  if (text == nullptr || *text == '\0') return {};
  int length = static_cast<int>(std::strlen(text));
  // The first call measures and the second fills. Passing the length explicitly keeps the
  // terminator out of the count, so the string gets its exact size.
  int needed = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
  if (needed <= 0) return {};
  std::u16string out(static_cast<std::size_t>(needed), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, length, out.data(), needed);
  return out;
}

std::string BkUtf16ToUtf8(const std::u16string& text) {
  if (text.empty()) return {};
  int length = static_cast<int>(text.size());
  int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string out(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), needed, nullptr, nullptr);
  return out;
}
