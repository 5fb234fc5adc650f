#include "querylib/exchange/thread_ansi_text.h"

#include <climits>
#include <cstring>

#include <win32/kernel.h>

namespace querylib {

// No set needs more than four bytes for one UTF-16 unit, so one pass into a buffer of that
// size is enough; the sizing pass is the fallback should the converter think otherwise.
std::string ToThreadAnsi(std::u16string_view text) {
  // The conversion counts in int; a longer text cannot be converted at all.
  if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX) / 4) return {};
  const int length = static_cast<int>(text.size());
  std::string bytes(text.size() * 4, '\0');
  int written = WideCharToMultiByte(CP_THREAD_ACP, 0, text.data(), length, bytes.data(),
                                    static_cast<int>(bytes.size()), nullptr, nullptr);
  if (written <= 0) {
    const int needed =
        WideCharToMultiByte(CP_THREAD_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    bytes.assign(static_cast<std::size_t>(needed), '\0');
    written = WideCharToMultiByte(CP_THREAD_ACP, 0, text.data(), length, bytes.data(), needed,
                                  nullptr, nullptr);
  }
  bytes.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return bytes;
}

// Every byte gives at most one UTF-16 unit, so a buffer of one unit a byte is enough.
std::u16string FromThreadAnsi(std::string_view bytes) {
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return {};
  const int length = static_cast<int>(bytes.size());
  std::u16string text(bytes.size(), u'\0');
  int written = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes.data(), length, text.data(), length);
  if (written <= 0) {
    const int needed = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes.data(), length, nullptr, 0);
    if (needed <= 0) return {};
    text.assign(static_cast<std::size_t>(needed), u'\0');
    written = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes.data(), length, text.data(), needed);
  }
  text.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return text;
}

}  // namespace querylib
