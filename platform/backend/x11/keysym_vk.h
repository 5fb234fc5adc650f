// Virtual-key codes for X KeySyms.
#pragma once

#include <X11/X.h>

#include <string>

#include <win32/types.h>

namespace platform::backend::x11 {

// The Win32 virtual key of an unshifted KeySym (what the key shows without modifiers); 0
// for keys without one.
UINT VirtualKeyOf(KeySym keysym);

// The character of a KeySym that names one by its number (Latin-1, and the KeySyms of
// Unicode characters); empty for the others.
std::u16string CharacterOfKeysym(KeySym keysym);

// A key press for characters that no key produced (input method text), as on Win32.
constexpr UINT kVkPacket = 0xE7;

}  // namespace platform::backend::x11
