// Wide-character white space and lower case as the C library's wide tests give them.
#pragma once

#include <string>

// Tab, LF, VT, FF, CR, space, no-break space (U+00A0), and the spaces above U+00FF that
// the C library's character data marks as such: U+1680, U+2000-U+2006, U+2008-U+200A,
// U+2028, U+2029, U+205F and U+3000. The figure space U+2007, the narrow no-break space
// U+202F and U+0085 are not white space, as in glibc.
bool IsWideSpace(char16_t c);

// Removes leading and trailing wide white space.
std::u16string TrimWide(const std::u16string& text);

// Lower case of one character: ASCII, Latin-1, basic Greek and Cyrillic capitals; every
// other character is returned unchanged. A digest only ever needs A-F.
char16_t ToLowerWide(char16_t c);
std::u16string ToLowerWide(const std::u16string& text);
