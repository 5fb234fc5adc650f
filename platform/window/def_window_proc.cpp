// DefWindowProcW: the default handling the framework relies on.
#include <cstring>

#include "window/window_state.h"

namespace platform::window {
namespace {

// An ordinal such as MAKEINTRESOURCEW(5) is a small number dressed up as a pointer, so it becomes
// empty text instead of being read as an address; null does too. The desktop title follows only
// for a window that has a native counterpart.
LRESULT SetText(HWND hwnd, LPCWSTR text) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  w->text = text && !IS_INTRESOURCE(text) ? text : u"";
  if (w->native)
    if (backend::Backend* b = backend::Current()) b->SetTitle(w->native, w->text);
  return TRUE;
}

// The capacity counts the terminating 0: for "hello" and a capacity of 4, n is min(5, 3) = 3, the
// buffer gets "hel" and a 0, and 3 is returned. A capacity of 0 must be turned away first, because
// capacity - 1 would wrap to a huge number.
LRESULT GetText(const Window& w, WPARAM capacity, LPWSTR buffer) {
  if (!buffer || capacity == 0) return 0;
  const size_t n = std::min<size_t>(w.text.size(), capacity - 1);
  std::memcpy(buffer, w.text.data(), n * sizeof(char16_t));
  buffer[n] = 0;
  return static_cast<LRESULT>(n);
}

// A class background is either a real brush handle or a system colour index plus one. COLOR_WINDOW
// is 5, so a value of 6 gives GetSysColorBrush(5). Null stays null, which EraseBackground takes as
// "do not erase".
HBRUSH ClassBrush(const Window& w) {
  HBRUSH brush = w.window_class->background;
  const auto value = reinterpret_cast<ULONG_PTR>(brush);
  if (value > 0 && value <= COLOR_GRADIENTINACTIVECAPTION + 1)
    return GetSysColorBrush(static_cast<int>(value - 1));
  return brush;
}

LRESULT EraseBackground(HWND hwnd, HDC dc) {
  Window* w = Find(hwnd);
  if (!w || !dc) return 0;
  HBRUSH brush = ClassBrush(*w);
  if (!brush) return 0;
  // Only the size of client_rect is used: the DC has its origin at the client area's corner.
  RECT client{0, 0, Width(w->client_rect), Height(w->client_rect)};
  FillRect(dc, &client, brush);
  return 1;
}

// Works from the outside in: each one-pixel ring shrinks r, so the next ring lands inside it. A
// client edge takes two rings, a static edge one, and the plain border comes last.
void PaintFrame(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  const RECT frame = FrameOf(w->style, w->ex_style);
  if (frame.left == 0) return;
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  RECT r{0, 0, Width(w->window_rect), Height(w->window_rect)};
  if (w->ex_style & WS_EX_CLIENTEDGE) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    FrameRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  if (w->ex_style & WS_EX_STATICEDGE) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  if (w->style & (WS_BORDER | WS_DLGFRAME)) FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
  ReleaseDC(hwnd, dc);
}

void Print(HWND hwnd, HDC dc, LPARAM flags) {
  Window* w = Find(hwnd);
  if (!w || !dc) return;
  if ((flags & PRF_CHECKVISIBLE) && !IsShown(hwnd)) return;
  if (flags & PRF_ERASEBKGND) Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  if (flags & PRF_CLIENT) Send(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
  // The two sends above run the window's own code, which may destroy the window, so w is looked up
  // again before its children are read.
  if (!(flags & PRF_CHILDREN) || (w = Find(hwnd)) == nullptr) return;
  // A copy, because the WM_PRINT handlers below may create or destroy children and so change the
  // list during the loop.
  std::vector<HWND> children = w->children;
  // Bottom-most first, so that the children on top are printed last.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    Window* c = Find(*it);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    // Save and restore keep one child's origin and clipping from reaching the next sibling.
    const int saved = SaveDC(dc);
    POINT old{};
    // The origin moves before the clipping, since the clip rectangle is given in the child's own
    // coordinates. Offsets add up through nested WM_PRINT calls: a child at (10, 20) with its own
    // child at (5, 5) prints the latter at (15, 25).
    OffsetViewportOrgEx(dc, c->client_rect.left, c->client_rect.top, &old);
    IntersectClipRect(dc, 0, 0, Width(c->client_rect), Height(c->client_rect));
    Send(*it, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags & ~PRF_CHECKVISIBLE);
    RestoreDC(dc, saved);
  }
}

LRESULT SysCommand(HWND hwnd, WPARAM command) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  // The low four bits carry extra information, not the command: SC_MOVE | HTCAPTION is 0xF012 and
  // masks to SC_MOVE, 0xF010.
  switch (command & 0xFFF0) {
    case SC_MINIMIZE:
      ShowWindow(hwnd, SW_MINIMIZE);
      break;
    case SC_MAXIMIZE:
      ShowWindow(hwnd, SW_MAXIMIZE);
      break;
    case SC_RESTORE:
      ShowWindow(hwnd, SW_RESTORE);
      break;
    case SC_CLOSE:
      Send(hwnd, WM_CLOSE, 0, 0);
      break;
    case SC_MOVE:
      if (w->native && !(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
        if (backend::Backend* b = backend::Current()) {
          POINT at{};
          GetCursorPos(&at);
          b->BeginInteractiveMove(w->native, at);
        }
      break;
    default:
      break;
  }
  return 0;
}

// WM_MOVE and WM_SIZE come from here, so a window procedure that handles WM_WINDOWPOSCHANGED
// without passing it on gets neither from this path.
LRESULT WindowPosChanged(HWND hwnd, const WINDOWPOS* pos) {
  Window* w = Find(hwnd);
  if (!w || !pos) return 0;
  if (!(pos->flags & kNoClientMove)) {
    Send(hwnd, WM_MOVE, 0,
         MAKELPARAM(static_cast<SHORT>(w->client_rect.left),
                    static_cast<SHORT>(w->client_rect.top)));
    if ((w = Find(hwnd)) == nullptr) return 0;
  }
  if (!(pos->flags & kNoClientSize)) {
    // Minimized is tested first, so it wins when both style bits are set.
    const WPARAM type = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                        : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                   : SIZE_RESTORED;
    Send(hwnd, WM_SIZE, type, MAKELPARAM(Width(w->client_rect), Height(w->client_rect)));
  }
  return 0;
}

LRESULT SetCursorDefault(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // The parent is asked first. When it also ends up here it asks its own parent, so the outermost
  // ancestor decides first and a nonzero answer stops the rest.
  if (w->parent && Send(w->parent, WM_SETCURSOR, wparam, lparam)) return TRUE;
  if ((w = Find(hwnd)) == nullptr) return FALSE;
  // The cast restores the sign: HTERROR is -2 and arrives in the low word as 0xFFFE.
  const auto hit = static_cast<SHORT>(LOWORD(lparam));
  if (hit == HTCLIENT) {
    if (w->window_class->cursor) SetCursor(w->window_class->cursor);
    return w->window_class->cursor ? TRUE : FALSE;
  }
  if (hit == HTERROR) {
    const UINT message = HIWORD(lparam);
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN)
      MessageBeep(0);
    return FALSE;
  }
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  return FALSE;
}

// The remembered child gets the focus back only if it is still inside this window, shown and
// enabled; otherwise the window itself takes it.
void RestoreFocus(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || (w->style & WS_MINIMIZE)) return;
  HWND target = hwnd;
  if (w->last_focus && IsChild(hwnd, w->last_focus) && IsShown(w->last_focus) &&
      IsEnabledChain(w->last_focus))
    target = w->last_focus;
  SetFocus(target);
}

}  // namespace
}  // namespace platform::window

