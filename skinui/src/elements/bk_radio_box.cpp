/*
 * Draws and measures a radio button with its text and keeps it registered in a named group.
 * Registration starts with a successful load, follows later changes of "group" and ends in the
 * destructor. The class never sets ELEM_CHECKED itself: a click goes to the registry, which gets
 * the element and its group name.
 */
#include <skinui/bk_radio_box.h>

#include <string_view>

#include <skinui/bk_values.h>
#include <skinui/bk_window_registry.h>

namespace {

constexpr int kGlyphSize = 12;
constexpr int kTextIndent = 14;
constexpr int kThemePart = 2;  // BP_RADIOBUTTON

}  // namespace

CBkRadioBox::~CBkRadioBox() {
  if (in_group_) BkWindowRegistry::RemoveFromGroup(this, group_);
}

BOOL CBkRadioBox::LoadFromXml(const TiXmlElement* element) {
  if (!CBkGlyphBox::LoadFromXml(element)) return FALSE;
  // Loading a second time must not enter the element twice, since the destructor removes it once.
  if (!in_group_) BkWindowRegistry::AddToGroup(this, group_);
  in_group_ = true;
  return TRUE;
}

HRESULT CBkRadioBox::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkGlyphBox::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  if (name == nullptr || std::string_view(name) != "group") return E_FAIL;
  // Leave the old group first so the destructor always finds this element where it is.
  if (in_group_) BkWindowRegistry::RemoveFromGroup(this, group_);
  // Before the load only the name is stored; LoadFromXml then joins the group under it.
  group_ = value == nullptr ? "" : value;
  if (in_group_) BkWindowRegistry::AddToGroup(this, group_);
  return S_OK;
}

BOOL CBkRadioBox::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_PAINT: {
      const RECT& rect = GetRect();
      RECT glyph{rect.left, 0, rect.left + kGlyphSize, 0};
      // Centres the square glyph vertically: with top 10 and bottom 30 it runs from 14 to 26.
      glyph.top = rect.top + (BkWrapSub(rect.bottom, rect.top) - kGlyphSize) / 2;
      glyph.bottom = glyph.top + kGlyphSize;
      PaintGlyphAndText(reinterpret_cast<HDC>(wparam), glyph, kThemePart, DFCS_BUTTONRADIO,
                        kTextIndent, DT_SINGLELINE);
      break;
    }
    case WM_NCCALCSIZE:
      MeasureWithGlyph(wparam, lparam, kTextIndent, kGlyphSize);
      break;
    case WM_LBUTTONUP:
      BkWindowRegistry::CheckInGroup(this, group_);
      break;
    default:
      return CBkGlyphBox::ProcessMessage(message, wparam, lparam, result);
  }
  SetHandled(TRUE);
  result = 0;
  return TRUE;
}
