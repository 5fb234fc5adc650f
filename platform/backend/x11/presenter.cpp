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

// A shared segment holding a surface's pixels. It outlives its presenter when the surface
// does (a DC still holds it): the server then forgets it, the memory stays until the end.
class SharedBlock : public gdi::PixelBlock {
 public:
  SharedBlock(Presenter* owner, XImage* image, const XShmSegmentInfo& shm)
      : owner_(owner), lock_(&owner->lock_), image_(image), shm_(shm) {
    // The image names its segment by address: from now on the copy here.
    image_->obdata = reinterpret_cast<char*>(&shm_);
  }
  ~SharedBlock() override {
    if (lock_) {
      std::lock_guard<std::recursive_mutex> guard(*lock_);
      if (owner_) {
        std::erase(owner_->blocks_, this);
        owner_->DetachSegment(image_, &shm_);
      }
    }
    shmdt(shm_.shmaddr);
  }
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;

  std::uint32_t* data() override { return reinterpret_cast<std::uint32_t*>(shm_.shmaddr); }
  XImage* image() const { return image_; }
  // The presenter goes first (under its lock): the server forgets the segment now, and the
  // block no longer needs the presenter's lock, which may go away before it.
  void Disown() {
    owner_->DetachSegment(image_, &shm_);
    image_ = nullptr;
    owner_ = nullptr;
    lock_ = nullptr;
  }

 private:
  Presenter* owner_;
  std::recursive_mutex* lock_;
  XImage* image_;
  XShmSegmentInfo shm_;
};

Presenter::Presenter(Connection& connection, Window window, std::recursive_mutex& lock)
    : connection_(connection), window_(window), lock_(lock), shm_allowed_(connection.has_shm()) {
  gc_ = XCreateGC(connection_.display(), window_, 0, nullptr);
  XSetGraphicsExposures(connection_.display(), gc_, False);
}

Presenter::~Presenter() {
  ReleaseShm();
  while (!blocks_.empty()) {
    blocks_.back()->Disown();
    blocks_.pop_back();
  }
  XFreeGC(connection_.display(), gc_);
}

void Presenter::ReleaseShm() {
  if (!shm_image_) return;
  DetachSegment(shm_image_, &shm_);
  shmdt(shm_.shmaddr);
  shm_image_ = nullptr;
}

// Detaches a segment from the server (once it has read it) and frees its image; the
// memory stays mapped for the caller to unmap.
void Presenter::DetachSegment(XImage* image, XShmSegmentInfo* shm) {
  WaitForShm();
  XShmDetach(connection_.display(), shm);
  XSync(connection_.display(), False);
  image->data = nullptr;
  XDestroyImage(image);
}

void Presenter::WaitForShm() {
  CompletionFor want{window_, connection_.shm_completion_type()};
  while (puts_in_flight_ > 0) {
    XEvent event;
    XIfEvent(connection_.display(), &event, IsCompletion, reinterpret_cast<XPointer>(&want));
    --puts_in_flight_;
  }
}

XImage* Presenter::AttachSegment(int width, int height, XShmSegmentInfo* shm) {
  if (!shm_allowed_) return nullptr;
  Display* display = connection_.display();
  XImage* image = XShmCreateImage(display, connection_.visual(),
                                  static_cast<unsigned>(connection_.depth()), ZPixmap, nullptr, shm,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image) {
    shm_allowed_ = false;
    return nullptr;
  }
  shm->shmid =
      shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
  if (shm->shmid < 0) {
    XDestroyImage(image);
    shm_allowed_ = false;
    return nullptr;
  }
  shm->shmaddr = static_cast<char*>(shmat(shm->shmid, nullptr, 0));
  shm->readOnly = False;
  bool attached = false;
  if (shm->shmaddr != reinterpret_cast<char*>(-1)) {
    ErrorTrap trap(display);
    XShmAttach(display, shm);
    attached = !trap.Failed();
  }
  // Marked for removal now: the segment goes away with the last detach, even after a crash.
  shmctl(shm->shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (shm->shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm->shmaddr);
    XDestroyImage(image);
    shm_allowed_ = false;  // a remote server: plain requests from now on
    return nullptr;
  }
  image->data = shm->shmaddr;
  return image;
}

bool Presenter::EnsureShm(int width, int height) {
  if (!shm_allowed_) return false;
  if (shm_image_ && shm_image_->width == width && shm_image_->height == height) return true;
  ReleaseShm();
  shm_image_ = AttachSegment(width, height, &shm_);
  return shm_image_ != nullptr;
}

std::unique_ptr<gdi::PixelBlock> Presenter::MakeSharedBlock(int width, int height) {
  XShmSegmentInfo shm{};
  XImage* image = AttachSegment(width, height, &shm);
  // Window surfaces are packed rows; a visual padding them otherwise cannot share.
  if (image && image->bytes_per_line != width * 4) {
    DetachSegment(image, &shm);
    shmdt(shm.shmaddr);
    return nullptr;
  }
  if (!image) return nullptr;
  auto block = std::make_unique<SharedBlock>(this, image, shm);
  blocks_.push_back(block.get());
  return block;
}

SharedBlock* Presenter::BlockOf(const gdi::Surface& surface) const {
  for (SharedBlock* block : blocks_)
    if (block->data() == surface.pixels() && block->image()->width == surface.width() &&
        block->image()->height == surface.height())
      return block;
  return nullptr;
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

void Presenter::PutShm(XImage* image, const pixman_box32_t* boxes, int count) {
  for (int i = 0; i < count; ++i) {
    const pixman_box32_t& b = boxes[i];
    // Only the last request asks for a completion event: the server handles them in order.
    XShmPutImage(connection_.display(), window_, gc_, image, b.x1, b.y1, b.x1, b.y1,
                 static_cast<unsigned>(b.x2 - b.x1), static_cast<unsigned>(b.y2 - b.y1),
                 i == count - 1 ? True : False);
  }
  if (count > 0) ++puts_in_flight_;
}

void Presenter::Present(const gdi::Surface& surface, const pixman_region32_t& damage) {
  const int width = surface.width(), height = surface.height();
  pixman_region32_t area;
  pixman_region32_init_rect(&area, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height));
  pixman_region32_intersect(&area, &area, const_cast<pixman_region32_t*>(&damage));
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(&area, &count);
  pixman_box32_t bounds = *pixman_region32_extents(&area);
  if (count > kMaxBoxes) {
    boxes = &bounds;
    count = 1;
  }
  if (SharedBlock* block = count > 0 ? BlockOf(surface) : nullptr) {
    PutShm(block->image(), boxes, count);
  } else if (count > 0 && EnsureShm(width, height)) {
    WaitForShm();
    for (int i = 0; i < count; ++i) {
      const pixman_box32_t& b = boxes[i];
      for (int y = b.y1; y < b.y2; ++y)
        std::memcpy(shm_image_->data + static_cast<size_t>(y) * shm_image_->bytes_per_line +
                        static_cast<size_t>(b.x1) * 4,
                    surface.row(y) + b.x1, static_cast<size_t>(b.x2 - b.x1) * 4);
    }
    PutShm(shm_image_, boxes, count);
  } else {
    for (int i = 0; i < count; ++i) PutPlain(surface, boxes[i]);
  }
  pixman_region32_fini(&area);
  XFlush(connection_.display());
}

}  // namespace platform::backend::x11
