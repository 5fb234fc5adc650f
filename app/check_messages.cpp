#include "check_messages.h"

namespace {

constexpr std::u16string_view kCountPlaceholder = u"%count%";

std::u16string GroupedDecimal(UINT64 value) {
  std::u16string digits;
  int in_group = 0;
  do {
    if (in_group == 3) {
      digits.insert(digits.begin(), u',');
      in_group = 0;
    }
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
    ++in_group;
  } while (value != 0);
  return digits;
}

}  // namespace

std::u16string LeakedMessageWithCount(const CheckMessages& messages, UINT64 count) {
  if (count == 1 && !messages.leakedSeenOnce.empty()) return messages.leakedSeenOnce;
  std::u16string text = messages.leakedSeen;
  const std::size_t at = text.find(kCountPlaceholder);
  if (at == std::u16string::npos) return messages.leaked;
  return text.replace(at, kCountPlaceholder.size(), GroupedDecimal(count));
}
