#include "messages_language.h"

#include <cstdlib>

MessagesLanguage MessagesLanguageOf(std::string_view locale) {
  // The language part ends at the territory, the character set or the modifier.
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  return language == "zh" ? MessagesLanguage::kChinese : MessagesLanguage::kEnglish;
}

MessagesLanguage MessagesLanguageFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return MessagesLanguageOf(value);
  }
  return MessagesLanguage::kEnglish;
}
