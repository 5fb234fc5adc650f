// The window manager's state: window classes, window objects, the top-level stacking
// order, per-thread message queues and the input state. Internal to the window layer.
//
// Window objects are used on the thread that created them; only the message queues are
// shared between threads (posting), under their own locks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <pixman.h>

#include <win32/windows.h>

#include "backend/backend.h"
#include "core/handle_table.h"
#include "gdi/pix_region.h"

namespace platform::gdi {
class Surface;
}

namespace platform::window {

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON icon_small = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  int class_extra = 0;
  int window_extra = 0;
  bool system = false;  // known to every module, never unregistered
};

struct SubclassEntry {
  SUBCLASSPROC proc = nullptr;
  UINT_PTR id = 0;
  DWORD_PTR ref_data = 0;
};

// An owned pixman region (client or surface coordinates, as each use says).
using Region = gdi::PixRegion;

// A window property's name with a hash of it: a lookup compares numbers, and compares the
// name only where the hashes agree. `View` looks up without making a string.
template <class Text>
struct PropertyNameOf {
  std::uint64_t hash = 0;
  Text name;
};
using PropertyName = PropertyNameOf<std::u16string>;
using PropertyNameView = PropertyNameOf<std::u16string_view>;
struct PropertyNameLess {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const PropertyNameOf<A>& a, const PropertyNameOf<B>& b) const {
    if (a.hash != b.hash) return a.hash < b.hash;
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    // Any consistent order does: bytes compare faster than characters.
    return std::memcmp(a.name.data(), b.name.data(), a.name.size() * sizeof(char16_t)) < 0;
  }
};

struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClass> window_class;
  DWORD style = 0;
  DWORD ex_style = 0;
  std::u16string text;
  HWND parent = nullptr;       // null for top-level windows
  HWND owner = nullptr;        // top-level windows only
  std::vector<HWND> children;  // stacking order, topmost first
  // Both rectangles in the parent's client coordinates (the screen's for top-level ones).
  RECT window_rect{};
  RECT client_rect{};
  RECT normal_rect{};  // the restored rectangle while minimised or maximised
  WNDPROC proc = nullptr;
  LONG_PTR user_data = 0;
  UINT_PTR id = 0;
  HINSTANCE instance = nullptr;
  DWORD thread_id = 0;
  bool is_desktop = false;

  Region update;  // client coordinates
  bool erase_pending = false;
  bool frame_pending = false;
  bool internal_paint = false;
  bool paint_in_progress = false;

  HRGN window_region = nullptr;  // owned; window coordinates
  HICON icon_small = nullptr;
  HICON icon_big = nullptr;
  std::map<PropertyName, HANDLE, PropertyNameLess> properties;

  std::vector<SubclassEntry> subclasses;  // newest last
  WNDPROC subclassed_proc = nullptr;      // the procedure the first subclass replaced
  std::vector<size_t> subclass_calls;     // position in the chain of each running call

  // Top-level windows: their pixels and their desktop counterpart.
  std::shared_ptr<gdi::Surface> surface;
  backend::NativeWindow native = 0;
  Region unpresented;  // surface coordinates: drawn or exposed, not yet presented

  bool destroying = false;
  bool created = false;            // WM_NCCREATE answered
  bool restore_maximized = false;  // a minimised window returns maximised
  HWND last_focus = nullptr;       // focus to restore on activation (top-level windows)
  // Keyboard cues (UISF_HIDEFOCUS, UISF_HIDEACCEL): hidden in a new tree until keys ask.
  WORD ui_state = UISF_HIDEFOCUS | UISF_HIDEACCEL;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  TIMERPROC proc = nullptr;
  DWORD next_due = 0;
  bool pending = false;  // a WM_TIMER is due and not yet taken
};

struct ThreadQueue {
  explicit ThreadQueue(DWORD id);
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;
  void Wake();
  void Drain();

  const DWORD thread_id;
  int wake_fd = -1;
  std::atomic<bool> signalled{false};  // wake_fd was written and not yet read
  std::mutex mutex;                    // guards posted, input, quit
  std::deque<MSG> posted;
  std::deque<MSG> input;  // cooked mouse and keyboard messages
  bool quit = false;
  int quit_code = 0;
  // Touched by the owning thread only.
  std::vector<Timer> timers;
  MSG last_message{};
  int send_depth = 0;
};

// What a key press typed, for TranslateMessage.
struct KeyCharacter {
  UINT virtual_key = 0;
  char16_t character = 0;
};

struct InputState {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND foreground = nullptr;
  HWND capture = nullptr;
  HWND tracking_leave = nullptr;
  HCURSOR cursor = nullptr;
  // Atomic: a message posted from another thread is stamped with it.
  std::atomic<POINT> cursor_pos{POINT{}};
  BYTE key_down[256]{};
  BYTE key_toggled[256]{};
  char16_t typed[256]{};
  // The last button press, for double clicks.
  HWND last_click_window = nullptr;
  UINT last_click_message = 0;
  DWORD last_click_time = 0;
  POINT last_click_point{};
  bool last_click_was_double = false;
  // The caret.
  HWND caret_owner = nullptr;
  HBITMAP caret_bitmap = nullptr;
  SIZE caret_size{};
  POINT caret_pos{};
  int caret_hide_count = 1;
};

// A DC handed out by GetDC, GetWindowDC, GetDCEx or BeginPaint.
struct OpenDC {
  HWND hwnd = nullptr;  // null for the screen DC
  HWND top_level = nullptr;
  bool whole_window = false;
  bool clip_children = false;
  bool limited = false;
  Region limit;    // the DC's own extra clipping (update region ...), DC coordinates
  Region visible;  // surface coordinates
};

