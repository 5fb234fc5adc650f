/*
 * Decodes one sequence at a time: the lead byte gives the length and first bits, continuation
 * bytes add six bits each, and the finished value is range-checked before it is written as one or
 * two UTF-16 units. Any failure discards the text decoded so far.
 */
#include "utf8_decode.h"

#include <cstdint>

namespace checkpass::server {

namespace {

struct SequenceForm {
  int continuation_bytes;
  char32_t lowest;  // smaller values would be overlong
};

// Sets value to the lead byte's payload bits: 0xE5 gives 5, with two continuation bytes to follow.
// Continuation bytes and 0xF8 upwards match no form.
std::optional<SequenceForm> FormOfLeadByte(std::uint8_t lead, char32_t& value) {
  if (lead < 0x80) return value = lead, SequenceForm{0, 0};
  if ((lead & 0xE0) == 0xC0) return value = lead & 0x1F, SequenceForm{1, 0x80};
  if ((lead & 0xF0) == 0xE0) return value = lead & 0x0F, SequenceForm{2, 0x800};
  if ((lead & 0xF8) == 0xF0) return value = lead & 0x07, SequenceForm{3, 0x10000};
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> DecodeUtf8(std::string_view bytes) {
  std::u16string text;
  // Enough for any input, as no sequence yields more units than it has bytes.
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t value = 0;
    const auto form = FormOfLeadByte(static_cast<std::uint8_t>(bytes[i++]), value);
    if (!form || bytes.size() - i < static_cast<std::size_t>(form->continuation_bytes)) {
      return std::nullopt;
    }
    for (int k = 0; k < form->continuation_bytes; ++k) {
      const auto next = static_cast<std::uint8_t>(bytes[i++]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      value = value << 6 | (next & 0x3F);
    }
    if (value < form->lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return std::nullopt;
    }
    if (value < 0x10000) {
      text.push_back(static_cast<char16_t>(value));
    } else {
      // U+1F600 leaves 0xF600, split into 0x3D and 0x200: the pair D83D DE00.
      value -= 0x10000;
      text.push_back(static_cast<char16_t>(0xD800 | (value >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 | (value & 0x3FF)));
    }
  }
  return text;
}

}  // namespace checkpass::server
