/*
 * Turns an X event into one line of text and hands it to the trace when the x11 channel is on. The
 * line is built from left to right: the type's name or number, the window in hexadecimal, and a
 * rectangle for Expose and ConfigureNotify. No state is kept between calls, and the event is only
 * read.
 */
#include "backend/x11/event_trace.h"

#include <cstdio>

#include "kernel/trace.h"

namespace platform::backend::x11 {
namespace {

const char* TypeName(int type) {
  // The core protocol's event numbers, 2 to 35.
  static constexpr const char* kNames[] = {
      "KeyPress",         "KeyRelease",       "ButtonPress",    "ButtonRelease",
      "MotionNotify",     "EnterNotify",      "LeaveNotify",    "FocusIn",
      "FocusOut",         "KeymapNotify",     "Expose",         "GraphicsExpose",
      "NoExpose",         "VisibilityNotify", "CreateNotify",   "DestroyNotify",
      "UnmapNotify",      "MapNotify",        "MapRequest",     "ReparentNotify",
      "ConfigureNotify",  "ConfigureRequest", "GravityNotify",  "ResizeRequest",
      "CirculateNotify",  "CirculateRequest", "PropertyNotify", "SelectionClear",
      "SelectionRequest", "SelectionNotify",  "ColormapNotify", "ClientMessage",
      "MappingNotify",    "GenericEvent"};
  // The table starts at KeyPress, which is 2, so Expose (12) is found at index 10. Numbers outside
  // the core range give null, and the caller prints the number instead.
  if (type >= KeyPress && type <= GenericEvent) return kNames[type - KeyPress];
  return nullptr;
}

// Four ints of at most 11 characters and the punctuation come to 51 bytes with the terminator, so
// the text fits the buffer.
std::string Rectangle(int x, int y, int width, int height) {
  char text[64];
  std::snprintf(text, sizeof text, " (%d,%d) %dx%d", x, y, width, height);
  return text;
}

}  // namespace

std::string DescribeXEvent(const XEvent& event) {
  std::string text;
  if (const char* name = TypeName(event.type)) {
    text = name;
  } else {
    // Extension events (MIT-SHM completion, Shape) by number.
    text = "event " + std::to_string(event.type);
  }
  char window[32];
  std::snprintf(window, sizeof window, " 0x%lx", static_cast<unsigned long>(event.xany.window));
  text += window;
  if (event.type == Expose) {
    const XExposeEvent& e = event.xexpose;
    text += Rectangle(e.x, e.y, e.width, e.height);
  } else if (event.type == ConfigureNotify) {
    const XConfigureEvent& c = event.xconfigure;
    text += Rectangle(c.x, c.y, c.width, c.height);
  }
  return text;
}

void TraceXEvent(const XEvent& event) {
  // The channel is tested first, so no string is built for an event while tracing is off.
  if (trace::On(trace::kX11)) trace::Line(trace::kX11, DescribeXEvent(event));
}

}  // namespace platform::backend::x11
