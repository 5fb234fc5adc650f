// Pushes a window surface's damaged pixels to its X window: through a shared-memory image
// when the server offers MIT-SHM on this machine, else with XPutImage over the surface's
// own memory (its BGRA words are the visual's pixel format). A surface whose memory is a
// segment the presenter made (MakeSharedBlock) is put straight from it, copying nothing.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <pixman.h>

#include <memory>
#include <mutex>
#include <vector>

namespace platform::gdi {
class PixelBlock;
class Surface;
}  // namespace platform::gdi

namespace platform::backend::x11 {

class Connection;
class SharedBlock;

class Presenter {
 public:
  // `lock` guards the connection; shared blocks take it when they go away.
  Presenter(Connection& connection, Window window, std::recursive_mutex& lock);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  void Present(const gdi::Surface& surface, const pixman_region32_t& damage);
  // The server finished reading a shared image (a completion event arrived).
  void Completed() {
    if (puts_in_flight_ > 0) --puts_in_flight_;
  }
  bool using_shm() const { return shm_image_ != nullptr || !blocks_.empty(); }
  bool may_share() const { return shm_allowed_; }
  // Surface memory the server reads directly; null when MIT-SHM is missing or refused.
  std::unique_ptr<gdi::PixelBlock> MakeSharedBlock(int width, int height);
  // Returns once the server has read every shared image put so far: pixels it reads must
  // not be drawn into meanwhile.
  void WaitForShm();

 private:
  friend class SharedBlock;
  void PutPlain(const gdi::Surface& surface, const pixman_box32_t& box);
  void PutShm(XImage* image, const pixman_box32_t* boxes, int count);
  // A new attached segment for width x height pixels in `shm`; null when refused.
  XImage* AttachSegment(int width, int height, XShmSegmentInfo* shm);
  void DetachSegment(XImage* image, XShmSegmentInfo* shm);
  bool EnsureShm(int width, int height);
  void ReleaseShm();
  SharedBlock* BlockOf(const gdi::Surface& surface) const;

  Connection& connection_;
  Window window_;
  GC gc_ = nullptr;
  std::recursive_mutex& lock_;
  bool shm_allowed_ = false;
  XShmSegmentInfo shm_{};  // the copy target for surfaces not in a shared block
  XImage* shm_image_ = nullptr;
  std::vector<SharedBlock*> blocks_;  // alive, made by this presenter
  int puts_in_flight_ = 0;            // completion events still to come
};

}  // namespace platform::backend::x11
