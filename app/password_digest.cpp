#include "password_digest.h"

#include "bin_string.h"
#include "legacy_multibyte.h"
#include "wiped_text.h"
#include <md5/md5_class.h>

std::string PasswordDigestBytes(const std::u16string& password) {
  std::string converted = ToLegacyMultibyte(password);
  std::string trimmed = TrimMultibyte(converted);
  Wipe(converted);
  return trimmed;
}

std::u16string DigestText(const std::string& bytes) {
  // MD5 yields 16 bytes, at two hexadecimal characters each, hence the fixed 32 below.
  BYTE digest[16];
  {
    CMD5Class md5;
    md5.Update(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    md5.Final(digest);
  }
  CBinString hex;
  hex.AssignHex(digest);
  // Handed back through a buffer of 32 characters and a terminating zero.
  WCHAR text[33] = {};
  hex.copy(text, 32);
  return std::u16string(text, 32);
}
