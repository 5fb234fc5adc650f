#include "verdict_text.h"

#include <algorithm>

namespace {

bool IsHostCharacter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'.' || c == u'-' || c == u'_' || c == u':' || c == u'[' || c == u']';
}

bool IsSettingCharacter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

}  // namespace

std::u16string ServiceDisplayName(std::u16string_view serverAddress) {
  if (const std::size_t scheme = serverAddress.find(u"://"); scheme != std::u16string_view::npos)
    serverAddress.remove_prefix(scheme + 3);
  std::u16string name;
  for (char16_t c : serverAddress) {
    if (!IsHostCharacter(c)) break;
    name.push_back(c);
  }
  return name;
}

std::u16string GroupedCount(std::uint64_t count) {
  std::u16string digits;
  int inGroup = 0;
  do {
    if (inGroup == 3) {
      digits.push_back(u',');
      inGroup = 0;
    }
    digits.push_back(static_cast<char16_t>(u'0' + count % 10));
    ++inGroup;
    count /= 10;
  } while (count != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

std::u16string SettingNamedIn(std::u16string_view reason) {
  constexpr std::u16string_view kPrefix = u"CHECKPASS_";
  const std::size_t at = reason.find(kPrefix);
  if (at == std::u16string_view::npos) return {};
  std::size_t end = at + kPrefix.size();
  while (end < reason.size() && IsSettingCharacter(reason[end])) ++end;
  return std::u16string(reason.substr(at, end - at));
}

std::u16string FillMessage(std::u16string_view markup, std::u16string_view first,
                           std::u16string_view second) {
  std::u16string filled;
  for (std::size_t i = 0; i < markup.size(); ++i) {
    if (markup[i] == u'%' && i + 1 < markup.size() &&
        (markup[i + 1] == u'1' || markup[i + 1] == u'2')) {
      filled.append(markup[i + 1] == u'1' ? first : second);
      ++i;
    } else {
      filled.push_back(markup[i]);
    }
  }
  return filled;
}
