#include "wiped_text.h"

void WipeStackBelow() {
  // Deeper than any of the program's own calls reach, well inside a thread's stack.
  constexpr std::size_t kDepth = std::size_t{64} * 1024;
  volatile unsigned char area[kDepth];
  ::explicit_bzero(const_cast<unsigned char*>(area), kDepth);
}
