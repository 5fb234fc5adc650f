// The list view ("SysListView32") as far as this system uses it: a window that can be
// created, shown and hidden, paints its background and keeps its font. It holds no items:
// the list view messages it does not implement answer 0.
#include <memory>

#include <win32/commctrl.h>

#include "controls/system_classes.h"

namespace platform::controls {
namespace {

constexpr WCHAR kStateProperty[] = u"platform.listview.state";

// State attached to one window: made in WM_NCCREATE and freed in WM_NCDESTROY. The font handle is
// only remembered, not owned.
struct ListView {
  HFONT font = nullptr;
  COLORREF background = CLR_DEFAULT;
};

// Null before WM_NCCREATE and after WM_NCDESTROY; messages at those times get default handling.
ListView* ListViewOf(HWND hwnd) {
  return static_cast<ListView*>(GetPropW(hwnd, kStateProperty));
}

void EraseBackground(const ListView& view, HWND hwnd, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  // CLR_NONE means no background is painted at all.
  if (view.background == CLR_NONE) return;
  // Looked up at each paint, so a changed system colour is followed. The system owns this brush;
  // the one created below must be deleted here.
  if (view.background == CLR_DEFAULT) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    return;
  }
  HBRUSH brush = CreateSolidBrush(view.background);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
}

}  // namespace

LRESULT CALLBACK ListViewWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Handled ahead of the lookup because no state exists yet.
  if (message == WM_NCCREATE) {
    SetPropW(hwnd, kStateProperty, new ListView);
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  ListView* view = ListViewOf(hwnd);
  if (!view) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_NCDESTROY:
      // RemovePropW hands back the pointer, so later messages find no property leading to a freed
      // object.
      delete static_cast<ListView*>(RemovePropW(hwnd, kStateProperty));
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_ERASEBKGND:
      EraseBackground(*view, hwnd, reinterpret_cast<HDC>(wparam));
      return TRUE;
    case WM_PRINTCLIENT:
      EraseBackground(*view, hwnd, reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_SETFONT:
      view->font = reinterpret_cast<HFONT>(wparam);
      if (LOWORD(lparam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(view->font);
    case LVM_GETBKCOLOR:
      // Answers with a real colour while the default is in force, not the CLR_DEFAULT marker.
      return static_cast<LRESULT>(view->background == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW)
                                                                  : view->background);
    case LVM_SETBKCOLOR:
      view->background = static_cast<COLORREF>(lparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    default:
      // Keeps unimplemented list view messages from reaching DefWindowProcW.
      if (message >= LVM_FIRST && message < LVM_FIRST + 0x100) return 0;
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace platform::controls
