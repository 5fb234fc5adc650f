/*
 * Lays out a dialog and its children on WM_WINDOWPOSCHANGED: the dialog takes its own rectangle
 * first, because each child is then placed against that rectangle and passes the message on to its
 * own content.
 */
#include <skinui/bk_container.h>
#include <skinui/bk_values.h>

BOOL CBkDialog::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (message == WM_WINDOWPOSCHANGED) {
    if (lparam != 0) PlaceElement(*reinterpret_cast<const WINDOWPOS*>(lparam));
    PlaceChildren();
    SetHandled(TRUE);
    result = 0;
    return TRUE;
  }
  return CBkPanel::ProcessMessage(message, wparam, lparam, result);
}

void CBkDialog::PlaceChildren() {
  PlaceAllChildren();
}

void CBkDialog::PlaceAllChildren() {
  for (std::size_t i = 0; i < GetChildCount(); ++i) PlaceChild(GetChild(i));
}

void CBkDialog::PlaceChild(CBkWindow* child) {
  if (child == nullptr) return;
  const RECT& own = GetRect();
  const BkStyle& style = GetStyle();
  // Wrapping arithmetic keeps absurd margins or coordinates from overflowing a signed int.
  const RECT content{BkWrapAdd(own.left, style.xMargin), BkWrapAdd(own.top, style.yMargin),
                     BkWrapSub(own.right, style.xMargin), BkWrapSub(own.bottom, style.yMargin)};
  const BkPosSpec& pos = child->GetPosSpec();
  WINDOWPOS position{};
  position.x = pos.items[0].Resolve(content.left, content.right);
  position.y = pos.items[1].Resolve(content.top, content.bottom);
  // The child is offered the whole content size, not what remains beyond x: with edges 0 and 200
  // and xMargin 10, cx is 180 wherever x lands.
  position.cx = BkWrapSub(content.right, content.left);
  position.cy = BkWrapSub(content.bottom, content.top);
  child->SendElementMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
}
