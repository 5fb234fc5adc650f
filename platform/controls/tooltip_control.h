// The tooltip control's window procedure. Internal to the platform layer.
#pragma once

#include <win32/windows.h>

namespace platform::controls {

LRESULT CALLBACK TooltipWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace platform::controls
