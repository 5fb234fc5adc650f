// ASCII text widened unit by unit to UTF-16 and back: the wide strings tests pass to and
// read from the Win32-shaped interfaces (addresses, digests, names).
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

inline std::u16string Wide(std::string_view ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// Each unit cut to its low byte: for wide text known to be ASCII.
inline std::string Narrow(std::u16string_view ascii) {
  std::string out;
  for (char16_t c : ascii) out += static_cast<char>(c);
  return out;
}

}  // namespace testsupport
