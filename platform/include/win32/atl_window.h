// CWindow: a thin wrapper over a window handle with the member forms of the window
// functions.
#pragma once

#include <string>

#include <win32/windows.h>

namespace ATL {

// Holds the handle without owning the window: there is no destructor, so copies are cheap, may
// refer to the same window, and leave it alive when they go.
class CWindow {
 public:
  HWND m_hWnd = nullptr;
  // Stands in for a missing rectangle; Create recognises it by left alone.
  static inline RECT rcDefault{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

  CWindow(HWND hwnd = nullptr) : m_hWnd(hwnd) {}  // NOLINT: converts as the framework expects
  CWindow& operator=(HWND hwnd) {
    m_hWnd = hwnd;
    return *this;
  }
  operator HWND() const { return m_hWnd; }
  void Attach(HWND hwnd) { m_hWnd = hwnd; }
  // Gives up the handle without touching the window.
  HWND Detach() {
    HWND hwnd = m_hWnd;
    m_hWnd = nullptr;
    return hwnd;
  }

  HWND Create(LPCWSTR class_name, HWND parent, const RECT* rect = nullptr, LPCWSTR name = nullptr,
              DWORD style = 0, DWORD ex_style = 0, UINT_PTR id = 0, LPVOID param = nullptr) {
    const RECT& r = rect ? *rect : rcDefault;
    // With CW_USEDEFAULT in left, right - left would overflow and is no size, so the width and
    // height are passed as CW_USEDEFAULT too.
    const bool by_default = r.left == CW_USEDEFAULT;
    m_hWnd = ::CreateWindowExW(ex_style, class_name, name, style, r.left, r.top,
                               by_default ? CW_USEDEFAULT : r.right - r.left,
                               by_default ? CW_USEDEFAULT : r.bottom - r.top, parent,
                               reinterpret_cast<HMENU>(id), ::GetModuleHandleW(nullptr), param);
    return m_hWnd;
  }
  // The handle is cleared only after success, so a failed call leaves the object still attached.
  BOOL DestroyWindow() {
    if (!::DestroyWindow(m_hWnd)) return FALSE;
    m_hWnd = nullptr;
    return TRUE;
  }

  BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
  BOOL IsChild(HWND hwnd) const { return ::IsChild(m_hWnd, hwnd); }
  HWND GetParent() const { return ::GetParent(m_hWnd); }
  HWND SetParent(HWND parent) { return ::SetParent(m_hWnd, parent); }
  HWND GetTopLevelParent() const { return ::GetAncestor(m_hWnd, GA_ROOT); }
  HWND GetWindow(UINT relation) const { return ::GetWindow(m_hWnd, relation); }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  // Returns the previous ID, as SetWindowLongPtrW does, not a success flag.
  int SetDlgCtrlID(int id) { return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, id)); }

  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
  // FALSE means that the style already had the wanted bits. Pass SWP_FRAMECHANGED in swp_flags
  // when the change affects the frame.
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swp_flags = 0) {
    return Modify(GWL_STYLE, remove, add, swp_flags);
  }
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swp_flags = 0) {
    return Modify(GWL_EXSTYLE, remove, add, swp_flags);
  }
  LONG_PTR GetWindowLongPtr(int index) const { return ::GetWindowLongPtrW(m_hWnd, index); }
  LONG_PTR SetWindowLongPtr(int index, LONG_PTR value) {
    return ::SetWindowLongPtrW(m_hWnd, index, value);
  }

  LRESULT SendMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const {
    return ::SendMessageW(m_hWnd, message, wparam, lparam);
  }
  BOOL PostMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const {
    return ::PostMessageW(m_hWnd, message, wparam, lparam);
  }

  BOOL SetWindowText(LPCWSTR text) { return ::SetWindowTextW(m_hWnd, text); }
  int GetWindowText(LPWSTR buffer, int max_count) const {
    return ::GetWindowTextW(m_hWnd, buffer, max_count);
  }
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
  std::u16string GetWindowTextString() const {
    // One extra character leaves room for the terminator, so the buffer is never empty even for a
    // window without text.
    std::u16string text(static_cast<size_t>(GetWindowTextLength()) + 1, u'\0');
    // The length asked for first may be larger than the text, so the string is cut to the count
    // really copied; a count of 0 gives an empty string.
    text.resize(static_cast<size_t>(GetWindowText(text.data(), static_cast<int>(text.size()))));
    return text;
  }
  void SetFont(HFONT font, BOOL redraw = TRUE) {
    // The redraw flag travels in the low word of lParam, where MSG_WM_SETFONT reads it.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw, 0));
  }
  HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
  // Returns the icon that was set before, which WM_SETICON hands back; the window does not destroy
  // it.
  HICON SetIcon(HICON icon, BOOL big = TRUE) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
  }
  HICON GetIcon(BOOL big = TRUE) const {
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, big ? ICON_BIG : ICON_SMALL));
  }

  BOOL GetClientRect(LPRECT rect) const { return ::GetClientRect(m_hWnd, rect); }
  BOOL GetWindowRect(LPRECT rect) const { return ::GetWindowRect(m_hWnd, rect); }
  BOOL ClientToScreen(LPPOINT point) const { return ::ClientToScreen(m_hWnd, point); }
  // Treats the RECT as two POINTs, left/top and right/bottom, which its field order allows. If the
  // first conversion fails the second is not tried.
  BOOL ClientToScreen(LPRECT rect) const {
    return ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(rect)) &&
           ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(rect) + 1);
  }
  BOOL ScreenToClient(LPPOINT point) const { return ::ScreenToClient(m_hWnd, point); }
  BOOL ScreenToClient(LPRECT rect) const {
    return ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(rect)) &&
           ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(rect) + 1);
  }
  int MapWindowPoints(HWND to, LPPOINT points, UINT count) const {
    return ::MapWindowPoints(m_hWnd, to, points, count);
  }
  int MapWindowPoints(HWND to, LPRECT rect) const {
    // The count of 2 covers the two corners of the rectangle.
    return ::MapWindowPoints(m_hWnd, to, reinterpret_cast<LPPOINT>(rect), 2);
  }
  BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  // The API wants a width and height where a RECT has edges: 10..110 becomes x 10 and width 100.
  BOOL MoveWindow(LPCRECT rect, BOOL repaint = TRUE) {
    return ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left,
                        rect->bottom - rect->top, repaint);
  }
  BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
  }
  BOOL SetWindowPos(HWND after, LPCRECT rect, UINT flags) {
    return ::SetWindowPos(m_hWnd, after, rect->left, rect->top, rect->right - rect->left,
                          rect->bottom - rect->top, flags);
  }
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  int SetWindowRgn(HRGN region, BOOL redraw = FALSE) {
    return ::SetWindowRgn(m_hWnd, region, redraw);
  }
  // Centres the window over `center` (its owner or parent by default), or over the work area
  // when that window is hidden or minimised, keeping it inside the work area.
  BOOL CenterWindow(HWND center = nullptr) {
    // A child is centred on its parent, other windows on their owner, which may be null.
    if (!center)
      center = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    RECT work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The work area is the fallback; it stays in place when there is no usable window to centre
    // on.
    RECT around = work;
    if (center && ::IsWindowVisible(center) && !::IsIconic(center))
      ::GetWindowRect(center, &around);
    RECT mine;
    GetWindowRect(&mine);
    const LONG w = mine.right - mine.left, h = mine.bottom - mine.top;
    // Half of the free space goes on each side: 100..500 and a width of 200 give (100 + 500 - 200)
    // / 2 = 200.
    LONG x = (around.left + around.right - w) / 2, y = (around.top + around.bottom - h) / 2;
    // The right and bottom limits are applied before the left and top ones. A window larger than
    // the work area then ends at its left and top edges, so its title bar stays reachable.
    if (x + w > work.right) x = work.right - w;
    if (y + h > work.bottom) y = work.bottom - h;
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
    // So far x and y are screen coordinates, but a child is positioned relative to its parent's
    // client area.
    if (GetStyle() & WS_CHILD) {
      POINT p{x, y};
      ::ScreenToClient(::GetParent(m_hWnd), &p);
      x = p.x;
      y = p.y;
    }
    // SWP_NOSIZE makes the two zeros for the size irrelevant.
    return SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  HWND SetFocus() { return ::SetFocus(m_hWnd); }
  // Static, since it asks for the calling thread's focus window and not for this one.
  static HWND GetFocus() { return ::GetFocus(); }
  HWND SetCapture() { return ::SetCapture(m_hWnd); }
  HWND SetActiveWindow() { return ::SetActiveWindow(m_hWnd); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }

  BOOL Invalidate(BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, erase); }
  BOOL InvalidateRect(LPCRECT rect, BOOL erase = TRUE) {
    return ::InvalidateRect(m_hWnd, rect, erase);
  }
  BOOL InvalidateRgn(HRGN region, BOOL erase = TRUE) {
    return ::InvalidateRgn(m_hWnd, region, erase);
  }
  BOOL ValidateRect(LPCRECT rect) { return ::ValidateRect(m_hWnd, rect); }
  BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
  // RDW_UPDATENOW in the default flags makes the window paint before the call returns, so WM_PAINT
  // handlers run inside it.
  BOOL RedrawWindow(LPCRECT rect = nullptr, HRGN region = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
    return ::RedrawWindow(m_hWnd, rect, region, flags);
  }
  // Turning drawing back on does not repaint what changed meanwhile; follow it with Invalidate or
  // RedrawWindow.
  void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, static_cast<WPARAM>(redraw)); }
  HDC GetDC() { return ::GetDC(m_hWnd); }
  HDC GetWindowDC() { return ::GetWindowDC(m_hWnd); }
  int ReleaseDC(HDC dc) { return ::ReleaseDC(m_hWnd, dc); }
  HDC BeginPaint(LPPAINTSTRUCT paint) { return ::BeginPaint(m_hWnd, paint); }
  void EndPaint(LPPAINTSTRUCT paint) { ::EndPaint(m_hWnd, paint); }

  // Without a proc the ticks arrive as WM_TIMER in the window's message map.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse_ms, TIMERPROC proc = nullptr) {
    return ::SetTimer(m_hWnd, id, elapse_ms, proc);
  }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

 private:
  BOOL Modify(int index, DWORD remove, DWORD add, UINT swp_flags) {
    const auto old = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, index));
    // Bits are removed first and added second, so a bit in both ends up set: 0x6 with remove 0x2
    // and add 0x8 gives 0xC.
    const DWORD updated = (old & ~remove) | add;
    // Nothing to write, so the window gets no style messages, and swp_flags are not applied
    // either.
    if (updated == old) return FALSE;
    ::SetWindowLongPtrW(m_hWnd, index, static_cast<LONG_PTR>(static_cast<LONG>(updated)));
    // The fixed flags keep size, position, order and activation as they are, so only the caller's
    // flags take effect.
    if (swp_flags)
      ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swp_flags);
    return TRUE;
  }
};

}  // namespace ATL
