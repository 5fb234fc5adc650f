// The language of the program's texts, from the locale of messages: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty, as the C library picks it. Chinese for
// the zh locales (zh_CN, zh_TW, zh_HK.UTF-8, ...), English for every other one and when
// none is set.
#pragma once

#include <string_view>

enum class MessagesLanguage { kChinese, kEnglish };

MessagesLanguage MessagesLanguageOf(std::string_view locale);
MessagesLanguage MessagesLanguageFromEnvironment();
