// Notification records that elements and the view send with WM_NOTIFY.
#pragma once

#include <win32/windows.h>

#define NOTIFY_CLICK 1
#define NOTIFY_REALWND_MOVED 2
#define NOTIFY_MOUSEENTER 3
#define NOTIFY_MOUSELEAVE 4
#define NOTIFY_TAB_SWITCH 5
#define NOTIFY_REDRAWRECT 1000

// An element's request to its container window to repaint a rectangle.
struct BkRedrawNotify {
  NMHDR hdr;
  UINT handle;
  RECT rect;
};

// A click on an element: its id and the XML tag of its class.
struct BkClickNotify {
  NMHDR hdr;
  UINT id;
  LPCSTR tag;
};
