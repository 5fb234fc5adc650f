// The standard controls' window classes, registered for every module. Internal to the
// platform layer.
#pragma once

#include <win32/windows.h>

namespace platform::controls {

LRESULT CALLBACK ListViewWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Registers "EDIT", "tooltips_class32", "SysListView32" and the popup menu class; calling
// it again does nothing.
void RegisterControlClasses();

}  // namespace platform::controls