class WindowManager {
 public:
  std::map<HDC, OpenDC> dcs;
  HandleTable<Window> windows{0x20000, 4};
  std::vector<HWND> top_levels;  // stacking order, topmost first
  HWND desktop = nullptr;
  InputState input;

  std::map<std::u16string, std::shared_ptr<WindowClass>> classes;  // key: folded name
  ATOM next_atom = 0xC000;

  std::mutex queues_mutex;
  std::map<DWORD, std::shared_ptr<ThreadQueue>> queues;
};

// The process's window manager.
WindowManager& Manager();

// The window behind a handle; null for a stale or foreign handle (sets no error).
Window* Find(HWND hwnd);
// As Find, but sets ERROR_INVALID_WINDOW_HANDLE when the handle is stale.
Window* Lookup(HWND hwnd);
// The calling thread's queue, made on first use.
ThreadQueue& CurrentQueue();
std::shared_ptr<ThreadQueue> QueueOf(DWORD thread_id);
// The backend, or null (the reason went to stderr once).
backend::Backend* Backend();

// Window extents stay within 16 bits, as on Win32; a top-level window's pixels are backed
// up to kMaxSurfaceSide on each side (the rest of a larger window shows nothing).
constexpr int kMaxExtent = 32767;
constexpr int kMaxSurfaceSide = 8192;
inline int ClampExtent(int v) {
  return std::clamp(v, 0, kMaxExtent);
}
inline int ClampCoordinate(int v) {
  return std::clamp(v, -kMaxExtent - 1, kMaxExtent);
}

// Rectangles.
inline LONG Width(const RECT& r) {
  return r.right - r.left;
}
inline LONG Height(const RECT& r) {
  return r.bottom - r.top;
}
inline bool RectEmpty(const RECT& r) {
  return r.right <= r.left || r.bottom <= r.top;
}
inline bool RectContains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
inline RECT Offset(RECT r, LONG dx, LONG dy) {
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
inline RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (RectEmpty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

// Tree helpers.
bool IsTopLevel(const Window& w);
HWND TopLevelOf(HWND hwnd);
// Screen position of the window's client origin and window origin.
POINT ClientOriginOnScreen(HWND hwnd);
POINT WindowOriginOnScreen(HWND hwnd);
// Position of the window's client origin / window origin on its top-level surface.
POINT ClientOriginOnSurface(HWND hwnd);
POINT WindowOriginOnSurface(HWND hwnd);
// The window and all its ancestors have WS_VISIBLE.
bool IsShown(HWND hwnd);
// The window and all its ancestors are enabled.
bool IsEnabledChain(HWND hwnd);
std::vector<HWND>& SiblingList(Window& w);

// Hit testing from screen points: the topmost visible top-level window, and the deepest
// visible, enabled window under the point.
HWND TopLevelAt(POINT screen);
HWND DeepestWindowAt(POINT screen);
bool InsideShape(const Window& w, POINT window_point);
// Frame widths of a window of that style (child windows only).
RECT FrameOf(DWORD style, DWORD ex_style);

// Handles of other processes' windows found through the backend (FindWindowW).
HWND ForeignHandle(std::uint64_t id);
bool ForeignId(HWND hwnd, std::uint64_t* id);

// Turns pending backend events into input messages (hit testing, capture, activation,
// cursor, double clicks); called by the message retrieval functions.
void ProcessBackendEvents();
// Finds a window of the calling thread that needs WM_PAINT (matching the filter window).
HWND WindowNeedingPaint(HWND filter);

// Internal SetWindowPos flags, as Win32 passes them in WM_WINDOWPOSCHANGED: the client
// area kept its size / its position.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

// Tells the backend the top-level window's show state (after a change of style).
void SyncDesktopState(HWND hwnd, bool activate);
// Activation helpers of the input part.
void ActivateAfterHide(HWND hidden);
// Activates a top-level window; `click` gives WA_CLICKACTIVE.
HWND Activate(HWND top_level, bool click);
void FocusAfterHide(HWND hidden);
HWND Desktop();

// Messages (sending goes through the window procedure, or the subclass chain).
LRESULT Send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Painting helpers used by geometry and input.
// Which children an invalidation reaches: as the window's WS_CLIPCHILDREN says (children
// are included when it is absent), all of them, or none.
enum class Children { kByStyle, kAll, kNone };
void InvalidateClient(HWND hwnd, const Region* area, bool erase, Children children);
// Invalidates the part of `hwnd`'s parent (or the windows under a top-level) that `rect`
// covers; rect in the parent's client coordinates.
void InvalidateParentArea(HWND hwnd, const RECT& rect_in_parent);
void DropPaint(Window& w);
// What a DC of the window may touch, in surface coordinates.
Region VisibleRegion(HWND hwnd, bool whole_window, bool clip_children);
// Recomputes the visible region of the DCs out on a top-level window's surface, after its
// windows moved, changed stacking, shape or visibility.
void RefreshOpenDCs(HWND top_level);
// Presenting: QueuePresent gathers what changed on a top-level window's surface (surface
// coordinates); PresentPendingWindows hands every window of the calling thread with
// gathered changes to the backend, once. The message retrieval functions call it before
// they hand out anything but WM_PAINT and before they sleep.
void QueuePresent(HWND top_level, const Region& surface_area);
void PresentPendingWindows();
// Called by the input layer when a window goes away or hides.
void ForgetInput(HWND hwnd, bool destroying);
// Removes the window's timers.
void KillWindowTimers(HWND hwnd);
// Drops the posted and input messages still queued for a window that is going away.
void FlushWindowMessages(HWND hwnd);
// Default processing of WM_CHANGEUISTATE, WM_UPDATEUISTATE and WM_QUERYUISTATE.
LRESULT UiStateMessage(HWND hwnd, UINT message, WPARAM wparam);

}  // namespace platform::window
