#include "legacy_multibyte.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include <win32/windows.h>

namespace {

bool IsMultibyteSpace(unsigned char byte) {
  return byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
}

// The thread code page's lead bytes, asked once for a whole walk over a text; byte by byte
// when the code page cannot describe them in one answer.
struct LeadBytes {
  std::array<bool, 256> table{};
  bool any = false;
};

LeadBytes ThreadLeadBytes() {
  LeadBytes lead;
  CPINFO info{};
  if (GetCPInfo(CP_THREAD_ACP, &info)) {
    for (size_t i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
      for (unsigned byte = info.LeadByte[i]; byte <= info.LeadByte[i + 1]; ++byte)
        lead.table[byte] = true;
    lead.any = info.LeadByte[0] != 0;
    return lead;
  }
  // Lead bytes are never ASCII.
  for (unsigned byte = 0x80; byte < 0x100; ++byte) {
    lead.table[byte] = IsDBCSLeadByteEx(CP_THREAD_ACP, static_cast<BYTE>(byte)) != FALSE;
    lead.any = lead.any || lead.table[byte];
  }
  return lead;
}

}  // namespace

std::string ToLegacyMultibyte(const std::u16string& text) {
  // Room for the longest form any code page gives (four bytes a UTF-16 unit) and the zero,
  // so that one conversion does; the size is asked for first only where that room is more
  // than a conversion can be given.
  const size_t room = text.size() * 4 + 1;
  const int size =
      room <= static_cast<size_t>(INT_MAX)
          ? static_cast<int>(room)
          : WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  // Converted in place: the password's bytes are in no other buffer left behind.
  std::string bytes(static_cast<size_t>(size), '\0');
  int written =
      WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
  if (written <= 0) {
    explicit_bzero(bytes.data(), bytes.size());
    return std::string();
  }
  bytes.resize(strnlen(bytes.data(), static_cast<size_t>(written)));
  return bytes;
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
  const LeadBytes lead = ThreadLeadBytes();
  if (!lead.any) {
    // Every byte is a character of its own: only the white space at the ends is looked at.
    size_t first = 0;
    size_t end = bytes.size();
    while (first < end && IsMultibyteSpace(static_cast<unsigned char>(bytes[first]))) ++first;
    while (end > first && IsMultibyteSpace(static_cast<unsigned char>(bytes[end - 1]))) --end;
    return bytes.substr(first, end - first);
  }
  // One pass over the characters: the first one that is not white space starts the
  // result, and the end of the last such character ends it.
  size_t first = std::string::npos;
  size_t end = 0;
  size_t position = 0;
  while (position < bytes.size()) {
    auto byte = static_cast<unsigned char>(bytes[position]);
    size_t width = 1;
    if (lead.table[byte] && position + 1 < bytes.size()) width = 2;
    if (width == 2 || !IsMultibyteSpace(byte)) {
      if (first == std::string::npos) first = position;
      end = position + width;
    }
    position += width;
  }
  if (first == std::string::npos) return std::string();
  return bytes.substr(first, end - first);
}
