// CreateWindowExW and DestroyWindow, in the order Win32 sends their messages.
#include <cstdlib>

#include "gdi/surface.h"
#include "window/window_classes.h"
#include "window/window_state.h"

namespace platform::window {
namespace {

// Creates and destroys windows, running application code through messages along the way. A handler
// may destroy the window it is called for, so a Window pointer is fetched again by handle after a
// Send before it is used further. Creation links the window into its sibling list, settles its
// size, gives a top-level window a surface and a native window, then sends the creation messages
// and shows it last. Destruction hides the window, marks its subtree, destroys owned windows,
// sends WM_DESTROY from parent to child, and frees from child to parent. The desktop window is
// made on first need and then reused.
HWND DesktopHandle() {
  WindowManager& m = Manager();
  if (m.desktop) return m.desktop;
  auto desktop = std::make_unique<Window>();
  desktop->is_desktop = true;
  desktop->style = WS_VISIBLE | WS_CLIPCHILDREN;
  backend::Backend* b = backend::Current();
  const RECT screen = b ? b->ScreenRect() : RECT{0, 0, 1280, 800};
  desktop->window_rect = desktop->client_rect = screen;
  desktop->window_class = std::make_shared<WindowClass>();
  desktop->window_class->name = u"#32769";
  desktop->window_class->system = true;
  desktop->proc = DefWindowProcW;
  // The manager takes ownership in the next statement and the handle exists only afterwards, so
  // the raw pointer is kept to store the handle in the object.
  Window* raw = desktop.get();
  m.desktop = MakeHandle<HWND>(m.windows.Add(std::move(desktop)));
  raw->hwnd = m.desktop;
  return m.desktop;
}

// Default placement of overlapped windows given CW_USEDEFAULT.
void DefaultPlacement(DWORD style, bool child, int* x, int* y, int* cx, int* cy) {
  const bool overlapped = !child && !(style & WS_POPUP);
  RECT work{0, 0, 1280, 760};
  if (backend::Backend* b = backend::Current()) work = b->WorkArea();
  if (*x == CW_USEDEFAULT) {
    if (overlapped) {
      *x = work.left + 26;
      // An explicit y such as 100 is kept, while 0 counts as not given. With a work area of 1280
      // by 760 at (0,0), full defaults give position (26,26) and size 960 by 570.
      if (*y == CW_USEDEFAULT || *y == 0) *y = work.top + 26;
    } else {
      *x = *y = 0;
    }
  }
  // A default width decides the height too, so a height passed along with it is overwritten.
  if (*cx == CW_USEDEFAULT) {
    if (overlapped) {
      *cx = Width(work) * 3 / 4;
      *cy = Height(work) * 3 / 4;
    } else {
      *cx = *cy = 0;
    }
  }
}

void Unlink(Window& w) {
  // The list must be taken by reference, or the erase would change a copy. FreeWindow frees
  // children before their parent, so the parent's list still exists here.
  std::vector<HWND>& siblings = SiblingList(w);
  std::erase(siblings, w.hwnd);
}

void SendDestroyMessages(HWND hwnd) {
  // The parent hears WM_DESTROY while its children still exist. The list is copied afterwards
  // because the children's handlers may change it.
  Send(hwnd, WM_DESTROY, 0, 0);
  Window* w = Find(hwnd);
  if (!w) return;
  std::vector<HWND> children = w->children;
  for (HWND child : children)
    if (Find(child)) SendDestroyMessages(child);
}

void FreeWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  std::vector<HWND> children = w->children;
  for (HWND child : children) FreeWindow(child);
  Send(hwnd, WM_NCDESTROY, 0, 0);
  w = Find(hwnd);
  if (!w) return;
  Unlink(*w);
  KillWindowTimers(hwnd);
  if (w->window_region) DeleteObject(w->window_region);
  if (w->native)
    if (backend::Backend* b = backend::Current()) b->DestroyTopLevel(w->native);
  Manager().windows.Remove(HandleValue(hwnd));
  FlushWindowMessages(hwnd);
}

void MarkDestroying(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  // The mark covers the whole subtree before any WM_DESTROY goes out, so a handler that calls
  // DestroyWindow on a window in it returns at once instead of freeing it twice.
  w->destroying = true;
  for (HWND child : w->children) MarkDestroying(child);
}

}  // namespace

HWND Desktop() {
  return DesktopHandle();
}

}  // namespace platform::window

using namespace platform;
using namespace platform::window;
namespace gdi = platform::gdi;

HWND WINAPI GetDesktopWindow() {
  return DesktopHandle();
}

