#include "messages_language.h"

#include <win32/windows.h>

MessagesLanguage MessagesLanguageOf(std::string_view locale) {
  // The language part ends at the territory, the character set or the modifier.
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  return language == "zh" ? MessagesLanguage::kChinese : MessagesLanguage::kEnglish;
}

// The same language the platform's own texts (the edit boxes' menu) are shown in.
MessagesLanguage MessagesLanguageFromEnvironment() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? MessagesLanguage::kChinese
                                                                   : MessagesLanguage::kEnglish;
}
