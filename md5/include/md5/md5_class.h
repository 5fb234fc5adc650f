// One MD5 computation (RFC 1321): create, Update with the message, Final, destroy.
#pragma once

#include <win32/types.h>

class CMD5Class {
 public:
  CMD5Class();
  virtual ~CMD5Class();

  CMD5Class(const CMD5Class&) = delete;
  CMD5Class& operator=(const CMD5Class&) = delete;

  // Adds length bytes of message.
  void Update(const BYTE* data, UINT length);
  // Pads, appends the bit count and writes the 16 digest bytes.
  void Final(BYTE digest[16]);

 private:
  void Transform(const BYTE block[64]);

  DWORD count_[2];    // bits taken so far, modulo 2^64, low word first
  DWORD state_[4];    // A, B, C, D
  BYTE buffer_[64];   // message bytes not yet transformed
  BYTE padding_[64];  // 0x80 then zeros
};
