/*
 * Ties a layout element to a real child control of the hosting window, found by its control id.
 * Position changes and show or hide messages reaching the element are passed on to that control,
 * which does its own painting. After a move the host is told the new rectangle through WM_NOTIFY.
 */
#include <skinui/bk_real_wnd.h>

#include <string_view>

#include <skinui/bk_values.h>

HRESULT CBkRealWnd::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkWindow::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  if (name != nullptr && std::string_view(name) == "ctrlid") {
    ctrl_id_ = BkDecimal(value);
    return S_OK;
  }
  return E_FAIL;
}

BOOL CBkRealWnd::RepaintsOnStateChange() {
  return FALSE;
}

// Looked up afresh at each call, so a control created after the layout is still found. Null means
// there is no host or no child with this id.
HWND CBkRealWnd::GetHostedHwnd() {
  return GetHostWindow() != nullptr ? GetDlgItem(GetHostWindow(), ctrl_id_) : nullptr;
}

void CBkRealWnd::ShowHostedWindow(BOOL show) {
  ShowWindow(GetHostedHwnd(), show ? SW_SHOW : SW_HIDE);
}

void CBkRealWnd::ShowControlWhenVisible(HWND control) const {
  if (control != nullptr && IsWindow(control)) ShowWindow(control, IsVisible() ? SW_SHOW : SW_HIDE);
}

BOOL CBkRealWnd::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_WINDOWPOSCHANGED:
      PlaceHostedWindow(wparam, lparam, result);
      return TRUE;
    case WM_SHOWWINDOW:
      ShowFromState(wparam != 0);
      SetHandled(TRUE);
      result = 0;
      return TRUE;
    case WM_PAINT:
      // The real window paints itself.
      SetHandled(TRUE);
      result = 0;
      return TRUE;
    case WM_DESTROY:
      // Hidden only: the hosting window destroys its children.
      ShowWindow(GetHostedHwnd(), SW_HIDE);
      SetHandled(TRUE);
      result = 0;
      return TRUE;
    default:
      return CBkWindow::ProcessMessage(message, wparam, lparam, result);
  }
}

void CBkRealWnd::PlaceHostedWindow(WPARAM wparam, LPARAM lparam, LRESULT& result) {
  // This has to be a copy: the base call below can change the element's rectangle, and a reference
  // would always equal the new one.
  const RECT before = GetRect();
  CBkWindow::ProcessMessage(WM_WINDOWPOSCHANGED, wparam, lparam, result);
  const RECT& after = GetRect();
  // Without a change there is no notification and no repaint.
  if (EqualRect(&before, &after)) return;

  HWND hosted = GetHostedHwnd();
  SetWindowPos(hosted, HWND_TOP, after.left, after.top, BkWrapSub(after.right, after.left),
               BkWrapSub(after.bottom, after.top), SWP_NOREDRAW);

  HWND host = GetHostWindow();
  const int host_id = host != nullptr ? GetDlgCtrlID(host) : 0;
  // The record can live on the stack because SendMessageW returns only after the host has handled
  // it. The host is notified even when the control itself does not exist.
  BkRealWndMovedNotify notify{};
  notify.hdr.hwndFrom = host;
  notify.hdr.idFrom = static_cast<UINT_PTR>(host_id);
  notify.hdr.code = NOTIFY_REALWND_MOVED;
  notify.id = static_cast<UINT>(GetId());
  notify.rect = after;
  if (host != nullptr)
    SendMessageW(host, WM_NOTIFY, static_cast<WPARAM>(host_id), reinterpret_cast<LPARAM>(&notify));

  // The move did not redraw: the window repaints itself in full at its new place. (A null
  // window here would invalidate every window.)
  if (hosted == nullptr) return;
  InvalidateRect(hosted, nullptr, TRUE);
  // This second call moves and resizes nothing; it makes the control recalculate its frame.
  UINT flags = SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  // Added only for a visible control, so that a hidden one is not brought up by a move.
  if (IsWindowVisible(hosted)) flags |= SWP_SHOWWINDOW;
  SetWindowPos(hosted, nullptr, 0, 0, 0, 0, flags);
}

void CBkRealWnd::ShowFromState(BOOL show) {
  if (show) {
    // The element's own state is updated even under a hidden parent; only the real window waits,
    // as it would otherwise appear on top of a layout that is not shown.
    ChangeState(0, ELEM_HIDDEN);
    const CBkWindow* parent = GetParent();
    if (parent == nullptr || parent->IsVisible()) ShowHostedWindow(TRUE);
  } else {
    ChangeState(ELEM_HIDDEN, 0);
    ShowHostedWindow(FALSE);
  }
}
