// The element factory: XML tag to element class.
#pragma once

#include <skinui/bk_window.h>

// A new, unloaded element for the tag (whole string, case-sensitive), or null. The caller
// owns it.
CBkWindow* CreateElement(LPCSTR tag);
