/*
 * Turns attribute text into BkStyle values and keeps named styles in a process-wide table. Loading
 * clears the table, seeds a default style under the empty name, then fills an entry for each named
 * "class" element through LoadFromXml. Looking up an unknown name gives the empty-name style.
 * References returned by Get last until the next load clears the table.
 */
#include <skinui/bk_style.h>

#include <cstring>
#include <unordered_map>

#include <skinui/bk_font_pool.h>
#include <skinui/bk_resource.h>
#include <skinui/bk_values.h>
#include <skinui/bk_xml.h>
#include <platform/no_destructor.h>

HRESULT BkStyle::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL) {
  const std::string_view key(name == nullptr ? "" : name);
  // The strcmp calls below must not receive null; as an empty string the value also gives 0 for
  // numbers and colours.
  if (value == nullptr) value = "";
  if (key == "crbg")
    crBg = ParseColor(value);
  else if (key == "crbghover")
    crBgHover = ParseColor(value);
  else if (key == "crtext")
    crText = ParseColor(value);
  else if (key == "crhover")
    crHoverText = ParseColor(value);
  else if (key == "crdisabled")
    crDisabledText = ParseColor(value);
  else if (key == "crchecked")
    crCheckedText = ParseColor(value);
  else if (key == "textmode")
    textMode = ParseHex(value);
  else if (key == "font")
    font = BkFontPool::GetFont(ParseFontKey(value));
  else if (key == "hoverfont")
    hoverFont = BkFontPool::GetFont(ParseFontKey(value));
  else if (key == "checkedfont")
    checkedFont = BkFontPool::GetFont(ParseFontKey(value));
  else if (key == "x-margin")
    xMargin = BkDecimal(value);
  else if (key == "y-margin")
    yMargin = BkDecimal(value);
  else if (key == "margin")
    xMargin = yMargin = BkDecimal(value);
  else if (key == "spacing")
    spacing = BkDecimal(value);
  else if (key == "linespacing")
    lineSpacing = BkDecimal(value);
  else if (key == "cursor") {
    // An unknown cursor name keeps the previous cursor and reports failure.
    if (std::strcmp(value, "hand") == 0)
      cursor = 32649;  // IDC_HAND
    else if (std::strcmp(value, "arrow") == 0)
      cursor = 32512;  // IDC_ARROW
    else
      return E_FAIL;
  } else if (key == "skin")
    skinName = value;
  else if (key == "name")
    className = value;
  else
    return E_FAIL;
  return S_OK;
}

namespace {

std::unordered_map<std::string, BkStyle>& StyleTable() {
  static platform::NoDestructor<std::unordered_map<std::string, BkStyle>> table;
  return *table;
}

}  // namespace

BOOL BkStylePool::Load() {
  std::string xml;
  if (!BkResource::LoadXml(BKRES_STYLES, xml)) return FALSE;
  return LoadXmlText(xml.c_str());
}

BOOL BkStylePool::LoadXmlText(const char* xml) {
  auto& table = StyleTable();
  // Cleared before parsing, so text that fails to parse leaves just the default style, not the
  // earlier ones.
  table.clear();
  table.emplace(std::string(), BkStyle());
  TiXmlDocument document;
  if (!BkParseXml(document, xml)) return FALSE;
  const TiXmlElement* root = document.RootElement();
  // Well-formed XML with another root still counts as loaded, but adds no classes.
  if (root == nullptr || std::string_view(root->Value()) != "style") return TRUE;
  for (const TiXmlElement* item = root->FirstChildElement("class"); item != nullptr;
       item = item->NextSiblingElement("class")) {
    const char* name = item->Attribute("name");
    if (name == nullptr) continue;
    // A repeated name reuses its entry: if the first class sets crbg and font and the second only
    // font, the first crbg stays.
    table[name].LoadFromXml(item);
  }
  return TRUE;
}

const BkStyle& BkStylePool::Get(const std::string& name) {
  auto& table = StyleTable();
  auto found = table.find(name);
  if (found != table.end()) return found->second;
  // Creates the default style if nothing has been loaded yet, so there is something to refer to.
  return table.try_emplace(std::string()).first->second;
}
