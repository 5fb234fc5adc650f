// The user's interface language, from the locale the environment names for messages
// (LC_ALL, then LC_MESSAGES, then LANG): Chinese for zh_*, English otherwise. Read on every
// call, so that it follows the environment a test sets.
#include <cstdlib>
#include <string_view>

#include <win32/kernel.h>

namespace {

std::string_view MessagesLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "C";
}

}  // namespace

LANGID WINAPI GetUserDefaultUILanguage() {
  const std::string_view locale = MessagesLocale();
  if (locale.substr(0, 2) != "zh" ||
      (locale.size() > 2 && locale[2] != '_' && locale[2] != '.' && locale[2] != '@'))
    return MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  const std::string_view region = locale.size() >= 5 ? locale.substr(3, 2) : std::string_view();
  if (region == "TW") return MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL);
  if (region == "HK") return MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG);
  if (region == "MO") return MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_MACAU);
  if (region == "SG") return MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE);
  return MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
}
