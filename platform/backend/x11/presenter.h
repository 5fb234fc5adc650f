// Pushes a window surface's damaged pixels to its X window: through a shared-memory image
// when the server offers MIT-SHM on this machine, else with XPutImage over the surface's
// own memory (its BGRA words are the visual's pixel format).
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <pixman.h>

namespace platform::gdi {
class Surface;
}

namespace platform::backend::x11 {

class Connection;

class Presenter {
 public:
  Presenter(Connection& connection, Window window);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  void Present(const gdi::Surface& surface, const pixman_region32_t& damage);
  // The server finished reading the shared image (its completion event arrived).
  void Completed() { shm_busy_ = false; }
  bool using_shm() const { return shm_image_ != nullptr; }

 private:
  void PutPlain(const gdi::Surface& surface, const pixman_box32_t& box);
  bool EnsureShm(int width, int height);
  void ReleaseShm();
  void WaitForShm();

  Connection& connection_;
  Window window_;
  GC gc_ = nullptr;
  bool shm_allowed_ = false;
  XShmSegmentInfo shm_{};
  XImage* shm_image_ = nullptr;
  bool shm_busy_ = false;
};

}  // namespace platform::backend::x11
