// ASCII text widened unit by unit to UTF-16: the wide strings tests pass to the Win32-shaped
// interfaces (addresses, digests, names).
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

inline std::u16string Wide(std::string_view ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace testsupport
