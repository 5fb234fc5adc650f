// The headless backend's desktop side: window records, presented pixels, the event queue.
#include "backend/headless/headless_backend.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include <win32/kernel.h>
#include <win32/user.h>

#include "gdi/surface.h"

namespace platform::backend {

HeadlessBackend::HeadlessBackend() {
  // EFD_NONBLOCK matters because NextEvent reads this descriptor while holding mutex_: a blocking
  // read on a zero counter would stall there and keep Inject from adding the event that ends the
  // stall.
  event_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

HeadlessBackend::~HeadlessBackend() {
  if (event_fd_ >= 0) close(event_fd_);
}

RECT HeadlessBackend::ScreenRect() const {
  // mutex_ is not recursive, so code holding it must not call another method that locks it. The
  // rectangle is returned as a copy made under the lock.
  std::lock_guard<std::mutex> lock(mutex_);
  return screen_;
}

RECT HeadlessBackend::WorkArea() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return work_area_;
}

void HeadlessBackend::SetScreen(int width, int height, RECT work_area) {
  std::lock_guard<std::mutex> lock(mutex_);
  screen_ = RECT{0, 0, width, height};
  work_area_ = work_area;
}

// Ids come from a counter and are not handed out again after DestroyTopLevel, so a stale id finds
// no record instead of another window's. Style and owner are not kept.
NativeWindow HeadlessBackend::CreateTopLevel(const TopLevelDescription& description) {
  std::lock_guard<std::mutex> lock(mutex_);
  NativeWindow id = next_id_++;
  WindowRecord& record = windows_[id];
  record.hwnd = description.hwnd;
  record.rect = description.rect;
  record.title = description.title;
  return id;
}

void HeadlessBackend::DestroyTopLevel(NativeWindow window) {
  std::lock_guard<std::mutex> lock(mutex_);
  windows_.erase(window);
}

void HeadlessBackend::SetShowState(NativeWindow window, ShowState state, bool) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(window);
  if (it != windows_.end()) it->second.state = state;
}

void HeadlessBackend::SetGeometry(NativeWindow window, const RECT& screen_rect) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(window);
  if (it != windows_.end()) it->second.rect = screen_rect;
}

void HeadlessBackend::SetTitle(NativeWindow window, const std::u16string& title) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(window);
  if (it != windows_.end()) it->second.title = title;
}

void HeadlessBackend::SetIcon(NativeWindow, HICON, HICON) {}

// Keeps only whether a shape is set, not the region itself, so the caller's region is not needed
// after the call.
void HeadlessBackend::SetShape(NativeWindow window, const pixman_region32_t* shape) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(window);
  if (it != windows_.end()) it->second.has_shape = shape != nullptr;
}

void HeadlessBackend::Raise(NativeWindow) {}
void HeadlessBackend::Activate(NativeWindow) {}

void HeadlessBackend::BeginInteractiveMove(NativeWindow window, POINT) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(window);
  if (it != windows_.end()) it->second.moving = true;
}

void HeadlessBackend::Present(NativeWindow window, const gdi::Surface& surface,
                              const pixman_region32_t& damage) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  WindowRecord& record = it->second;
  // Counted before the damage is looked at, so a present with an empty region counts too; one for
  // an unknown window does not.
  ++record.presents;
  const int width = surface.width();
  const int height = surface.height();
  // Rows are packed at the surface's width, so pixels kept from another size would land in the
  // wrong places. The copy starts over from the fill value, and only the damaged parts are then
  // filled in.
  if (record.width != width || record.height != height) {
    record.width = width;
    record.height = height;
    record.pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
  }
  int count = 0;
  const pixman_box32_t* boxes =
      pixman_region32_rectangles(const_cast<pixman_region32_t*>(&damage), &count);
  const std::uint32_t* source = surface.pixels();
  for (int i = 0; i < count; ++i) {
    // Clips the box to the surface. At width 320, a box from -5 to 400 becomes 0 to 320; one from
    // 330 to 400 becomes 330 to 320 and is skipped as empty.
    const int left = std::max(0, boxes[i].x1), right = std::min(width, boxes[i].x2);
    const int top = std::max(0, boxes[i].y1), bottom = std::min(height, boxes[i].y2);
    if (left >= right || top >= bottom) continue;
    for (int y = top; y < bottom; ++y) {
      // The same offset serves source and copy: at width 320, y = 2 and left = 10 the copy starts
      // at pixel 650.
      const size_t row = static_cast<size_t>(y) * width;
      std::copy(source + row + left, source + row + right, record.pixels.data() + row + left);
    }
    RECT& bounds = record.presented_bounds;
    // Empty bounds are replaced, not merged, since a zero rectangle would pull left and top to 0.
    // Later boxes widen them: {10,10,20,20} with {30,5,40,15} gives {10,5,40,20}, which also
    // covers pixels that neither box touched.
    if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) {
      bounds = RECT{left, top, right, bottom};
    } else {
      bounds.left = std::min<LONG>(bounds.left, left);
      bounds.top = std::min<LONG>(bounds.top, top);
      bounds.right = std::max<LONG>(bounds.right, right);
      bounds.bottom = std::max<LONG>(bounds.bottom, bottom);
    }
  }
}

void HeadlessBackend::SetCursorShape(int system_cursor_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  cursor_id_ = system_cursor_id;
}

int HeadlessBackend::cursor_id() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cursor_id_;
}

POINT HeadlessBackend::CursorPosition() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cursor_;
}

