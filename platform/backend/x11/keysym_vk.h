// Virtual-key codes for X KeySyms.
#pragma once

#include <X11/X.h>

#include <win32/types.h>

namespace platform::backend::x11 {

// The Win32 virtual key of an unshifted KeySym (what the key shows without modifiers); 0
// for keys without one.
UINT VirtualKeyOf(KeySym keysym);

// A key press for characters that no key produced (input method text), as on Win32.
constexpr UINT kVkPacket = 0xE7;

}  // namespace platform::backend::x11
