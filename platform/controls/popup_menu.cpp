// TrackPopupMenu: a topmost popup window that lists the menu's items, follows the pointer
// and the keyboard in a loop of its own, and ends with the chosen item or none.
// Departure from Win32: no submenus, check marks or bitmaps.
#include "controls/popup_menu.h"

#include <algorithm>
#include <vector>

#include "controls/menu_data.h"

namespace platform::controls {
namespace {

constexpr WCHAR kTrackerProperty[] = u"platform.menu.tracker";
constexpr int kBorder = 2;
constexpr int kTextMargin = 20;
constexpr int kSeparatorHeight = 8;

// Lives on TrackPopupMenu's stack and is reached from the window through a property. rects runs
// parallel to the menu's items, hot is -1 for no item, and chosen stays 0 until something is
// picked.
struct Tracker {
  Menu* menu = nullptr;
  HWND window = nullptr;
  HWND owner = nullptr;
  UINT flags = 0;
  std::vector<RECT> rects;  // client coordinates, one per item
  int hot = -1;
  bool done = false;
  UINT_PTR chosen = 0;
};

Tracker* TrackerOf(HWND hwnd) {
  return static_cast<Tracker*>(GetPropW(hwnd, kTrackerProperty));
}

HFONT MenuFont() {
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The menu's size and item rectangles for its font.
SIZE Layout(Tracker& t) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, MenuFont());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // If the metrics cannot be read the height is still 8 + 6 = 14.
  const int item_height = std::max<int>(metrics.tmHeight, 8) + 6;
  int width = 80;
  for (const MenuItem& item : t.menu->items) {
    if (item.separator()) continue;
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &r,
              DT_SINGLELINE | DT_CALCRECT);
    width = std::max<int>(width, (r.right - r.left) + 2 * kTextMargin);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  int y = kBorder;
  t.rects.clear();
  // Separators get a rectangle too, so indexes match the items. Two items of 19 around a separator
  // take y from 2 to 48; the bottom border makes the height 50.
  for (const MenuItem& item : t.menu->items) {
    const int h = item.separator() ? kSeparatorHeight : item_height;
    t.rects.push_back(RECT{kBorder, y, kBorder + width, y + h});
    y += h;
  }
  return SIZE{width + 2 * kBorder, y + kBorder};
}

// Disabled items are returned and so can be highlighted; Choose is what refuses them.
int ItemAt(const Tracker& t, POINT client) {
  for (size_t i = 0; i < t.rects.size(); ++i)
    if (PtInRect(&t.rects[i], client) && !t.menu->items[i].separator()) return static_cast<int>(i);
  return -1;
}

void SetHot(Tracker& t, int hot) {
  if (t.hot == hot) return;
  t.hot = hot;
  InvalidateRect(t.window, nullptr, TRUE);
}

void Choose(Tracker& t, int index) {
  // A click on nothing or on a disabled item leaves the menu open.
  if (index < 0 || !t.menu->items[static_cast<size_t>(index)].enabled()) return;
  t.chosen = t.menu->items[static_cast<size_t>(index)].id;
  t.done = true;
}

// Up and Down move through the items that are not separators, wrapping round.
void StepHot(Tracker& t, int direction) {
  const int count = static_cast<int>(t.menu->items.size());
  int at = t.hot;
  // At most one round, so a menu of separators alone ends the search and an empty one never starts
  // it.
  for (int tries = 0; tries < count; ++tries) {
    // Adding count keeps the remainder from going negative: up from 0 of 5 gives 4. With nothing
    // highlighted, Down starts at the first item and Up at the last.
    at = at < 0 ? (direction > 0 ? 0 : count - 1) : (at + direction + count) % count;
    if (!t.menu->items[static_cast<size_t>(at)].separator()) {
      SetHot(t, at);
      return;
    }
  }
}

// The character after '&' chooses its item.
void Mnemonic(Tracker& t, WCHAR c) {
  auto fold = [](WCHAR x) {
    return (x >= u'a' && x <= u'z') ? static_cast<WCHAR>(x - u'a' + u'A') : x;
  };
  for (size_t i = 0; i < t.menu->items.size(); ++i) {
    const std::u16string& text = t.menu->items[i].text;
    const size_t amp = text.find(u'&');
    if (amp != std::u16string::npos && amp + 1 < text.size() && fold(text[amp + 1]) == fold(c)) {
      // The first match ends the search even if Choose refuses it as disabled.
      Choose(t, static_cast<int>(i));
      return;
    }
  }
}

void HandleKey(Tracker& t, const MSG& msg) {
  // TranslateMessage posts the character as a message of its own, so a key press and its WM_CHAR
  // come here separately.
  if (msg.message == WM_CHAR) {
    Mnemonic(t, static_cast<WCHAR>(msg.wParam));
    return;
  }
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return;
  switch (msg.wParam) {
    case VK_UP:
      StepHot(t, -1);
      break;
    case VK_DOWN:
      StepHot(t, +1);
      break;
    case VK_RETURN:
      Choose(t, t.hot);
      break;
    case VK_ESCAPE:
    case VK_MENU:
    case VK_F10:
      t.done = true;
      break;
    default:
      break;
  }
}

void HandleMouse(Tracker& t, const MSG& msg) {
  POINT screen{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  // Client mouse messages are relative to msg.hwnd, whereas wheel and non-client ones already hold
  // screen coordinates. All are brought to screen coordinates first, then to the menu's.
  const bool client_message = msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST;
  if (client_message && msg.message != WM_MOUSEWHEEL && msg.message != WM_MOUSEHWHEEL)
    ClientToScreen(msg.hwnd, &screen);
  RECT frame{};
  GetWindowRect(t.window, &frame);
  const bool inside = PtInRect(&frame, screen) != FALSE;
  POINT client = screen;
  ScreenToClient(t.window, &client);
  switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      SetHot(t, inside ? ItemAt(t, client) : -1);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      if (!inside) t.done = true;  // a press outside dismisses the menu and is used up
      break;
    // Choosing happens on release, so press, drag and release works. A release outside is ignored;
    // otherwise letting go of the button that opened the menu could close it.
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
      if (inside) Choose(t, ItemAt(t, client));
      break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
      if (inside && (t.flags & TPM_RIGHTBUTTON)) Choose(t, ItemAt(t, client));
      break;
    default:
      break;
  }
}

bool IsMouseMessage(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
         (m >= WM_NCMOUSEMOVE && m <= WM_NCRBUTTONDBLCLK);
}

bool IsKeyMessage(UINT m) {
  return m >= WM_KEYFIRST && m <= WM_KEYLAST;
}

void Paint(Tracker& t, HDC dc) {
  RECT client{};
  GetClientRect(t.window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
  FrameRect(dc, &client, GetSysColorBrush(COLOR_3DSHADOW));
  HGDIOBJ old = SelectObject(dc, MenuFont());
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < t.rects.size(); ++i) {
    const MenuItem& item = t.menu->items[i];
    RECT r = t.rects[i];
    if (item.separator()) {
      // One pixel high across the middle: a separator from 21 to 29 gets a line from 24 to 25.
      RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2};
      FillRect(dc, &line, GetSysColorBrush(COLOR_3DSHADOW));
      continue;
    }
    const bool hot = static_cast<int>(i) == t.hot;
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    COLORREF color = GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    // Overrides the highlight colour, so a disabled item stays grey under the pointer.
    if (!item.enabled()) color = GetSysColor(COLOR_GRAYTEXT);
    SetTextColor(dc, color);
    r.left += kTextMargin;
    DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &r,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
  SelectObject(dc, old);
}

// Runs until an item is chosen, the menu is dismissed or capture is lost.
void RunLoop(Tracker& t) {
  // Limits WM_ENTERIDLE to one per quiet spell; each message taken from the queue starts a new
  // one.
  bool idle_told = false;
  while (!t.done) {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!idle_told && !(t.flags & TPM_NONOTIFY)) {
        idle_told = true;
        SendMessageW(t.owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(t.window));
        // Looks at the queue again before waiting, since the owner's handler may have posted
        // messages or ended the menu.
        continue;
      }
      WaitMessage();
      continue;
    }
    idle_told = false;
    if (msg.message == WM_QUIT) {
      // The quit message has been taken off the queue, so it is posted again for the outer loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // Keys and mouse messages are consumed here; dispatching them would let other windows act on
    // them too.
    if (IsKeyMessage(msg.message)) {
      TranslateMessage(&msg);  // mnemonics come as the characters the keys type
      HandleKey(t, msg);
    } else if (IsMouseMessage(msg.message)) {
      HandleMouse(t, msg);
    } else {
      DispatchMessageW(&msg);
    }
    // A handler may have destroyed a window or taken the capture, so this is tested after every
    // message handled.
    if (!IsWindow(t.window) || !IsWindow(t.owner) || GetCapture() != t.window) break;
  }
}

}  // namespace

