/*
 * Picks a control's text from a constant table, by row for the text and by column for the user's
 * interface language.
 */
#include "controls/system_strings.h"

#include <cstddef>

namespace platform::controls {
namespace {

struct Translations {
  LPCWSTR english;
  LPCWSTR simplified;
  LPCWSTR traditional;
};

// In SystemText's order; the mnemonics are those of the systems that show these texts.
constexpr Translations kTexts[] = {
    {u"&Undo", u"撤消(&U)", u"復原(&U)"},   {u"Cu&t", u"剪切(&T)", u"剪下(&T)"},
    {u"&Copy", u"复制(&C)", u"複製(&C)"},   {u"&Paste", u"粘贴(&P)", u"貼上(&P)"},
    {u"&Delete", u"删除(&D)", u"刪除(&D)"}, {u"Select &All", u"全选(&A)", u"全選(&A)"},
};

}  // namespace

LPCWSTR SystemString(SystemText text) {
  // The enumerator's value is the row, kCut being 1, so kTexts and SystemText must change
  // together.
  const Translations& t = kTexts[static_cast<std::size_t>(text)];
  const LANGID language = GetUserDefaultUILanguage();
  if (PRIMARYLANGID(language) != LANG_CHINESE) return t.english;
  const WORD sub = SUBLANGID(language);
  // Other Chinese sublanguages, Singapore's among them, fall through to simplified.
  const bool traditional = sub == SUBLANG_CHINESE_TRADITIONAL || sub == SUBLANG_CHINESE_HONGKONG ||
                           sub == SUBLANG_CHINESE_MACAU;
  return traditional ? t.traditional : t.simplified;
}

}  // namespace platform::controls
