// The client identity that every query carries, kept in ARGUID.GIF in the user's History
// folder.
#pragma once

#include <string>

// The stored identity when the file holds 18 or more characters (used unchanged);
// otherwise a new one, the first 18 characters of a fresh GUID's text, which is written
// to the file. Always returns an identity. Without a History folder nothing is read or
// written and a new identity serves this run only.
std::u16string GetClientIdentity();

// Reads the whole file and converts it from the thread's ANSI code page, up to its first
// zero byte. False (and empty text) when the file cannot be opened or sized; a read error
// counts as an empty file.
bool ReadFileText(const std::u16string& path, std::u16string& text);

// Converts the text to the thread's ANSI code page and makes it the whole file. False
// when the file cannot be created; a write error is not reported.
bool WriteFileText(const std::u16string& path, const std::u16string& text);
