// Code point walking and face name lengths for the drawing code (UTF-8 conversions are
// the kernel's, in kernel/unicode.h).
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::gdi {

// Length of a NUL-terminated face name held in a fixed array of LF_FACESIZE.
size_t FaceLength(const char16_t* face);
// The code point at text[i] (a lone surrogate stands for itself); advances i.
char32_t NextCodePoint(std::u16string_view text, size_t& i);

}  // namespace platform::gdi
