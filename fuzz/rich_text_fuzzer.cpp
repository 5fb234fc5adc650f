// Rich-text markup in the program's real main window: any markup is set into its message
// area (element 1010), painted, every link it lays out is hovered and pressed, and the
// window is painted again in that state.
//
// Beyond "no crash": markup that is refused keeps the old content.
#include <cstdint>
#include <string>

#include <tinyxml.h>

#include <skinui/bk_resource.h>
#include <skinui/bk_rich_text.h>

#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/skin_session.h"

namespace {

constexpr const char* kTarget = "rich_text";
constexpr int kMessageArea = 1010;

std::string Printed(const TiXmlElement& markup) {
  TiXmlPrinter printer;
  markup.Accept(&printer);
  return printer.CStr();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::StartSkinSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::FuzzView* view = [] {
    auto* loaded = new fuzzing::FuzzView;
    if (!loaded->LoadLayoutResource(BKRES_MAIN_LAYOUT))
      fuzzing::PropertyFailed(kTarget, "no layout");
    return loaded;
  }();
  auto* rich = static_cast<CBkRichText*>(view->FindElement(kMessageArea));
  fuzzing::Expect(rich != nullptr, kTarget, "no message area");

  const std::string markup = fuzzing::Terminated({reinterpret_cast<const char*>(data), size});
  const std::string before = Printed(rich->GetMarkup());
  if (!view->SetRichText(kMessageArea, markup.c_str())) {
    fuzzing::Expect(Printed(rich->GetMarkup()) == before, kTarget,
                    "refused markup changed the content");
    return 0;
  }
  fuzzing::PaintEverywhere(*view, kTarget);
  for (const BkRichLink& link : rich->GetLinks()) {
    const RECT& r = link.rect;
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    view->MoveTo(centre);
    view->ClickAt(centre);
  }
  fuzzing::PaintEverywhere(*view, kTarget);
  view->Leave();
  return 0;
}
