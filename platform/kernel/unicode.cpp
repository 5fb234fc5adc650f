/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Each direction decodes a code point
 * from its input, checks it, and passes it to the append helper of the other encoding. Bad input
 * never stops a conversion: U+FFFD takes its place and the optional flag reports it.
 */
#include "kernel/unicode.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Spreads the bits over one to four bytes, six in each trailing byte: U+20AC becomes E2 82 AC.
// Surrogates are not checked here, so the caller must have replaced them.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // The 20 bits left after the subtraction are split in halves: U+1F600 leaves 0xF600, giving
    // D83D and DE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

std::u16string Utf8ToUtf16(std::string_view in, bool* had_invalid) {
  std::u16string out;
  // Enough for any input, because no sequence yields more units than it has bytes; four bytes make
  // two units.
  out.reserve(in.size());
  bool invalid = false;
  std::size_t i = 0;
  while (i < in.size()) {
    auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    // Length of the sequence and the allowed range of its second byte (which excludes
    // overlong forms, surrogates and values past U+10FFFF).
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t c = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      c = b & 0x0F;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      c = b & 0x07;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    }
    // A stray trailing byte, or a lead byte of C0, C1 or F5 and above, is replaced on its own.
    if (length == 0) {
      out += static_cast<char16_t>(kReplacement);
      invalid = true;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool complete = true;
    for (int k = 1; k < length; ++k, ++j) {
      unsigned char t = j < in.size() ? static_cast<unsigned char>(in[j]) : 0;
      unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
      if (j >= in.size() || t < lo || t > hi) {
        complete = false;
        break;
      }
      // For E2 82 AC, c goes from 2 to 0x82 to 0x20AC.
      c = (c << 6) | (t & 0x3F);
    }
    if (!complete) {
      // The valid prefix [i, j) is one maximal subpart: one replacement for all of it.
      out += static_cast<char16_t>(kReplacement);
      invalid = true;
      // The byte that broke the sequence is not consumed: E2 82 41 gives one U+FFFD, then 'A'.
      // Since j is at least i + 1, the loop still advances.
      i = j;
      continue;
    }
    AppendUtf16(out, c);
    i = j;
  }
  if (had_invalid) *had_invalid = invalid;
  return out;
}

std::string Utf16ToUtf8(std::u16string_view in, bool* had_invalid) {
  std::string out;
  // Only a lower bound, as one unit can take up to three bytes; the string grows when needed.
  out.reserve(in.size());
  bool invalid = false;
  for (std::size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra increment then skips the low
      // surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
      invalid = true;
    }
    AppendUtf8(out, c);
  }
  if (had_invalid) *had_invalid = invalid;
  return out;
}

}  // namespace platform
