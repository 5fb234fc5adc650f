// Presenting window surfaces on the X server.
#include "backend/x11/presenter.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

#include "backend/x11/connection.h"
#include "gdi/surface.h"

namespace platform::backend::x11 {
namespace {

// Past this many rectangles one bounding box costs less than separate requests.
constexpr int kMaxBoxes = 16;

// Carries the search terms through XIfEvent's untyped argument; the drawable is included so that
// one presenter leaves another window's completion in the queue.
struct CompletionFor {
  Window drawable;
  int type;
};

// Runs inside XIfEvent, so it must not call Xlib itself. The type is tested first because the cast
// only makes sense for a completion event.
Bool IsCompletion(Display*, XEvent* event, XPointer arg) {
  const auto* want = reinterpret_cast<const CompletionFor*>(arg);
  return event->type == want->type &&
         reinterpret_cast<XShmCompletionEvent*>(event)->drawable == want->drawable;
}

}  // namespace

Presenter::Presenter(Connection& connection, Window window)
    : connection_(connection), window_(window), shm_allowed_(connection.has_shm()) {
  gc_ = XCreateGC(connection_.display(), window_, 0, nullptr);
  XSetGraphicsExposures(connection_.display(), gc_, False);
}

Presenter::~Presenter() {
  ReleaseShm();
  XFreeGC(connection_.display(), gc_);
}

// The order matters: the last put must finish, then the server detaches, and XSync makes sure it
// has done so before the local mapping goes. The image's data pointer is cleared because shmdt,
// not XDestroyImage, releases that memory.
void Presenter::ReleaseShm() {
  if (!shm_image_) return;
  WaitForShm();
  XShmDetach(connection_.display(), &shm_);
  XSync(connection_.display(), False);
  shm_image_->data = nullptr;
  XDestroyImage(shm_image_);
  shmdt(shm_.shmaddr);
  shm_image_ = nullptr;
}

// Blocks until this window's completion arrives, leaving other events queued. The busy check is
// essential: if Completed() already took note of the event, XIfEvent would wait for one that never
// comes.
void Presenter::WaitForShm() {
  if (!shm_busy_) return;
  CompletionFor want{window_, connection_.shm_completion_type()};
  XEvent event;
  XIfEvent(connection_.display(), &event, IsCompletion, reinterpret_cast<XPointer>(&want));
  shm_busy_ = false;
}

// Reuses the image only on an exact size match, so going from 800x600 to 801x600 builds a new
// segment. Any failure clears shm_allowed_, and later calls return at once.
bool Presenter::EnsureShm(int width, int height) {
  if (!shm_allowed_) return false;
  if (shm_image_ && shm_image_->width == width && shm_image_->height == height) return true;
  ReleaseShm();
  Display* display = connection_.display();
  XImage* image = XShmCreateImage(
      display, connection_.visual(), static_cast<unsigned>(connection_.depth()), ZPixmap, nullptr,
      &shm_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image) {
    shm_allowed_ = false;
    return false;
  }
  shm_.shmid =
      shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
  if (shm_.shmid < 0) {
    XDestroyImage(image);
    shm_allowed_ = false;
    return false;
  }
  shm_.shmaddr = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
  shm_.readOnly = False;
  bool attached = false;
  if (shm_.shmaddr != reinterpret_cast<char*>(-1)) {
    // A refused attach comes back as an X error, not as a return value.
    ErrorTrap trap(display);
    XShmAttach(display, &shm_);
    attached = !trap.Failed();
  }
  // Marked for removal now: the segment goes away with the last detach, even after a crash.
  shmctl(shm_.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (shm_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm_.shmaddr);
    XDestroyImage(image);
    shm_allowed_ = false;  // a remote server: plain requests from now on
    return false;
  }
  // Stored only after every step succeeded: a non-null shm_image_ means a mapped and attached
  // segment, which ReleaseShm relies on.
  image->data = shm_.shmaddr;
  shm_image_ = image;
  return true;
}

// Wraps the surface's own pixels in a stack XImage without copying; it must not go to
// XDestroyImage, since the surface keeps its memory.
void Presenter::PutPlain(const gdi::Surface& surface, const pixman_box32_t& box) {
  XImage image{};
  image.width = surface.width();
  image.height = surface.height();
  image.format = ZPixmap;
  image.data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(surface.pixels()));
  image.byte_order = LSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = LSBFirst;
  image.bitmap_pad = 32;
  image.depth = connection_.depth();
  image.bytes_per_line = surface.stride_bytes();
  image.bits_per_pixel = 32;
  image.red_mask = 0xFF0000;
  image.green_mask = 0xFF00;
  image.blue_mask = 0xFF;
  XInitImage(&image);
  XPutImage(connection_.display(), window_, gc_, &image, box.x1, box.y1, box.x1, box.y1,
            static_cast<unsigned>(box.x2 - box.x1), static_cast<unsigned>(box.y2 - box.y1));
}

void Presenter::Present(const gdi::Surface& surface, const pixman_region32_t& damage) {
  const int width = surface.width(), height = surface.height();
  pixman_region32_t area;
  // Clipping keeps the row copies inside the surface: damage spanning x -5 to 10 becomes 0 to 10.
  pixman_region32_init_rect(&area, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height));
  pixman_region32_intersect(&area, &area, const_cast<pixman_region32_t*>(&damage));
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(&area, &count);
  pixman_box32_t bounds = *pixman_region32_extents(&area);
  // 16 boxes still go separately; 17 become their bounding box, which also resends undamaged
  // pixels between them.
  if (count > kMaxBoxes) {
    boxes = &bounds;
    count = 1;
  }
  if (count > 0 && EnsureShm(width, height)) {
    // The server may still be reading the previous frame from this memory, so it must finish
    // before the copy overwrites it.
    WaitForShm();
    for (int i = 0; i < count; ++i) {
      const pixman_box32_t& b = boxes[i];
      for (int y = b.y1; y < b.y2; ++y)
        std::memcpy(shm_image_->data + static_cast<size_t>(y) * shm_image_->bytes_per_line +
                        static_cast<size_t>(b.x1) * 4,
                    surface.row(y) + b.x1, static_cast<size_t>(b.x2 - b.x1) * 4);
    }
    for (int i = 0; i < count; ++i) {
      const pixman_box32_t& b = boxes[i];
      // Only the last request asks for a completion event: the server handles them in order.
      XShmPutImage(connection_.display(), window_, gc_, shm_image_, b.x1, b.y1, b.x1, b.y1,
                   static_cast<unsigned>(b.x2 - b.x1), static_cast<unsigned>(b.y2 - b.y1),
                   i == count - 1 ? True : False);
    }
    // Exactly one completion is now due, as count is above zero here.
    shm_busy_ = true;
  } else {
    for (int i = 0; i < count; ++i) PutPlain(surface, boxes[i]);
  }
  // Boxes may point into the region's storage, so it is freed only after the last put.
  pixman_region32_fini(&area);
  XFlush(connection_.display());
}

}  // namespace platform::backend::x11