LRESULT CALLBACK PopupMenuWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null while the window is being created and again once TrackPopupMenu has removed the property.
  Tracker* t = TrackerOf(hwnd);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (HDC dc = BeginPaint(hwnd, &ps)) {
        if (t) Paint(*t, dc);
        EndPaint(hwnd, &ps);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      return TRUE;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      // Reaches here when another loop dispatches the menu's mouse messages.
      if (t) HandleMouse(*t, MSG{hwnd, message, wparam, lparam, 0, {}});
      return 0;
    case WM_NCDESTROY:
      RemovePropW(hwnd, kTrackerProperty);
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace platform::controls

using namespace platform::controls;

BOOL WINAPI TrackPopupMenu(HMENU handle, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  Menu* menu = FindMenu(handle);
  if (!menu || !IsWindow(owner)) {
    SetLastError(menu ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // One menu at a time; this also stops a handler run by the loop from opening a second.
  if (FindWindowW(kPopupMenuClass, nullptr)) {
    SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
    return FALSE;
  }
  const bool notify = !(flags & TPM_NONOTIFY);
  if (notify) {
    SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
    // Gives the owner a chance to change the items, so layout has to wait until after it.
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle), MAKELPARAM(0, FALSE));
    // Those handlers may have destroyed the menu or the owner, so the pointer is fetched anew.
    if (!(menu = FindMenu(handle)) || !IsWindow(owner)) return FALSE;
  }
  Tracker t;
  t.menu = menu;
  t.owner = owner;
  t.flags = flags;
  const SIZE size = Layout(t);
  // Aligned as asked, then kept on the screen.
  if (flags & TPM_RIGHTALIGN)
    x -= size.cx;
  else if (flags & TPM_CENTERALIGN)
    x -= size.cx / 2;
  if (flags & TPM_BOTTOMALIGN)
    y -= size.cy;
  else if (flags & TPM_VCENTERALIGN)
    y -= size.cy / 2;
  const int screen_w = GetSystemMetrics(SM_CXSCREEN);
  const int screen_h = GetSystemMetrics(SM_CYSCREEN);
  if (x + size.cx > screen_w) x = screen_w - size.cx;
  // Flips above the point instead of sliding: y 580, height 50 and a screen of 600 give 530. The
  // clamps to 0 come last, so an oversized menu still shows its top left corner.
  if (y + size.cy > screen_h) y -= size.cy;
  x = std::max(x, 0);
  y = std::max(y, 0);

  t.window =
      CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kPopupMenuClass, nullptr,
                      WS_POPUP, x, y, size.cx, size.cy, owner, nullptr, nullptr, nullptr);
  if (!t.window) return FALSE;
  // Set before the window is shown, so the first paint finds its tracker.
  SetPropW(t.window, kTrackerProperty, &t);
  SetWindowPos(t.window, HWND_TOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(t.window);
  // Capture brings in presses outside the menu, which dismiss it; losing it ends RunLoop.
  SetCapture(t.window);
  RunLoop(t);
  if (IsWindow(t.window)) {
    if (GetCapture() == t.window) ReleaseCapture();
    // Detached first, so messages sent during destruction find no tracker.
    RemovePropW(t.window, kTrackerProperty);
    DestroyWindow(t.window);
  }
  if (notify && IsWindow(owner)) SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(t.chosen);
  // Posted, so the command is handled after this call returns. With TPM_RETURNCMD the id is only
  // returned.
  if (t.chosen && IsWindow(owner)) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(t.chosen, 0), 0);
  return TRUE;
}

BOOL WINAPI EndMenu() {
  HWND window = FindWindowW(kPopupMenuClass, nullptr);
  Tracker* t = window ? TrackerOf(window) : nullptr;
  if (!t) return FALSE;
  t->done = true;
  PostMessageW(window, WM_NULL, 0, 0);  // wakes the loop
  return TRUE;
}

BOOL WINAPI GetMenuItemRect(HWND hwnd, HMENU handle, UINT item, LPRECT rect) {
  if (!hwnd) hwnd = FindWindowW(kPopupMenuClass, nullptr);
  Tracker* t = hwnd ? TrackerOf(hwnd) : nullptr;
  // Works only while the menu is open and only for the menu being tracked.
  if (!t || !rect || FindMenu(handle) != t->menu || item >= t->rects.size()) return FALSE;
  *rect = t->rects[item];
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(rect), 2);
  return TRUE;
}
