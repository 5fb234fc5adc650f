// A UTF-16 string that can render 16 digest bytes as hexadecimal text.
#pragma once

#include <string>

#include <win32/types.h>

class CBinString : public std::u16string {
 public:
  CBinString() = default;
  virtual ~CBinString();

  // Replaces the content with the 32 upper-case hexadecimal digits of the 16 bytes.
  void AssignHex(const BYTE bytes[16]);
};
