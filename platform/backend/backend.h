// The seam between the shared window layer and a display backend. A backend supplies only
// top-level windows, presenting their pixels, raw input, cursors, the clipboard, the screen
// and its work area, and other processes' windows; everything above it (window tree,
// queues, painting, hit testing, capture, focus) is shared code.
// Internal to the platform layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pixman.h>

#include <win32/types.h>

#include "gdi/surface.h"

namespace platform::backend {

// The backend's name for one of its top-level windows; 0 is none.
using NativeWindow = std::uint64_t;

// What a top-level window looks like to the desktop.
struct TopLevelDescription {
  HWND hwnd = nullptr;
  RECT rect{};  // screen coordinates
  std::u16string title;
  DWORD style = 0;
  DWORD ex_style = 0;
  NativeWindow owner = 0;  // owner window's native window, for transient popups
};

enum class ShowState { kHidden, kNormal, kMinimized, kMaximized };

// Raw input and desktop events; coordinates on the screen.
struct Event {
  enum class Kind {
    kMouseMove,
    kButtonDown,
    kButtonUp,
    kWheel,
    kKeyDown,
    kKeyUp,
    kCloseRequest,  // the desktop asks the window to close
    kExpose,        // part of a window must be presented again
    kMovedByDesktop,
  };
  Kind kind = Kind::kMouseMove;
  NativeWindow window = 0;  // for close, expose and move; 0 for pointer and keys
  POINT screen{};
  int button = 0;          // 0 left, 1 right, 2 middle
  int wheel_delta = 0;     // multiples of 120
  UINT virtual_key = 0;    // VK_ code
  char16_t character = 0;  // the character the key produces, 0 for none
  RECT rect{};             // exposed area (window coordinates) or the new screen rectangle
  DWORD time = 0;          // milliseconds, the GetTickCount clock
  // Keys: Caps Lock's toggle as the desktop holds it when the key came (-1: not known).
  int caps_lock = -1;
};

// A window of another process, found by title.
struct ForeignWindow {
  std::uint64_t id = 0;
  std::u16string title;
  std::u16string class_name;
};

// How another process's window stands on the desktop: shown (iconic windows count as
// shown, as on Windows) and minimised.
struct ForeignState {
  bool exists = false;
  bool visible = false;
  bool iconic = false;
};

class Backend {
 public:
  virtual ~Backend() = default;

  virtual const char* name() const = 0;

  virtual RECT ScreenRect() const = 0;
  virtual RECT WorkArea() const = 0;

  virtual NativeWindow CreateTopLevel(const TopLevelDescription& description) = 0;
  virtual void DestroyTopLevel(NativeWindow window) = 0;
  virtual void SetShowState(NativeWindow window, ShowState state, bool activate) = 0;
  virtual void SetGeometry(NativeWindow window, const RECT& screen_rect) = 0;
  virtual void SetTitle(NativeWindow window, const std::u16string& title) = 0;
  virtual void SetIcon(NativeWindow window, HICON small_icon, HICON big_icon) = 0;
  // Null: the whole rectangle. Otherwise the window's shape, in window coordinates.
  virtual void SetShape(NativeWindow window, const pixman_region32_t* shape) = 0;
  // Puts the window on top of the desktop's stacking order.
  virtual void Raise(NativeWindow window) = 0;
  virtual void Activate(NativeWindow window) = 0;
  // The desktop moves the window with the mouse, starting at `screen`.
  virtual void BeginInteractiveMove(NativeWindow window, POINT screen) = 0;
  // The window's pixels changed inside `damage` (window coordinates).
  virtual void Present(NativeWindow window, const gdi::Surface& surface,
                       const pixman_region32_t& damage) = 0;
  // Memory for the window's surface that the backend shares with the display server, so
  // that presenting copies nothing; empty when the surface keeps memory of its own.
  virtual gdi::PixelAllocator SurfaceAllocator(NativeWindow /*window*/) { return nullptr; }
  // Drawing into the window's surface begins: returns once the display server has read
  // what was presented from shared memory.
  virtual void BeforeDrawing(NativeWindow /*window*/) {}

  // Cursor shape by system cursor id (IDC_ARROW's number ...); 0 hides it.
  virtual void SetCursorShape(int system_cursor_id) = 0;
  virtual POINT CursorPosition() const = 0;
  virtual void WarpCursor(POINT screen) = 0;

  // Takes the next pending event; false when there is none. Never blocks.
  virtual bool NextEvent(Event* event) = 0;
  // Sleeps until an event is pending, `wake_fd` is readable or `timeout_ms` passed
  // (-1: no limit).
  virtual void Wait(int wake_fd, int timeout_ms) = 0;

  virtual void SetClipboardText(const std::u16string& text) = 0;
  virtual bool GetClipboardText(std::u16string* text) = 0;
  // The X primary selection: the text a user last selected, which a middle click pastes.
  // Backends without one keep nothing and have nothing.
  virtual void SetPrimaryText(const std::u16string& /*text*/) {}
  virtual bool GetPrimaryText(std::u16string* /*text*/) { return false; }

  virtual std::vector<ForeignWindow> ForeignWindows() = 0;
  virtual ForeignState StateOfForeign(std::uint64_t id) = 0;
  virtual bool ShowForeign(std::uint64_t id, int show_command) = 0;
  virtual bool ActivateForeign(std::uint64_t id) = 0;

  // The desktop's alert sound (MessageBeep).
  virtual void Beep() = 0;
  // The desktop announces an accessibility bus (AT-SPI) for its programs.
  virtual bool AccessibilityBusAnnounced() { return false; }
};

// The process's backend, chosen once from CHECKPASS_BACKEND ("x11" or "headless", default
// x11). Null when it cannot be opened; the first failure prints why to stderr.
Backend* Current();

// Chooses the backend by name before first use (tests choose "headless"). False when a
// different backend is already in use or the name is unknown.
bool Select(const std::string& name);

std::unique_ptr<Backend> CreateHeadless();

}  // namespace platform::backend
