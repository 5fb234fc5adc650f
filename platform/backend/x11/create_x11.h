// Opening the x11 backend, for the backend choice. Free of Xlib's headers and macros.
#pragma once

#include <memory>

#include "backend/backend.h"

namespace platform::backend {

// The x11 backend on $DISPLAY; null (with the reason on stderr) without a usable display.
std::unique_ptr<Backend> CreateX11();

}  // namespace platform::backend