using namespace platform;
using namespace platform::window;

// w is looked up once for all cases. A case that sends a message must not touch w afterwards
// without a new lookup, since the handler may have destroyed the window.
LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      if (create && create->lpszName) SetText(hwnd, create->lpszName);
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      const RECT frame = FrameOf(w->style, w->ex_style);
      // Both forms hold the window rectangle on entry and the client rectangle on return.
      RECT* r = wparam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0]
                       : reinterpret_cast<RECT*>(lparam);
      if (r) {
        r->left += frame.left;
        r->top += frame.top;
        // Compared with the already moved left edge, so the width never goes negative: with
        // 2-pixel sides, left 0 and right 3 become 2 and max(2, 1) = 2.
        r->right = std::max(r->left, r->right - frame.right);
        r->bottom = std::max(r->top, r->bottom - frame.bottom);
      }
      return 0;
    }
    case WM_NCHITTEST: {
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      RECT window;
      GetWindowRect(hwnd, &window);
      if (!RectContains(window, p)) return HTNOWHERE;
      ScreenToClient(hwnd, &p);
      if (RectContains(RECT{0, 0, Width(w->client_rect), Height(w->client_rect)}, p))
        return HTCLIENT;
      // The default never reports HTCAPTION; a window that wants to be dragged by a title area
      // must answer that itself.
      return HTBORDER;
    }
    case WM_NCPAINT:
      PaintFrame(hwnd);
      return 0;
    case WM_NCACTIVATE:
      return TRUE;
    case WM_SETCURSOR:
      return SetCursorDefault(hwnd, wparam, lparam);
    case WM_MOUSEACTIVATE:
      if (w->parent) {
        if (LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wparam, lparam)) return r;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) RestoreFocus(hwnd);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      return SysCommand(hwnd, wparam);
    case WM_NCLBUTTONDOWN:
      // Sent as a message rather than called, so the window can intercept the move before
      // SysCommand starts it.
      if (wparam == HTCAPTION) Send(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lparam);
      return 0;
    case WM_NCLBUTTONDBLCLK:
      if (wparam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
        Send(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lparam);
      return 0;
    case WM_SYSKEYDOWN:
      // The key goes to the focus window, often a child, so the close is sent to its top-level
      // window. KF_ALTDOWN in the high word is bit 29 of lparam, which HandleKey sets while Alt is
      // down.
      if (wparam == VK_F4 && (HIWORD(lparam) & KF_ALTDOWN))
        if (HWND top = TopLevelOf(hwnd)) Send(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_CHANGEUISTATE:
    case WM_UPDATEUISTATE:
    case WM_QUERYUISTATE:
      return UiStateMessage(hwnd, message, wparam);
    case WM_SETTEXT:
      return SetText(hwnd, reinterpret_cast<LPCWSTR>(lparam));
    case WM_GETTEXT:
      return GetText(*w, wparam, reinterpret_cast<LPWSTR>(lparam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_SETICON: {
      auto icon = reinterpret_cast<HICON>(lparam);
      HICON old;
      if (wparam == ICON_BIG) {
        old = w->icon_big;
        w->icon_big = icon;
      } else {
        old = w->icon_small;
        w->icon_small = icon;
      }
      if (w->native)
        if (backend::Backend* b = backend::Current())
          b->SetIcon(w->native, w->icon_small, w->icon_big);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
      if (wparam == ICON_BIG) return reinterpret_cast<LRESULT>(w->icon_big);
      if (wparam == ICON_SMALL2)
        return reinterpret_cast<LRESULT>(w->icon_small ? w->icon_small : w->icon_big);
      return reinterpret_cast<LRESULT>(w->icon_small);
    case WM_WINDOWPOSCHANGED:
      return WindowPosChanged(hwnd, reinterpret_cast<const WINDOWPOS*>(lparam));
    case WM_ERASEBKGND:
      return EraseBackground(hwnd, reinterpret_cast<HDC>(wparam));
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The pair validates the update region; without it WM_PAINT would keep coming back.
      if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINT:
      Print(hwnd, reinterpret_cast<HDC>(wparam), lparam);
      return 0;
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
      // Climbs parent by parent until some window handles it. The parameters need no conversion
      // because the position in lparam is in screen coordinates.
      if (w->parent) return Send(w->parent, message, wparam, lparam);
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      const bool edit = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(edit ? COLOR_WINDOW : COLOR_3DFACE));
      // The brush matches the background colour set on the DC, so text blends with the fill. It is
      // a system brush and the caller must not delete it.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(edit ? COLOR_WINDOW : COLOR_3DFACE));
    }
    case WM_QUERYENDSESSION:
      return TRUE;
    default:
      return 0;
  }
}
