#include <skinui/bk_string.h>

#include <unordered_map>

#include <skinui/bk_resource.h>
#include <skinui/bk_values.h>
#include <skinui/bk_xml.h>

namespace {

std::unordered_map<UINT, std::u16string>& StringTable() {
  static auto* table = new std::unordered_map<UINT, std::u16string>();
  return *table;
}

}  // namespace

BOOL BkString::Load() {
  std::string xml;
  if (!BkResource::LoadXml(BKRES_STRINGS, xml)) return FALSE;
  return LoadXmlText(xml.c_str());
}

BOOL BkString::LoadXmlText(const char* xml) {
  TiXmlDocument document;
  if (!BkParseXml(document, xml)) return FALSE;
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr || std::string_view(root->Value()) != "string") return FALSE;
  for (const TiXmlElement* item = root->FirstChildElement("s"); item != nullptr;
       item = item->NextSiblingElement("s")) {
    const char* id = item->Attribute("id");
    if (id == nullptr) continue;
    StringTable()[static_cast<UINT>(BkDecimal(id))] = BkUtf8ToUtf16(BkFirstTextOf(item));
  }
  return TRUE;
}

LPCWSTR BkString::Get(UINT id) {
  auto& table = StringTable();
  auto found = table.find(id);
  return found == table.end() ? nullptr : found->second.c_str();
}
