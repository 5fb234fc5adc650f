// The XML layout, over the program's own skins, styles and strings: any "layer" document is
// loaded, placed at 320 x 200 and at a tiny rectangle, painted whole and clipped, and hit
// by the mouse (hover, press, release) across the window, then painted again in the states
// that left behind.
//
// Beyond "no crash": a clipped paint changes no pixel outside its region; a layout that
// does not load leaves the view as empty as before.
#include <cstdint>
#include <string>

#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/skin_session.h"

namespace {

constexpr const char* kTarget = "layout";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::StartSkinSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string xml = fuzzing::Terminated({reinterpret_cast<const char*>(data), size});
  fuzzing::FuzzView view;
  if (!view.LoadLayoutXml(xml.c_str())) {
    fuzzing::Expect(!view.IsLayoutLoaded(), kTarget, "a refused layout counts as loaded");
    return 0;
  }
  fuzzing::PaintEverywhere(view, kTarget);
  fuzzing::ClickAcross(view);
  fuzzing::PaintEverywhere(view, kTarget);
  return 0;
}