void HeadlessBackend::WarpCursor(POINT screen) {
  std::lock_guard<std::mutex> lock(mutex_);
  cursor_ = screen;
}

void HeadlessBackend::Inject(Event event) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Overwrites whatever time the caller set, so events carry the tick clock plus all
    // AdvanceClock steps made so far.
    event.time = GetTickCount() + clock_offset_;
    // The cursor moves when the event is queued, not when NextEvent hands it out, so
    // CursorPosition can run ahead of the events already taken. Keys and window events leave it
    // alone.
    if (event.kind == Event::Kind::kMouseMove || event.kind == Event::Kind::kButtonDown ||
        event.kind == Event::Kind::kButtonUp || event.kind == Event::Kind::kWheel)
      cursor_ = event.screen;
    events_.push_back(event);
  }
  // Written after the event is in the queue, so a thread woken from Wait finds it there. An
  // eventfd takes 8-byte values and adds them to its counter.
  std::uint64_t one = 1;
  if (write(event_fd_, &one, sizeof one) < 0) {
    // The counter cannot overflow in practice; a failed wake-up only delays the event.
  }
}

// Affects only events injected afterwards; those already queued keep their time, and GetTickCount
// itself does not move.
void HeadlessBackend::AdvanceClock(DWORD milliseconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  clock_offset_ += milliseconds;
}

bool HeadlessBackend::NextEvent(Event* event) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (events_.empty()) {
    // The counter is drained only once the queue is empty. After three Injects it stands at 3, and
    // a single read resets it to 0, so the next Wait can sleep.
    std::uint64_t count = 0;
    if (read(event_fd_, &count, sizeof count) < 0) {
      // Nothing to drain.
    }
    return false;
  }
  *event = events_.front();
  events_.pop_front();
  return true;
}

void HeadlessBackend::Wait(int wake_fd, int timeout_ms) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The lock is released before polling, or Inject could not run during the wait. An event
    // injected between this check and poll leaves event_fd_ readable, so its wake-up is not lost.
    if (!events_.empty()) return;
  }
  pollfd fds[2] = {{event_fd_, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  // A negative wake_fd is left out by the count. Nothing is read from wake_fd here, so it stays
  // readable until its owner drains it. The result is dropped: callers must check for themselves
  // what woke them.
  poll(fds, wake_fd >= 0 ? 2 : 1, timeout_ms);
}

void HeadlessBackend::SetClipboardText(const std::u16string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  clipboard_ = text;
  // The flag tells an empty text that was set from no text at all; GetClipboardText succeeds for
  // the first and leaves *text untouched for the second.
  has_clipboard_ = true;
}

bool HeadlessBackend::GetClipboardText(std::u16string* text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!has_clipboard_) return false;
  *text = clipboard_;
  return true;
}

void HeadlessBackend::SetPrimaryText(const std::u16string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  primary_ = text;
  has_primary_ = true;
}

bool HeadlessBackend::GetPrimaryText(std::u16string* text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!has_primary_) return false;
  *text = primary_;
  return true;
}

std::vector<ForeignWindow> HeadlessBackend::ForeignWindows() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ForeignWindow> result;
  for (const Foreign& f : foreign_) result.push_back(f.window);
  return result;
}

ForeignState HeadlessBackend::StateOfForeign(std::uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Foreign& f : foreign_)
    if (f.window.id == id) return ForeignState{true, f.visible, f.iconic};
  return {};
}

bool HeadlessBackend::ShowForeign(std::uint64_t id, int show_command) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Foreign& f : foreign_)
    if (f.window.id == id) {
      f.last_show = show_command;
      // Any command but SW_HIDE makes the window visible, so SW_MINIMIZE gives visible and iconic
      // together, while SW_HIDE clears both.
      f.visible = show_command != SW_HIDE;
      f.iconic = show_command == SW_MINIMIZE || show_command == SW_SHOWMINIMIZED ||
                 show_command == SW_SHOWMINNOACTIVE || show_command == SW_FORCEMINIMIZE;
      return true;
    }
  return false;
}

void HeadlessBackend::Beep() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++beeps_;
}

int HeadlessBackend::beeps() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return beeps_;
}

bool HeadlessBackend::ActivateForeign(std::uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Foreign& f : foreign_)
    if (f.window.id == id) {
      f.activated = true;
      return true;
    }
  return false;
}

void HeadlessBackend::AddForeign(const ForeignWindow& window, bool visible, bool iconic) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Starts with -1 as the last show command and not activated, so ForeignShowCommand gives -1 both
  // for a window never shown through ShowForeign and for an unknown id.
  foreign_.push_back(Foreign{window, -1, false, visible, iconic});
}

void HeadlessBackend::ClearForeign() {
  std::lock_guard<std::mutex> lock(mutex_);
  foreign_.clear();
}

int HeadlessBackend::ForeignShowCommand(std::uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Foreign& f : foreign_)
    if (f.window.id == id) return f.last_show;
  return -1;
}

bool HeadlessBackend::ForeignActivated(std::uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Foreign& f : foreign_)
    if (f.window.id == id) return f.activated;
  return false;
}

// Searches the live records, so a window gives 0 once DestroyTopLevel has removed it.
NativeWindow HeadlessBackend::NativeOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [id, record] : windows_)
    if (record.hwnd == hwnd) return id;
  return 0;
}

std::unique_ptr<Backend> CreateHeadless() {
  return std::make_unique<HeadlessBackend>();
}

}  // namespace platform::backend
