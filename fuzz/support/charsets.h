// The two code pages the program meets (UTF-8 and the double-byte GBK), made the thread's
// ANSI code page as a locale naming them would make it; for the targets whose parsers read
// text in that code page.
#pragma once

namespace fuzzing {

enum class Charset { kUtf8, kGbk };

// Switches the ANSI code page when it is not already the one asked for.
void UseCharset(Charset charset);

}  // namespace fuzzing
