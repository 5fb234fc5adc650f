// Whole-string conversions through the Win32 calls, the way callers use them: ask for the
// size, then convert.
#pragma once

#include <string>

#include <win32/windows.h>

// Turns the Win32 conversions into string-in, string-out functions: a first call without a buffer
// gives the size, a second fills a string of that size. The input length is passed explicitly, so
// embedded nuls are kept and no terminator is added. A size of 0 gives an empty string, so failure
// and empty input look alike unless the caller checks the last error.
inline std::u16string ToWide(UINT code_page, const std::string& bytes, DWORD flags = 0) {
  int size = MultiByteToWideChar(code_page, flags, bytes.data(), static_cast<int>(bytes.size()),
                                 nullptr, 0);
  std::u16string out(static_cast<std::size_t>(size), u'\0');
  if (size > 0)
    MultiByteToWideChar(code_page, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(),
                        size);
  return out;
}

inline std::string ToNarrow(UINT code_page, const std::u16string& text,
                            BOOL* used_default = nullptr, LPCSTR default_char = nullptr) {
  int size = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                 0, default_char, used_default);
  std::string out(static_cast<std::size_t>(size), '\0');
  if (size > 0)
    WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        default_char, used_default);
  return out;
}
