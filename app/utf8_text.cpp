/*
 * Converts in two passes, one to measure and one to fill.
 */
#include "utf8_text.h"

#include <win32/windows.h>

std::string ToUtf8(const std::u16string& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // The explicit length keeps a terminating null out of the count.
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}
