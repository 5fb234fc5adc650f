#include "legacy_multibyte.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <win32/windows.h>

namespace {

bool IsMultibyteSpace(unsigned char byte) {
  return byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
}

}  // namespace

std::string ToLegacyMultibyte(const std::u16string& text) {
  int needed =
      WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return std::string();
  std::vector<char> buffer(static_cast<size_t>(needed) + 1, '\0');
  int written = WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), -1, buffer.data(), needed,
                                    nullptr, nullptr);
  if (written <= 0) return std::string();
  return std::string(buffer.data(), strnlen(buffer.data(), static_cast<size_t>(written)));
}

std::u16string FromLegacyMultibyte(const std::string& bytes) {
  size_t length = strnlen(bytes.data(), bytes.size());
  if (length == 0) return std::u16string();
  // ASCII is the same in every code page the program runs in: no converter is needed for
  // it (the client identity, read before the window shows, is ASCII).
  if (std::all_of(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length),
                  [](char byte) { return static_cast<unsigned char>(byte) < 0x80; }))
    return std::u16string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
  int count = static_cast<int>(length);
  int needed = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes.data(), count, nullptr, 0);
  if (needed <= 0) return std::u16string();
  std::u16string text(static_cast<size_t>(needed), u'\0');
  int written = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes.data(), count, text.data(), needed);
  if (written <= 0) return std::u16string();
  text.resize(static_cast<size_t>(written));
  return text;
}

std::string TrimMultibyte(const std::string& bytes) {
  // One pass over the characters: the first one that is not white space starts the
  // result, and the end of the last such character ends it.
  size_t first = std::string::npos;
  size_t end = 0;
  size_t position = 0;
  while (position < bytes.size()) {
    auto byte = static_cast<unsigned char>(bytes[position]);
    size_t width = 1;
    if (IsDBCSLeadByteEx(CP_THREAD_ACP, byte) && position + 1 < bytes.size()) width = 2;
    if (width == 2 || !IsMultibyteSpace(byte)) {
      if (first == std::string::npos) first = position;
      end = position + width;
    }
    position += width;
  }
  if (first == std::string::npos) return std::string();
  return bytes.substr(first, end - first);
}
