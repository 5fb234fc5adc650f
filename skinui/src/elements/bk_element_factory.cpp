/*
 * Creates an element from its layout tag by searching a constant table of tag and maker pairs.
 * Each pair comes from the element class itself, through its kTagName and a function that
 * allocates it. The result is a raw pointer from new, so the caller has to take ownership.
 */
#include <skinui/bk_element_factory.h>

#include <string_view>

#include <skinui/bk_check_box.h>
#include <skinui/bk_container.h>
#include <skinui/bk_icon_wnd.h>
#include <skinui/bk_image_wnd.h>
#include <skinui/bk_line.h>
#include <skinui/bk_progress.h>
#include <skinui/bk_radio_box.h>
#include <skinui/bk_real_wnd.h>
#include <skinui/bk_rich_text.h>
#include <skinui/bk_tab_ctrl.h>
#include <skinui/bk_text_elements.h>

namespace {

using Maker = CBkWindow* (*)();

struct ElementClass {
  std::string_view tag;
  Maker make;
};

template <typename Element>
constexpr ElementClass Entry() {
  // The lambda captures nothing, which lets it convert to the plain function pointer in Maker.
  return ElementClass{Element::kTagName, [] { return static_cast<CBkWindow*>(new Element()); }};
}

// In the order the tags are tried. "list", "item", "scroll" and "scrollbt" are not made.
constexpr ElementClass kElementClasses[] = {
    Entry<CBkDialog>(),        Entry<CBkStatic>(),
    Entry<CBkButton>(),        Entry<CBkImageWnd>(),
    Entry<CBkProgress>(),      Entry<CBkImageBtnWnd>(),
    Entry<CBkRealWnd>(),       Entry<CBkLine>(),
    Entry<CBkCheckBox>(),      Entry<CBkIconWnd>(),
    Entry<CBkTabCtrl>(),       Entry<CBkRadioBox>(),
    Entry<CBkRichText>(),      Entry<CBkLink>(),
    Entry<CBkWtlEditWapper>(), Entry<CBkWtlListCtrlWapper>(),
};

}  // namespace

CBkWindow* CreateElement(LPCSTR tag) {
  // A string_view must not be built from a null pointer.
  if (tag == nullptr) return nullptr;
  const std::string_view wanted(tag);
  for (const ElementClass& entry : kElementClasses) {
    // The match is exact, including case, and an unknown tag ends in null.
    if (entry.tag == wanted) return entry.make();
  }
  return nullptr;
}
