// ShowScrollBar: a window's standard scroll bars are its WS_HSCROLL and WS_VSCROLL style
// bits; the controls that have bars draw them from those bits.
#include <win32/windows.h>

BOOL WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DWORD bits = 0;
  switch (bar) {
    case SB_HORZ:
      bits = WS_HSCROLL;
      break;
    case SB_VERT:
      bits = WS_VSCROLL;
      break;
    case SB_BOTH:
      bits = WS_HSCROLL | WS_VSCROLL;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;  // no scroll bar controls
  }
  const auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  const DWORD wanted = show ? (style | bits) : (style & ~bits);
  if (wanted == style) return TRUE;
  SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}
