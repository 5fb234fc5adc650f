/*
 * Fills the count into the leaked message, or gives the plain one when the text lacks the
 * placeholder.
 */
#include "check_messages.h"

#include "verdict_text.h"

namespace {

constexpr std::u16string_view kCountPlaceholder = u"%count%";

}  // namespace

std::u16string LeakedMessageWithCount(const CheckMessages& messages, UINT64 count) {
  // Without a singular text, a count of 1 takes the general form.
  if (count == 1 && !messages.leakedSeenOnce.empty()) return messages.leakedSeenOnce;
  std::u16string text = messages.leakedSeen;
  const std::size_t at = text.find(kCountPlaceholder);
  if (at == std::u16string::npos) return messages.leaked;
  return text.replace(at, kCountPlaceholder.size(), GroupedCount(count));
}
