#include "program_strings.h"

#include <algorithm>

#include <skinui/bk_resource.h>
#include <skinui/bk_string.h>

namespace {

std::u16string StringOfTable(UINT id) {
  LPCWSTR text = BkString::Get(id);
  // Building a string from a null pointer is undefined, so a missing text becomes an empty one.
  return text ? std::u16string(text) : std::u16string();
}

}  // namespace

void LoadProgramStrings(MessagesLanguage language) {
  BkString::Load();
  if (language == MessagesLanguage::kEnglish) BkString::LoadResource(kEnglishStringsResource);
}

CheckMessages CheckMessagesFromStringTable() {
  return CheckMessages{
      StringOfTable(kStringNotLeaked),          StringOfTable(kStringLeaked),
      StringOfTable(kStringNetworkError),       StringOfTable(kStringPasswordMissing),
      StringOfTable(kStringDigestMissing),      StringOfTable(kStringAbout),
      StringOfTable(kStringQueryRunning),       StringOfTable(kStringNotLeakedCounted),
      StringOfTable(kStringSettingWrong),       StringOfTable(kStringUnreachable),
      StringOfTable(kStringIdentityUnverified), StringOfTable(kStringUnusableAnswer),
      StringOfTable(kStringLeakedSeen),         StringOfTable(kStringLeakedSeenOnce)};
}

std::vector<std::u16string> MainWindowTitles() {
  std::vector<std::u16string> titles;
  for (UINT resource : {static_cast<UINT>(BKRES_STRINGS), kEnglishStringsResource}) {
    std::u16string title = BkString::FindInResource(resource, kStringMainWindowTitle);
    if (!title.empty() && std::find(titles.begin(), titles.end(), title) == titles.end())
      titles.push_back(std::move(title));
  }
  return titles;
}
