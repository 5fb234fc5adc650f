#include <skinui/bk_string.h>

#include <functional>
#include <string_view>
#include <unordered_map>

#include <skinui/bk_resource.h>
#include <skinui/bk_values.h>
#include <skinui/bk_xml.h>
#include <platform/no_destructor.h>

namespace {

std::unordered_map<UINT, std::u16string>& StringTable() {
  static platform::NoDestructor<std::unordered_map<UINT, std::u16string>> table;
  return *table;
}

// Calls `take` with the id and text of every "s" entry of a "string" document; false when
// the text is no such document.
bool ReadStrings(const char* xml, const std::function<void(UINT, std::u16string)>& take) {
  TiXmlDocument document;
  if (!BkParseXml(document, xml)) return false;
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr || std::string_view(root->Value()) != "string") return false;
  for (const TiXmlElement* item = root->FirstChildElement("s"); item != nullptr;
       item = item->NextSiblingElement("s")) {
    const char* id = item->Attribute("id");
    if (id == nullptr) continue;
    take(static_cast<UINT>(BkDecimal(id)), BkUtf8ToUtf16(BkFirstTextOf(item)));
  }
  return true;
}

}  // namespace

BOOL BkString::Load() {
  return LoadResource(BKRES_STRINGS);
}

BOOL BkString::LoadResource(UINT resourceId) {
  std::string xml;
  if (!BkResource::LoadXml(resourceId, xml)) return FALSE;
  return LoadXmlText(xml.c_str());
}

BOOL BkString::LoadXmlText(const char* xml) {
  auto& table = StringTable();
  return ReadStrings(xml, [&](UINT id, std::u16string text) { table[id] = std::move(text); });
}

LPCWSTR BkString::Get(UINT id) {
  auto& table = StringTable();
  auto found = table.find(id);
  return found == table.end() ? nullptr : found->second.c_str();
}

std::u16string BkString::FindInResource(UINT resourceId, UINT id) {
  std::string xml;
  if (!BkResource::LoadXml(resourceId, xml)) return {};
  std::u16string found;
  ReadStrings(xml.c_str(), [&](UINT entry, std::u16string text) {
    if (entry == id) found = std::move(text);
  });
  return found;
}

// The search resumes at the index just past the marker as it stood before the replacement,
// so a replacement that contains a marker itself is never expanded again from its start. A
// string that repeats its own marker further along would still be expanded without end:
// the replacements stop after kMaxStringSubstitutions.
void BkString::Substitute(std::u16string& text) {
  static constexpr std::u16string_view kMarker = u"%str";
  static constexpr int kMaxStringSubstitutions = 1024;
  std::size_t search = 0;
  for (int replaced = 0; search <= text.size() && replaced < kMaxStringSubstitutions; ++replaced) {
    std::size_t start = text.find(kMarker, search);
    if (start == std::u16string::npos) return;
    std::size_t number = start + kMarker.size();
    int id = StrToIntW(text.c_str() + number);
    if (id <= 0) return;
    std::size_t close = text.find(u'%', number);
    if (close == std::u16string::npos) return;
    LPCWSTR replacement = Get(static_cast<UINT>(id));
    text.replace(start, close - start + 1, replacement == nullptr ? u"" : replacement);
    search = close + 1;
  }
}
