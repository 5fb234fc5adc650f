/*
 * Joins surrogate pairs into code points and measures face names that may fill their array without
 * a terminator.
 */
#include "gdi/utf16.h"

#include <win32/gdi.h>

namespace platform::gdi {

char32_t NextCodePoint(std::u16string_view text, size_t& i) {
  char32_t c = text[i++];
  if (c >= 0xD800 && c < 0xDC00 && i < text.size()) {
    char32_t low = text[i];
    if (low >= 0xDC00 && low < 0xE000) {
      ++i;
      // For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return c;
}

size_t FaceLength(const char16_t* face) {
  size_t n = 0;
  while (n < LF_FACESIZE && face[n] != 0) ++n;
  return n;
}

}  // namespace platform::gdi
