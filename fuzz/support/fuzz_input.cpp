/*
 * Hands out a fuzzer input from front to back through one shared offset, so the order of a
 * target's calls decides which bytes each call gets. The texts are views into the input and must
 * not outlive it.
 */
#include "fuzz/support/fuzz_input.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace fuzzing {

std::uint8_t FuzzInput::Byte() {
  if (offset_ >= size_) return 0;
  return static_cast<std::uint8_t>(data_[offset_++]);
}

std::string_view FuzzInput::Until(char end) {
  const std::size_t start = std::min(offset_, size_);
  std::size_t stop = start;
  while (stop < size_ && data_[stop] != end) ++stop;
  // From "ab", a line feed and "cd", Until of the line feed returns "ab" and leaves the offset at
  // 3, on the "c".
  offset_ = stop < size_ ? stop + 1 : size_;
  return {data_ + start, stop - start};
}

std::string_view FuzzInput::Piece(std::size_t max) {
  // A length byte of 10 with 4 bytes left gives just those 4.
  const std::size_t wanted = std::min<std::size_t>(Byte(), max);
  const std::size_t start = std::min(offset_, size_);
  const std::size_t length = std::min(wanted, size_ - start);
  offset_ = start + length;
  return {data_ + start, length};
}

std::string_view FuzzInput::Rest() {
  const std::size_t start = std::min(offset_, size_);
  offset_ = size_;
  return {data_ + start, size_ - start};
}

std::u16string Utf16LeUnits(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Going through unsigned char keeps a high byte from sign-extending into the other half: 0x41
    // 0xD8 becomes 0xD841.
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return units;
}

void PropertyFailed(const char* target, const char* what) {
  std::fprintf(stderr, "%s: property broken: %s\n", target, what);
  std::abort();
}

}  // namespace fuzzing
