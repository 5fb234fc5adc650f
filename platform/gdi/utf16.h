// UTF-16 ↔ UTF-8 and code point walking for the drawing code.
#pragma once

#include <string>
#include <string_view>

namespace platform::gdi {

std::string Utf8FromUtf16(std::u16string_view text);
std::u16string Utf16FromUtf8(std::string_view text);
// Length of a NUL-terminated face name held in a fixed array of LF_FACESIZE.
size_t FaceLength(const char16_t* face);
// The code point at text[i] (a lone surrogate stands for itself); advances i.
char32_t NextCodePoint(std::u16string_view text, size_t& i);

}  // namespace platform::gdi
