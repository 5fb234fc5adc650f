/*
 * Describes each control's window class and hands it to the window layer, passing over names that
 * window::FindClass already knows.
 */
#include "controls/system_classes.h"

#include <win32/commctrl.h>

#include "controls/edit_control.h"
#include "controls/popup_menu.h"
#include "controls/tooltip_control.h"
#include "window/window_classes.h"

namespace platform::controls {
namespace {

void Register(LPCWSTR name, WNDPROC proc, UINT style, LPCWSTR cursor, int background) {
  if (window::FindClass(name)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hCursor = LoadCursorW(nullptr, cursor);
  // A class brush may be a system colour's index plus one, which keeps index 0 apart from a null
  // brush: COLOR_WINDOW, 5, is stored as 6. A negative background gives no brush, so default
  // erasing paints nothing.
  wc.hbrBackground =
      background >= 0 ? reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1)) : nullptr;
  wc.lpszClassName = name;
  window::RegisterSystemClass(wc);
}

}  // namespace

void RegisterControlClasses() {
  Register(u"EDIT", EditWindowProc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM, -1);
  Register(TOOLTIPS_CLASSW, TooltipWindowProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW, -1);
  Register(WC_LISTVIEWW, ListViewWindowProc, CS_DBLCLKS, IDC_ARROW, COLOR_WINDOW);
  Register(kPopupMenuClass, PopupMenuWindowProc, CS_SAVEBITS | CS_DROPSHADOW, IDC_ARROW,
           COLOR_MENU);
}

}  // namespace platform::controls
