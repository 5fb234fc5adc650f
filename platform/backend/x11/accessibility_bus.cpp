// Whether the desktop has an accessibility bus: its launcher puts the bus address on the
// root window (AT_SPI_BUS) when it starts, so one property read tells, without D-Bus.
#include <X11/Xatom.h>

#include "backend/x11/x11_backend.h"

namespace platform::backend::x11 {

bool X11Backend::AccessibilityBusAnnounced() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const Atom property = XInternAtom(display_, "AT_SPI_BUS", True);
  if (property == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display_, connection_->root(), property, 0, 0, False,
                                        AnyPropertyType, &type, &format, &count, &after, &data);
  if (data) XFree(data);
  return status == Success && type != None;
}

}  // namespace platform::backend::x11
