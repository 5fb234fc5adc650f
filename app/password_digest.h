// From a typed password to the digest text the check shows and sends.
#pragma once

#include <string>

// The bytes that are hashed: the password in the thread's ANSI code page, trimmed of
// surrounding white-space bytes. Empty when there is nothing to hash.
std::string PasswordDigestBytes(const std::u16string& password);

// The 32 upper-case hexadecimal characters of the MD5 of the bytes.
std::u16string DigestText(const std::string& bytes);
