// Window class registry of the window layer.
#pragma once

#include <memory>

#include "window/window_state.h"

namespace platform::window {

// The class by name or integer atom; null when none is registered.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name_or_atom);
// Registers a class every module sees and nobody unregisters (the standard controls).
ATOM RegisterSystemClass(const WNDCLASSEXW& wc);

}  // namespace platform::window
