// The window layer's lines of the CHECKPASS_TRACE trace (see kernel/trace.h).
#pragma once

#include <string>

#include <win32/windows.h>

namespace platform::window {

struct Window;

// "WM_CHAR", "EM_SETSEL", "WM_USER+0x5", or the number for a message without a name.
std::string MessageName(UINT message);

// One message reaching a window procedure; depth is the nesting of sent messages.
void TraceMessage(const Window& w, UINT message, int depth);

// One BeginPaint and the rectangle it paints, in client coordinates.
void TracePaint(const Window& w, const RECT& paint);

}  // namespace platform::window
