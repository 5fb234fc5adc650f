// The headless backend: a virtual screen for tests. It keeps what the window layer tells it
// about top-level windows and a copy of their presented pixels; its only input is what the
// test hooks (platform/headless.h) inject.
#pragma once

#include <deque>
#include <map>
#include <mutex>

#include "backend/backend.h"

namespace platform::backend {

// Keeps in memory what a display server would hold: window records keyed by native id, queued
// events, cursor, selection texts and foreign windows. The window layer writes and reads this
// state through the Backend overrides, while tests reach it through the public test side, so each
// sees what the other left there. Input runs from Inject into the event queue and on to the
// message loop through NextEvent. WithWindow gives a test locked access to one record.
class HeadlessBackend : public Backend {
 public:
  HeadlessBackend();
  ~HeadlessBackend() override;

  const char* name() const override { return "headless"; }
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

  void SetCursorShape(int system_cursor_id) override;
  POINT CursorPosition() const override;
  void WarpCursor(POINT screen) override;

  bool NextEvent(Event* event) override;
  void Wait(int wake_fd, int timeout_ms) override;

  void SetClipboardText(const std::u16string& text) override;
  bool GetClipboardText(std::u16string* text) override;
  void SetPrimaryText(const std::u16string& text) override;
  bool GetPrimaryText(std::u16string* text) override;

  std::vector<ForeignWindow> ForeignWindows() override;
  ForeignState StateOfForeign(std::uint64_t id) override;
  bool ShowForeign(std::uint64_t id, int show_command) override;
  bool ActivateForeign(std::uint64_t id) override;

  void Beep() override;

  // Test side.
  struct WindowRecord {
    HWND hwnd = nullptr;
    RECT rect{};
    std::u16string title;
    ShowState state = ShowState::kHidden;
    bool has_shape = false;
    bool moving = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // presented copy
    RECT presented_bounds{};
    int presents = 0;  // Present calls, all told
  };
  void Inject(Event event);  // stamps time and queues it
  void AdvanceClock(DWORD milliseconds);
  void SetScreen(int width, int height, RECT work_area);
  // Calls `fn` with the record of the window, under the backend's lock; false if unknown.
  template <class Fn>
  bool WithWindow(HWND hwnd, Fn&& fn) {
    // Stays locked while `fn` runs. The mutex is not recursive, so `fn` must not call WithWindow
    // again, and it should copy what it needs: once the lock is gone the record may change.
    std::lock_guard<std::mutex> lock(mutex_);
    // The map is ordered by native id, so finding an HWND means walking it; the first match ends
    // the search.
    for (auto& [id, record] : windows_)
      if (record.hwnd == hwnd) {
        fn(record);
        return true;
      }
    return false;
  }
  NativeWindow NativeOf(HWND hwnd);
  int cursor_id() const;
  void AddForeign(const ForeignWindow& window, bool visible, bool iconic);
  void ClearForeign();
  int ForeignShowCommand(std::uint64_t id);
  bool ForeignActivated(std::uint64_t id);
  int beeps() const;

 private:
  // Mutable so that const members can lock it too.
  mutable std::mutex mutex_;
  // -1 means no descriptor, since 0 is a valid one.
  int event_fd_ = -1;
  RECT screen_{0, 0, 1280, 800};
  RECT work_area_{0, 0, 1280, 760};
  std::map<NativeWindow, WindowRecord> windows_;
  NativeWindow next_id_ = 1;
  std::deque<Event> events_;
  POINT cursor_{0, 0};
  int cursor_id_ = 0;
  // Unsigned 32-bit, so sums with it wrap around just as GetTickCount does.
  DWORD clock_offset_ = 0;
  std::u16string clipboard_;
  // Tells an empty text that was set from no text at all.
  bool has_clipboard_ = false;
  std::u16string primary_;
  bool has_primary_ = false;
  struct Foreign {
    ForeignWindow window;
    // -1 means no command yet; 0 cannot, because it is SW_HIDE.
    int last_show = -1;
    bool activated = false;
    bool visible = true;
    // Separate from `visible` because a minimized Win32 window still counts as visible.
    bool iconic = false;
  };
  std::vector<Foreign> foreign_;
  int beeps_ = 0;
};

}  // namespace platform::backend
