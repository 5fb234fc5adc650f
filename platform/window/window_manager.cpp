// The window manager object, handle lookup, thread queues and tree helpers.
#include <sys/eventfd.h>
#include <unistd.h>

#include "gdi/surface.h"
#include "window/window_state.h"

namespace platform::window {

WindowManager& Manager() {
  static WindowManager manager;
  return manager;
}

Window* Find(HWND hwnd) {
  if (!hwnd) return nullptr;
  return Manager().windows.Find(HandleValue(hwnd));
}

Window* Lookup(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

ThreadQueue::ThreadQueue(DWORD id) : thread_id(id) {
  wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

ThreadQueue::~ThreadQueue() {
  if (wake_fd >= 0) close(wake_fd);
}

// The descriptor is written once per batch of wake-ups and read only when it was written,
// so that a loop pass with nothing posted makes no system call for it.
void ThreadQueue::Wake() {
  if (signalled.exchange(true, std::memory_order_acq_rel)) return;  // already readable
  std::uint64_t one = 1;
  if (write(wake_fd, &one, sizeof one) < 0) {
    // A full counter already wakes the reader.
  }
}

void ThreadQueue::Drain() {
  if (!signalled.exchange(false, std::memory_order_acq_rel)) return;
  std::uint64_t count = 0;
  if (read(wake_fd, &count, sizeof count) < 0) {
    // The waker has marked the queue but not written yet: its write comes, and the next
    // drain reads it.
    signalled.store(true, std::memory_order_release);
  }
}

ThreadQueue& CurrentQueue() {
  // The thread's own reference keeps the queue alive while the thread lives.
  thread_local std::shared_ptr<ThreadQueue> mine;
  if (!mine) {
    WindowManager& m = Manager();
    const DWORD id = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(m.queues_mutex);
    auto& slot = m.queues[id];
    if (!slot) slot = std::make_shared<ThreadQueue>(id);
    mine = slot;
  }
  return *mine;
}

std::shared_ptr<ThreadQueue> QueueOf(DWORD thread_id) {
  WindowManager& m = Manager();
  std::lock_guard<std::mutex> lock(m.queues_mutex);
  auto it = m.queues.find(thread_id);
  return it == m.queues.end() ? nullptr : it->second;
}

backend::Backend* Backend() {
  backend::Backend* b = backend::Current();
  if (b) {
    const RECT screen = b->ScreenRect();
    gdi::SetScreenSize(Width(screen), Height(screen));
  }
  return b;
}

bool IsTopLevel(const Window& w) {
  return w.parent == nullptr && !w.is_desktop;
}

HWND TopLevelOf(HWND hwnd) {
  Window* w = Find(hwnd);
  while (w && w->parent) {
    hwnd = w->parent;
    w = Find(hwnd);
  }
  return w && !w->is_desktop ? hwnd : nullptr;
}

POINT WindowOriginOnScreen(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return POINT{0, 0};
  if (!w->parent) return POINT{w->window_rect.left, w->window_rect.top};
  POINT p = ClientOriginOnScreen(w->parent);
  return POINT{p.x + w->window_rect.left, p.y + w->window_rect.top};
}

POINT ClientOriginOnScreen(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return POINT{0, 0};
  POINT p{0, 0};
  if (w->parent) p = ClientOriginOnScreen(w->parent);
  return POINT{p.x + w->client_rect.left, p.y + w->client_rect.top};
}

POINT WindowOriginOnSurface(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || !w->parent) return POINT{0, 0};
  POINT p = ClientOriginOnSurface(w->parent);
  return POINT{p.x + w->window_rect.left, p.y + w->window_rect.top};
}

POINT ClientOriginOnSurface(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return POINT{0, 0};
  if (!w->parent)
    return POINT{w->client_rect.left - w->window_rect.left,
                 w->client_rect.top - w->window_rect.top};
  POINT p = ClientOriginOnSurface(w->parent);
  return POINT{p.x + w->client_rect.left, p.y + w->client_rect.top};
}

bool IsShown(HWND hwnd) {
  for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (!w->parent) return true;
  }
  return false;
}

bool IsEnabledChain(HWND hwnd) {
  for (Window* w = Find(hwnd); w; w = Find(w->parent))
    if (w->style & WS_DISABLED) return false;
  return Find(hwnd) != nullptr;
}

std::vector<HWND>& SiblingList(Window& w) {
  if (w.parent) {
    if (Window* p = Find(w.parent)) return p->children;
  }
  return Manager().top_levels;
}

}  // namespace platform::window
