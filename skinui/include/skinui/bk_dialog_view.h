// The dialog view: the child window that hosts a skinned window's element tree.
#pragma once

#include <win32/atl.h>
#include <win32/commctrl.h>

#include <skinui/bk_view.h>

// The window side of the view over the element side in CBkViewImpl. `TSection` is the
// section class the element side holds (CBkDialog).
template <class T, class TSection = CBkDialog,
          class TWinTraits =
              ATL::CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP, 0>>
class CBkDialogViewImpl : public ATL::CWindowImpl<T, ATL::CWindow, TWinTraits>, public CBkViewImpl {
  using WindowBase = ATL::CWindowImpl<T, ATL::CWindow, TWinTraits>;

 public:
  // CS_DBLCLKS makes Windows send WM_LBUTTONDBLCLK in place of the second WM_LBUTTONDOWN; without
  // it a double click would not reach OnLButtonDblClk.
  DECLARE_WND_CLASS_EX(nullptr, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

  // Creates the view window once, as a child of `parent` with control id `id`.
  HWND Create(HWND parent, UINT id = BKVIEW_CTRL_ID) {
    // A repeated call returns the live window and ignores the new parent and id; IsWindow keeps a
    // stale handle from counting as live.
    if (this->m_hWnd && ::IsWindow(this->m_hWnd)) return this->m_hWnd;
    RECT empty{0, 0, 0, 0};
    const std::u16string& title = GetTitle();
    // Zero for both style arguments makes ATL take the styles from TWinTraits.
    HWND view = WindowBase::Create(parent, &empty, title.c_str(), 0, 0, id, nullptr);
    if (!view) return nullptr;
    // Creation already sends messages such as WM_SIZE, so handlers can run before the element side
    // is given the window here.
    AttachViewWindow(view);
    CreateToolTip();
    return view;
  }

  BEGIN_MSG_MAP(CBkDialogViewImpl)
  MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, kLastRelayedMouseMessage, OnRelayMouse)
  MESSAGE_HANDLER(WM_SIZE, OnSize)
  MESSAGE_HANDLER(WM_PRINT, OnPrint)
  MESSAGE_HANDLER(WM_PAINT, OnPaint)
  MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
  MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
  MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
  MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
  MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
  MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
  MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDblClk)
  MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
  MESSAGE_HANDLER(WM_SETFOCUS, OnFocusChange)
  MESSAGE_HANDLER(WM_KILLFOCUS, OnFocusChange)
  MESSAGE_HANDLER(WM_UPDATEUISTATE, OnUpdateUiState)
  MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
  MESSAGE_HANDLER(WM_COMMAND, OnPassToOwner)
  REFLECT_NOTIFICATIONS()
  END_MSG_MAP()

 private:
  // The mouse messages the tooltip hears of: WM_MOUSEMOVE to the X-button double click.
  static constexpr UINT kLastRelayedMouseMessage = 0x020D;

  // The macros keep the sign, needed when a captured mouse leaves the view: x = -5 stays -5, where
  // LOWORD would give 65531.
  static POINT PointOf(LPARAM lparam) { return {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }

  LRESULT OnRelayMouse(UINT message, WPARAM wparam, LPARAM lparam, BOOL& handled) {
    RelayToToolTip(message, wparam, lparam);
    handled = FALSE;
    return 0;
  }
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    OnViewSize();
    return 0;
  }
  LRESULT OnPrint(UINT, WPARAM wparam, LPARAM, BOOL&) {
    PaintInto(reinterpret_cast<HDC>(wparam));
    return 0;
  }
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(this->m_hWnd, &paint);
    PaintInto(dc);
    ::EndPaint(this->m_hWnd, &paint);
    return 0;
  }
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    DeleteBackBuffer();
    return 0;
  }
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
  LRESULT OnMouseMove(UINT, WPARAM wparam, LPARAM lparam, BOOL&) {
    OnViewMouseMove(wparam, PointOf(lparam));
    return 0;
  }
  LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    OnViewMouseLeave();
    return 0;
  }
  LRESULT OnLButtonDown(UINT, WPARAM wparam, LPARAM lparam, BOOL&) {
    OnViewLButtonDown(wparam, PointOf(lparam));
    return 0;
  }
  LRESULT OnLButtonUp(UINT, WPARAM wparam, LPARAM lparam, BOOL&) {
    OnViewLButtonUp(wparam, PointOf(lparam));
    return 0;
  }
  LRESULT OnLButtonDblClk(UINT, WPARAM, LPARAM lparam, BOOL&) {
    OnViewLButtonDblClk(PointOf(lparam));
    return 0;
  }
  LRESULT OnSetCursor(UINT, WPARAM, LPARAM, BOOL&) {
    OnViewSetCursor();
    return TRUE;
  }
  LRESULT OnFocusChange(UINT, WPARAM, LPARAM, BOOL& handled) {
    OnViewFocusChanged();
    handled = FALSE;
    return 0;
  }
  LRESULT OnUpdateUiState(UINT message, WPARAM wparam, LPARAM lparam, BOOL&) {
    const LRESULT result = this->DefWindowProc(message, wparam, lparam);
    OnViewUiStateChanged();
    return result;
  }
  LRESULT OnNotify(UINT message, WPARAM wparam, LPARAM lparam, BOOL& handled) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    if (header->code == NOTIFY_REDRAWRECT) {
      InvalidateRectangle(reinterpret_cast<const BkRedrawNotify*>(lparam)->rect);
      return 0;
    }
    if (header->code == static_cast<UINT>(NM_CUSTOMDRAW))
      return this->ReflectNotifications(message, wparam, lparam, handled);
    return OnPassToOwner(message, wparam, lparam, handled);
  }
  LRESULT OnPassToOwner(UINT message, WPARAM wparam, LPARAM lparam, BOOL&) {
    return ::SendMessageW(this->GetParent(), message, wparam, lparam);
  }
};

class CBkDialogView : public CBkDialogViewImpl<CBkDialogView, CBkDialog> {};
