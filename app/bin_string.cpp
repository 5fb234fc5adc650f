/*
 * Splits a byte into two digits, high half first: 0x3F gives "3F".
 */
#include "bin_string.h"

CBinString::~CBinString() = default;

void CBinString::AssignHex(const BYTE bytes[16]) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  clear();
  reserve(32);
  for (int i = 0; i < 16; ++i) {
    push_back(kDigits[bytes[i] >> 4]);
    push_back(kDigits[bytes[i] & 0x0F]);
  }
}
