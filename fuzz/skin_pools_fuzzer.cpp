// The skin, style and string pools from any XML: three documents (skins, style classes,
// strings, separated by NUL bytes) are loaded over the program's own, every skin they name
// is drawn in every state into rectangles of several sizes, every class and string they
// name is looked up, and the main layout is painted with them. The program's tables are
// put back afterwards.
//
// Beyond "no crash": drawing never changes a skin (its size and whether it has states), and
// a clipped paint of the window changes no pixel outside its region.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <skinui/bk_resource.h>
#include <skinui/bk_skin_base.h>
#include <skinui/bk_skins.h>
#include <skinui/bk_string.h>
#include <skinui/bk_style.h>
#include <skinui/bk_xml.h>

#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/skin_session.h"
#include "tests/support/memory_canvas.h"

namespace {

constexpr const char* kTarget = "skin_pools";

// The value of the attribute on every element below the document's root element.
std::vector<std::string> AttributeValues(const std::string& xml, const char* name) {
  std::vector<std::string> values;
  TiXmlDocument document;
  BkParseXml(document, xml.c_str());
  const TiXmlElement* root = document.RootElement();
  if (!root) return values;
  for (const TiXmlElement* child = root->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    if (const char* value = child->Attribute(name)) values.emplace_back(value);
  }
  return values;
}

void DrawSkin(CBkSkinBase& skin) {
  static testsupport::MemoryCanvas canvas(64, 48);
  const SIZE size = skin.GetSkinSize();
  const BOOL ignores_state = skin.IgnoreState();
  // Natural-size pictures and corners reach past small rectangles, as the skins draw them.
  const RECT rects[] = {{8, 6, 56, 42},  {20, 20, 21, 21},   {30, 10, 30, 40},
                        {40, 30, 10, 5}, {-20, -20, 90, 70}, {60, 44, 200, 300}};
  for (const RECT& rect : rects) {
    for (DWORD state : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 16u, 31u, 100u, 0xFFFFFFFFu}) {
      skin.Draw(canvas.dc(), rect, state);
    }
  }
  const SIZE after = skin.GetSkinSize();
  fuzzing::Expect(after.cx == size.cx && after.cy == size.cy && skin.IgnoreState() == ignores_state,
                  kTarget, "drawing changed a skin");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::StartSkinSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  const std::string skins(input.Until('\0'));
  const std::string styles(input.Until('\0'));
  const std::string strings(input.Until('\0'));

  BkSkinPool::LoadXmlText(skins.c_str());
  BkStylePool::LoadXmlText(styles.c_str());
  BkString::LoadXmlText(strings.c_str());

  for (const std::string& name : AttributeValues(skins, "name")) {
    if (CBkSkinBase* skin = BkSkinPool::Get(name)) DrawSkin(*skin);
  }
  for (const std::string& name : AttributeValues(styles, "name")) BkStylePool::Get(name);
  for (const std::string& id : AttributeValues(strings, "id")) {
    const UINT number = static_cast<UINT>(std::strtoul(id.c_str(), nullptr, 10));
    BkString::Get(number);
  }

  // The program's window, drawn with whatever the documents made of its classes and skins.
  fuzzing::FuzzView view;
  if (view.LoadLayoutResource(BKRES_MAIN_LAYOUT)) {
    fuzzing::PaintEverywhere(view, kTarget);
    fuzzing::ClickAcross(view);
  }
  fuzzing::LoadProgramTables();
  return 0;
}
