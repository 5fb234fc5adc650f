/*
 * Makes an image element into a button whose picture follows its state, optionally as one of a
 * group. Loading enters it in the window registry under its group name, a later "group" change
 * moves it, and the destructor takes it out. A click only asks the registry to check it within the
 * group.
 */
#include <skinui/bk_image_wnd.h>

#include <string_view>

#include <skinui/bk_window_registry.h>

CBkImageBtnWnd::~CBkImageBtnWnd() {
  // The flag is set only after a successful load, so an element that never joined is not removed.
  if (in_group_) BkWindowRegistry::RemoveFromGroup(this, group_);
}

BOOL CBkImageBtnWnd::LoadFromXml(const TiXmlElement* element) {
  if (!CBkImageWnd::LoadFromXml(element)) return FALSE;
  BkWindowRegistry::AddToGroup(this, group_);
  in_group_ = true;
  return TRUE;
}

HRESULT CBkImageBtnWnd::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkImageWnd::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  if (name != nullptr && std::string_view(name) == "group") {
    // Leave the old group first so the destructor always finds this element where it is.
    if (in_group_) BkWindowRegistry::RemoveFromGroup(this, group_);
    group_ = value == nullptr ? "" : value;
    if (in_group_) BkWindowRegistry::AddToGroup(this, group_);
    return S_OK;
  }
  return E_FAIL;
}

BOOL CBkImageBtnWnd::RepaintsOnStateChange() {
  return TRUE;
}

// The first matching state wins: disabled, pushed, hover, then checked. Hovered and checked gives
// 2, hovered alone 1. Checked alone gives 2 with a group name and 0 without one.
DWORD CBkImageBtnWnd::PictureForState() const {
  const DWORD state = GetState();
  if (state & ELEM_DISABLED) return 3;
  if (state & ELEM_PUSHED) return 2;
  if (state & ELEM_HOVER) return (state & ELEM_CHECKED) ? 2 : 1;
  return (!group_.empty() && (state & ELEM_CHECKED)) ? 2 : 0;
}

BOOL CBkImageBtnWnd::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_PAINT: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      if (GetSkin() != nullptr) GetSkin()->Draw(dc, GetRect(), PictureForState());
      if (!GetInnerText().empty()) DrawElementText(dc);
      break;
    }
    case WM_LBUTTONUP:
      if (!group_.empty()) BkWindowRegistry::CheckInGroup(this, group_);
      break;
    default:
      return CBkImageWnd::ProcessMessage(message, wparam, lparam, result);
  }
  SetHandled(TRUE);
  result = 0;
  return TRUE;
}
