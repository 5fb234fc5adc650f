// The x11 lines of the CHECKPASS_TRACE trace (see kernel/trace.h).
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace platform::backend::x11 {

// "KeyPress 0x1200004", "Expose 0x1200004 (0,0) 320x200": the event's type, its window and,
// for exposure and configuration, its rectangle. Key codes, key symbols and pointer
// positions stay out: they spell what is typed.
std::string DescribeXEvent(const XEvent& event);

// Writes the event's line when the x11 channel is on.
void TraceXEvent(const XEvent& event);

}  // namespace platform::backend::x11
