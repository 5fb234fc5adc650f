// UTF-8 <-> UTF-16 conversion with the replacement rules of the system's conversions:
// every maximal invalid UTF-8 subsequence and every lone surrogate becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Decodes UTF-8; *had_invalid (when given) tells whether anything was replaced.
std::u16string Utf8ToUtf16(std::string_view utf8, bool* had_invalid = nullptr);
std::string Utf16ToUtf8(std::u16string_view utf16, bool* had_invalid = nullptr);

// Appends one code point (at most U+10FFFF) as UTF-16.
void AppendUtf16(std::u16string& out, char32_t code_point);

}  // namespace platform
