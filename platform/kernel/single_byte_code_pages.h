// Windows' single-byte code pages from tables taken from Windows' own answers
// (single_byte_code_pages.inc): what each byte decodes to, the bytes that are no character,
// and the best fit of characters a page cannot hold.
#pragma once

#include <string>
#include <string_view>

#include <win32/kernel.h>

namespace platform {

struct SingleByteCodePage;

// The page's table, or null when the code page is not one of them.
const SingleByteCodePage* SingleByteCodePageFor(UINT code_page);

// Appends the bytes of `input`: a character's own byte, else (when `best_fit`) its best
// fit, else `default_char` once for each UTF-16 unit, which sets `used_default`.
void EncodeSingleByte(const SingleByteCodePage& page, std::u16string_view input, bool best_fit,
                      const std::string& default_char, std::string& out, bool& used_default);

// Appends what each byte stands for; a byte that is no character of the page still decodes
// (to the unit Windows gives it) and sets `invalid`.
void DecodeSingleByte(const SingleByteCodePage& page, std::string_view bytes, std::u16string& out,
                      bool& invalid);

}  // namespace platform
