/*
 * Gives an element its handle, state, text and message handling. Construction registers the
 * element and destruction removes it; a parent is held as a handle and looked up in the registry
 * at each use, so walks up the tree for visibility or disabling need that handle set first. Work
 * such as drawing, measuring, placing and showing arrives through SendElementMessage, which calls
 * the virtual ProcessMessage. Repaints travel the other way, as a notification to the host window.
 */
#include <skinui/bk_window.h>

#include <skinui/bk_notify.h>
#include <skinui/bk_skins.h>
#include <skinui/bk_window_registry.h>

CBkWindow::CBkWindow() {
  handle_ = BkWindowRegistry::Register(this);
}

CBkWindow::~CBkWindow() {
  BkWindowRegistry::Unregister(handle_);
}

LPCWSTR CBkWindow::GetText() {
  return text_.c_str();
}

BOOL CBkWindow::HasDynamicTip() {
  return FALSE;
}

LPCWSTR CBkWindow::GetToolTipText() {
  return tip_.c_str();
}

// A size taken from the content follows the new text, with the top left corner fixed. A "pos" of
// four items defines the size by itself, so the text does not change it.
HRESULT CBkWindow::SetText(LPCWSTR text) {
  text_ = text == nullptr ? std::u16string() : std::u16string(text);
  const bool auto_width = size_mode_ & SIZEMODE_WIDTH_AUTO;
  const bool auto_height = size_mode_ & SIZEMODE_HEIGHT_AUTO;
  if ((auto_width || auto_height) && pos_.count != 4) {
    SIZE size{0, 0};
    // With wparam 0 the size is output only, and measuring starts from the current rectangle.
    SendElementMessage(WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&size));
    if (auto_width) rect_.right = rect_.left + size.cx;
    if (auto_height) rect_.bottom = rect_.top + size.cy;
  }
  return S_OK;
}

void CBkWindow::ApplyCursor() {
  SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(style_.cursor)));
}

// A bit given in both add and remove ends up cleared. The return value is the state before the
// change.
DWORD CBkWindow::ChangeState(DWORD add, DWORD remove) {
  DWORD previous = state_;
  state_ = (state_ | add) & ~remove;
  return previous;
}

void CBkWindow::SetParentHandle(UINT parent) {
  parent_ = parent;
}

void CBkWindow::SetHostWindow(HWND host) {
  host_ = host;
}

UINT CBkWindow::HitTest(POINT point) {
  return PtInRect(&rect_, point) ? handle_ : 0;
}

// A state change shows if the skin draws its states differently or the style has any hover font or
// colour.
BOOL CBkWindow::RepaintsOnStateChange() {
  if (!style_.skinName.empty()) {
    CBkSkinBase* skin = BkSkinPool::Get(style_.skinName);
    if (skin != nullptr && !skin->IgnoreState()) return TRUE;
  }
  return style_.crHoverText != CLR_INVALID || style_.hoverFont != nullptr ||
         style_.crBgHover != CLR_INVALID;
}

BOOL CBkWindow::HoldsChildren() {
  return FALSE;
}

// A null region means paint unconditionally. The background goes first because the WM_PAINT
// handler draws on top of it.
BOOL CBkWindow::PaintInRegion(HDC dc, HRGN region) {
  if (region != nullptr && !RectInRegion(region, &rect_)) return FALSE;
  DrawBackground(dc);
  SendElementMessage(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  return TRUE;
}

BOOL CBkWindow::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  handled_ = TRUE;
  switch (message) {
    case WM_CREATE:
      result = 1;
      return TRUE;
    case WM_DESTROY:
      result = 0;
      return TRUE;
    case WM_PAINT:
      DrawElementText(reinterpret_cast<HDC>(wparam));
      result = 0;
      return TRUE;
    case WM_SHOWWINDOW:
      if (wparam)
        ChangeState(0, ELEM_HIDDEN);
      else
        ChangeState(ELEM_HIDDEN, 0);
      result = 0;
      return TRUE;
    case WM_WINDOWPOSCHANGED:
      if (lparam != 0) PlaceElement(*reinterpret_cast<const WINDOWPOS*>(lparam));
      result = 0;
      return TRUE;
    case WM_NCCALCSIZE:
      // With wparam nonzero the SIZE carries the available space in and the measured size out.
      if (lparam != 0) {
        SIZE* size = reinterpret_cast<SIZE*>(lparam);
        *size = MeasureElement(wparam ? size : nullptr);
      }
      result = 0;
      return TRUE;
    default:
      handled_ = FALSE;
      return FALSE;
  }
}

// handled_ is cleared first, so afterwards it tells about this message alone. A message nobody
// handles returns 0.
LRESULT CBkWindow::SendElementMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  handled_ = FALSE;
  LRESULT result = 0;
  ProcessMessage(message, wparam, lparam, result);
  return result;
}

CBkWindow* CBkWindow::GetParent() const {
  return BkWindowRegistry::GetWindow(parent_);
}

// A state bit on any ancestor counts for the whole branch below it, though the descendants' own
// bits stay untouched; IsVisible works the same way.
BOOL CBkWindow::IsDisabled() const {
  for (const CBkWindow* element = this; element != nullptr; element = element->GetParent()) {
    if (element->state_ & ELEM_DISABLED) return TRUE;
  }
  return FALSE;
}

BOOL CBkWindow::IsVisible() const {
  for (const CBkWindow* element = this; element != nullptr; element = element->GetParent()) {
    if (element->state_ & ELEM_HIDDEN) return FALSE;
  }
  return TRUE;
}

void CBkWindow::RequestRepaint(RECT rect) {
  if (!IsVisible() || host_ == nullptr || !IsWindow(host_)) return;
  BkRedrawNotify notify{};
  // An element has no window of its own, so the host tells the sender by the handle and id.
  notify.hdr.hwndFrom = nullptr;
  notify.hdr.idFrom = static_cast<UINT_PTR>(id_);
  notify.hdr.code = NOTIFY_REDRAWRECT;
  notify.handle = handle_;
  notify.rect = rect;
  SendMessageW(host_, WM_NOTIFY, static_cast<WPARAM>(id_), reinterpret_cast<LPARAM>(&notify));
}