HWND WINAPI CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu_or_id,
                            HINSTANCE instance, LPVOID param) {
  std::shared_ptr<WindowClass> window_class = FindClass(class_name);
  if (!window_class) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  const bool child = (style & WS_CHILD) != 0;
  if (parent == HWND_MESSAGE) parent = nullptr;
  if (parent && parent == Manager().desktop) parent = nullptr;
  Window* parent_window = parent ? Lookup(parent) : nullptr;
  if (parent && !parent_window) return nullptr;
  if (child && !parent_window) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  platform::backend::Backend* b = nullptr;
  if (!child) {
    b = Backend();
    if (!b) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return nullptr;
    }
  }
  DesktopHandle();
  DefaultPlacement(style, child, &x, &y, &width, &height);

  auto object = std::make_unique<Window>();
  Window* w = object.get();
  w->window_class = window_class;
  w->style = style & ~WS_VISIBLE;
  w->ex_style = ex_style;
  w->proc = window_class->proc;
  w->instance = instance;
  w->thread_id = GetCurrentThreadId();
  if (child) {
    w->parent = parent;
    w->id = reinterpret_cast<UINT_PTR>(menu_or_id);
    w->ui_state = parent_window->ui_state;
  } else if (parent) {
    w->owner = TopLevelOf(parent);
  }
  if (!child && !(style & WS_POPUP)) w->style |= WS_CLIPSIBLINGS | WS_CAPTION;
  HWND hwnd = MakeHandle<HWND>(Manager().windows.Add(std::move(object)));
  w->hwnd = hwnd;
  CurrentQueue();

  // Children start at the bottom of their siblings (creation order is tab order), top-level
  // windows on top.
  if (child)
    parent_window->children.push_back(hwnd);
  else
    Manager().top_levels.insert(Manager().top_levels.begin(), hwnd);

  if (!child || (style & WS_THICKFRAME)) {
    MINMAXINFO info{};
    const RECT work = b ? b->WorkArea() : RECT{0, 0, 1280, 760};
    info.ptMaxSize = POINT{Width(work), Height(work)};
    info.ptMaxPosition = POINT{work.left, work.top};
    info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    if ((w = Find(hwnd)) == nullptr) return nullptr;
    if (style & WS_THICKFRAME) {
      width = std::max<int>(std::min<int>(width, info.ptMaxTrackSize.x), info.ptMinTrackSize.x);
      height = std::max<int>(std::min<int>(height, info.ptMaxTrackSize.y), info.ptMinTrackSize.y);
    }
  }
  x = ClampCoordinate(x);
  y = ClampCoordinate(y);
  width = ClampExtent(width);
  height = ClampExtent(height);
  w->window_rect = RECT{x, y, x + width, y + height};
  w->client_rect = w->window_rect;
  w->normal_rect = w->window_rect;
  if (!child) {
    platform::backend::TopLevelDescription description;
    description.hwnd = hwnd;
    description.rect = w->window_rect;
    description.title = window_name && !IS_INTRESOURCE(window_name) ? window_name : u"";
    description.style = style;
    description.ex_style = ex_style;
    if (Window* owner = Find(w->owner)) description.owner = owner->native;
    w->native = b->CreateTopLevel(description);
    w->surface = std::make_shared<gdi::Surface>(
        std::clamp(width, 1, kMaxSurfaceSide), std::clamp(height, 1, kMaxSurfaceSide),
        w->native ? b->SurfaceAllocator(w->native) : nullptr);
  }

  CREATESTRUCTW create{};
  create.lpCreateParams = param;
  create.hInstance = instance;
  create.hMenu = menu_or_id;
  create.hwndParent = parent;
  create.cx = width;
  create.cy = height;
  create.x = x;
  create.y = y;
  create.style = static_cast<LONG>(style);
  create.lpszName = window_name;
  create.lpszClass = class_name;
  create.dwExStyle = ex_style;

  if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    if (Find(hwnd)) DestroyWindow(hwnd);
    return nullptr;
  }
  if ((w = Find(hwnd)) == nullptr) return nullptr;
  w->created = true;

  RECT client = w->window_rect;
  Send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
  if ((w = Find(hwnd)) == nullptr) return nullptr;
  w->client_rect = client;

  if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    if (Find(hwnd)) DestroyWindow(hwnd);
    return nullptr;
  }
  if ((w = Find(hwnd)) == nullptr) return nullptr;

  Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(w->client_rect), Height(w->client_rect)));
  if ((w = Find(hwnd)) == nullptr) return nullptr;
  Send(hwnd, WM_MOVE, 0, MAKELPARAM(w->client_rect.left, w->client_rect.top));
  if ((w = Find(hwnd)) == nullptr) return nullptr;

  if (child && !(ex_style & WS_EX_NOPARENTNOTIFY))
    Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, w->id), reinterpret_cast<LPARAM>(hwnd));
  if (!Find(hwnd)) return nullptr;

  if (style & WS_VISIBLE) {
    int command = SW_SHOW;
    if (style & WS_MAXIMIZE) command = SW_SHOWMAXIMIZED;
    if (style & WS_MINIMIZE) command = SW_SHOWMINIMIZED;
    if ((w = Find(hwnd)) != nullptr) w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    ShowWindow(hwnd, command);
  }
  return Find(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
  Window* w = Lookup(hwnd);
  if (!w || w->is_desktop) {
    if (w) SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Only the thread that created a window may destroy it.
  if (w->thread_id != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (w->destroying) return TRUE;
  const bool child = w->parent != nullptr;
  if (child && !(w->ex_style & WS_EX_NOPARENTNOTIFY) && w->created) {
    Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, w->id), reinterpret_cast<LPARAM>(hwnd));
    if ((w = Find(hwnd)) == nullptr) return TRUE;
  }
  if (w->style & WS_VISIBLE) {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE |
                     (child ? 0 : SWP_NOACTIVATE));
    if ((w = Find(hwnd)) == nullptr) return TRUE;
  }
  MarkDestroying(hwnd);
  // Owned windows go first.
  if (!child) {
    // Destroying a window erases it from top_levels, so the owned ones are collected first. Each
    // is looked up again before its turn, as destroying one may already have taken another with
    // it.
    std::vector<HWND> owned;
    for (HWND top : Manager().top_levels)
      if (Window* t = Find(top); t && t->owner == hwnd) owned.push_back(top);
    for (HWND o : owned)
      if (Find(o)) DestroyWindow(o);
  }
  ForgetInput(hwnd, true);
  SendDestroyMessages(hwnd);
  FreeWindow(hwnd);
  return TRUE;
}
