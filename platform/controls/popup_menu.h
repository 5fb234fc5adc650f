// The window a popup menu shows in while TrackPopupMenu runs. Internal to the platform layer.
#pragma once

#include <win32/windows.h>

namespace platform::controls {

// The class name of the popup menu window, as on Win32.
inline constexpr WCHAR kPopupMenuClass[] = u"#32768";

LRESULT CALLBACK PopupMenuWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace platform::controls
