// Text conversions between UTF-16 and the calling thread's ANSI code page, the encoding of
// the request body, the URL and the answer.
#pragma once

#include <string>
#include <string_view>

namespace querylib {

// The bytes of the text in the thread code page; a character the set cannot hold becomes
// the set's default character.
std::string ToThreadAnsi(std::u16string_view text);

// The text of the bytes up to the first NUL byte, if there is one.
std::u16string FromThreadAnsi(std::string_view bytes);

}  // namespace querylib
