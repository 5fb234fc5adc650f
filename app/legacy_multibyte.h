// The password's bytes as they are hashed: the thread's ANSI code page form of the text,
// with surrounding white space removed.
#pragma once

#include <string>

// UTF-16 text to the thread's ANSI code page, with no flags and no default character of
// our own, up to the first zero byte.
std::string ToLegacyMultibyte(const std::u16string& text);

// The thread's ANSI code page bytes to UTF-16, up to the first zero byte.
std::u16string FromLegacyMultibyte(const std::string& bytes);

// Removes leading and trailing white-space bytes (0x09-0x0D and 0x20), stepping over the
// double-byte characters of the code page as whole units so that a trail byte is never
// taken for white space. Bytes of 0x80 and above are never white space.
std::string TrimMultibyte(const std::string& bytes);
