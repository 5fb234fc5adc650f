// Splits one fuzzer input into the pieces a target needs: bytes, flags, texts of a
// bounded length and the rest. Every call succeeds; past the end it gives zeros and empty
// texts, so a target never has to check what is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzing {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : data_(reinterpret_cast<const char*>(data)), size_(size) {}

  std::uint8_t Byte();
  bool Flag() { return Byte() & 1; }
  // A text up to the next byte `end` (consumed, not returned), or up to the end.
  std::string_view Until(char end);
  // A text whose length (at most max) a byte gives first.
  std::string_view Piece(std::size_t max = 255);
  std::string_view Rest();
  bool empty() const { return offset_ >= size_; }

 private:
  const char* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

// The bytes read as UTF-16LE code units (an odd last byte is dropped).
std::u16string Utf16LeUnits(std::string_view bytes);

// Ends the run with a message when a property of the target does not hold: libFuzzer takes
// the abort for a finding and keeps the input that caused it.
[[noreturn]] void PropertyFailed(const char* target, const char* what);

inline void Expect(bool holds, const char* target, const char* what) {
  if (!holds) PropertyFailed(target, what);
}

}  // namespace fuzzing
