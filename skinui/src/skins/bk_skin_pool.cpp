/*
 * Turns the skins XML into one shared table from name to skin object. Loading empties the table,
 * matches each element's tag against the known skin classes, lets the new skin read its own
 * element and stores it under its name. Get then looks names up in the same table.
 */
#include <memory>
#include <unordered_map>

#include <skinui/bk_resource.h>
#include <skinui/bk_skins.h>
#include <skinui/bk_xml.h>
#include <platform/no_destructor.h>

namespace {

std::unordered_map<std::string, std::unique_ptr<CBkSkinBase>>& SkinTable() {
  static platform::NoDestructor<std::unordered_map<std::string, std::unique_ptr<CBkSkinBase>>>
      table;
  return *table;
}

template <typename Skin>
CBkSkinBase* CreateIfTag(LPCSTR tag) {
  return std::string_view(tag) == Skin::kTagName ? new Skin() : nullptr;
}

}  // namespace

CBkSkinBase* BkSkinPool::Create(LPCSTR tag) {
  if (tag == nullptr) return nullptr;
  using Factory = CBkSkinBase* (*)(LPCSTR);
  static constexpr Factory kFactories[] = {
      CreateIfTag<CBkImageSkin>,         CreateIfTag<CBkSkinImgFrame>,  CreateIfTag<CBkSkinButton>,
      CreateIfTag<CBkSkinImgHorzExtend>, CreateIfTag<CBkSkinGradation>, CreateIfTag<CBkPngSkin>,
  };
  for (Factory factory : kFactories) {
    if (CBkSkinBase* skin = factory(tag)) return skin;
  }
  return nullptr;
}

BOOL BkSkinPool::Load() {
  std::string xml;
  if (!BkResource::LoadXml(BKRES_SKINS, xml)) return FALSE;
  return LoadXmlText(xml.c_str());
}

BOOL BkSkinPool::LoadXmlText(const char* xml) {
  auto& table = SkinTable();
  // Clearing comes before parsing, so pointers from earlier Get calls die here, and text that
  // fails to parse leaves the table empty.
  table.clear();
  TiXmlDocument document;
  if (!BkParseXml(document, xml)) return FALSE;
  const TiXmlElement* root = document.RootElement();
  // Another root name still counts as success, with no skins loaded.
  if (root == nullptr || std::string_view(root->Value()) != "skins") return TRUE;
  for (const TiXmlElement* item = root->FirstChildElement(); item != nullptr;
       item = item->NextSiblingElement()) {
    const char* name = item->Attribute("name");
    if (name == nullptr) continue;
    std::unique_ptr<CBkSkinBase> skin(Create(item->Value()));
    if (!skin) continue;
    skin->LoadFromXml(item);
    // A repeated name replaces the earlier skin and deletes it.
    table[name] = std::move(skin);
  }
  return TRUE;
}

CBkSkinBase* BkSkinPool::Get(const std::string& name) {
  auto& table = SkinTable();
  auto found = table.find(name);
  // The table keeps ownership, so callers must not delete the result.
  return found == table.end() ? nullptr : found->second.get();
}
