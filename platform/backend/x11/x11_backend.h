// The x11 backend: top-level windows as X windows on the default screen, presented from
// their surfaces, with input, cursors, the CLIPBOARD selection, the work area and other
// clients' windows.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "backend/backend.h"
#include "backend/x11/connection.h"
#include "backend/x11/presenter.h"
#include "gdi/device_scale.h"
#include "gdi/scaled_present.h"

namespace platform::backend::x11 {

class X11Backend : public Backend {
 public:
  // What every top-level window listens to (an input context may add its own).
  static constexpr long kTopLevelEvents = ExposureMask | StructureNotifyMask | KeyPressMask |
                                          KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                                          PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                                          FocusChangeMask | PropertyChangeMask;

  explicit X11Backend(std::unique_ptr<Connection> connection);
  ~X11Backend() override;

  const char* name() const override { return "x11"; }
  RECT ScreenRect() const override;
  RECT WorkArea() const override;

  NativeWindow CreateTopLevel(const TopLevelDescription& description) override;
  void DestroyTopLevel(NativeWindow window) override;
  void SetShowState(NativeWindow window, ShowState state, bool activate) override;
  void SetGeometry(NativeWindow window, const RECT& screen_rect) override;
  void SetTitle(NativeWindow window, const std::u16string& title) override;
  void SetIcon(NativeWindow window, HICON small_icon, HICON big_icon) override;
  void SetShape(NativeWindow window, const pixman_region32_t* shape) override;
  void Raise(NativeWindow window) override;
  void Activate(NativeWindow window) override;
  void BeginInteractiveMove(NativeWindow window, POINT screen) override;
  void Present(NativeWindow window, const gdi::Surface& surface,
               const pixman_region32_t& damage) override;
  gdi::PixelAllocator SurfaceAllocator(NativeWindow window) override;
  void BeforeDrawing(NativeWindow window) override;

  void SetCursorShape(int system_cursor_id) override;
  POINT CursorPosition() const override;
  void WarpCursor(POINT screen) override;

  bool NextEvent(Event* event) override;
  void Wait(int wake_fd, int timeout_ms) override;

  bool AccessibilityBusAnnounced() override;

  void SetClipboardText(const std::u16string& text) override;
  bool GetClipboardText(std::u16string* text) override;
  void SetPrimaryText(const std::u16string& text) override;
  bool GetPrimaryText(std::u16string* text) override;

  std::vector<ForeignWindow> ForeignWindows() override;
  ForeignState StateOfForeign(std::uint64_t id) override;
  bool ShowForeign(std::uint64_t id, int show_command) override;
  bool ActivateForeign(std::uint64_t id) override;

  void Beep() override;

 private:
  struct TopLevel {
    HWND hwnd = nullptr;
    Window xid = 0;
    RECT rect{};
    ShowState state = ShowState::kHidden;
    bool override_redirect = false;
    bool is_menu = false;
    bool fixed_size = false;   // no sizing border: the desktop must not resize it
    bool mapped = false;       // as the server last told
    bool exposed = false;      // the server asked for its contents at least once
    bool shown_drawn = false;  // presented after that: its picture is on the screen
    bool had_focus = false;    // it took the keyboard focus before
    XIC input_context = nullptr;
    std::unique_ptr<Presenter> presenter;
    std::unique_ptr<gdi::ScaledPresent> scaled;  // at a device scale other than 1
    std::deque<RECT> requested_geometry;         // sent, not yet confirmed by ConfigureNotify
  };
  // What NextEvent hands out: an event for the window layer, or a call into it that the
  // seam has no event for (made outside the backend's lock).
  struct Pending {
    Event event;
    std::function<void()> call;
  };
  struct Move {
    Window xid = 0;
    POINT start_pointer{};
    POINT start_window{};
  };

  // Everything below runs under mutex_.
  TopLevel* Find(NativeWindow window);
  TopLevel* FindX(Window xid);
  void Translate(XEvent& xevent);
  void TranslateKey(TopLevel& top, XKeyEvent& key);
  void TranslatePointer(TopLevel& top, const XEvent& xevent);
  void TranslateConfigure(TopLevel& top, const XConfigureEvent& configure);
  void TranslateMapping(TopLevel& top, bool mapped);
  void TranslateFocus(TopLevel& top, const XFocusChangeEvent& focus);
  bool TrackMove(const XEvent& xevent);
  void EndMove(Time time);
  void AnswerSelectionRequest(const XSelectionRequestEvent& request);
  void Push(Event event);
  void PushCall(std::function<void()> call);
  POINT ScreenPoint(const TopLevel& top, int x, int y) const;
  // A window's rectangle on the X server, and back: the position maps back, the size stays
  // the program's unless the server's differs from it.
  RECT DeviceRect(const RECT& program) const { return scale_.ToDevice(program); }
  RECT ProgramRect(const RECT& device, const RECT& program_before) const;
  void ReleaseButtonsNotIn(unsigned int state, POINT at);
  void SetNetState(TopLevel& top, Atom first, Atom second, bool on);
  void WriteWindowProperties(TopLevel& top, const TopLevelDescription& description,
                             const std::u16string& window_class);
  XSizeHints SizeHintsOf(const TopLevel& top, const RECT& rect) const;
  void GrabForMenu(Window xid);
  void ReleaseMenuGrab();
  void WriteTitle(Window xid, const std::u16string& title);
  void ActivateX(Window xid);
  void ReadWorkArea();
  // The input method (its Compose table costs milliseconds and a few hundred kB) opens at
  // the first key, or when the focus comes back to a window whose start-up frame is on the
  // screen: never before the start-up frame, and not at all in a run that never types.
  void StartInputMethod();
  void OpenInputMethod();
  void CreateInputContext(TopLevel& top);
  Window SelectionWindow();
  Cursor CursorFor(int system_cursor_id);

  mutable std::recursive_mutex mutex_;
  std::unique_ptr<Connection> connection_;
  Display* display_ = nullptr;
  // Top-level windows are shown at the desktop's scale; the window layer keeps its own
  // 96-dpi pixels. Every coordinate that crosses to or from the X server is mapped here.
  gdi::DeviceScale scale_;
  std::map<NativeWindow, TopLevel> windows_;
  std::deque<Pending> pending_;
  RECT screen_{};
  RECT work_area_{};
  XIM input_method_ = nullptr;
  bool input_method_tried_ = false;
  Window focus_xid_ = 0;  // our window holding the keyboard focus
  // The key that opened the input method, with its symbol read before it opened.
  struct OpeningKey {
    Time time = CurrentTime;
    unsigned int keycode = 0;
    KeySym symbol = NoSymbol;
  };
  OpeningKey opening_key_;
  unsigned int buttons_reported_ = 0;  // bit per button (0 left, 1 right, 2 middle)
  Time last_time_ = CurrentTime;       // server time of the latest input
  std::unique_ptr<Move> move_;
  Window menu_grab_ = 0;  // the shown menu holding the pointer grab
  std::map<int, Cursor> cursors_;
  int cursor_id_ = -1;
  Window selection_window_ = 0;
  std::string clipboard_utf8_;
  bool own_clipboard_ = false;
  std::string primary_utf8_;
  bool own_primary_ = false;
  // CLIPBOARD and PRIMARY: what this process offers for each, and reading another owner's.
  void OfferSelection(Atom selection, const std::u16string& text);
  bool ReadSelection(Atom selection, std::u16string* text);
};

}  // namespace platform::backend::x11
