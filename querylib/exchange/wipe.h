// Overwriting what held a digest or anything derived from it before the memory is reused
// or freed: the library keeps no copy of a query once it has answered.
#pragma once

#include <cstring>

#include <string>

namespace querylib {

template <typename Char>
void Wipe(std::basic_string<Char>& text) {
  if (text.capacity() > 0) ::explicit_bzero(text.data(), text.capacity() * sizeof(Char));
  text.clear();
}

}  // namespace querylib
