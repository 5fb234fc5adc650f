// The one monitor (the backend's screen), its work area, and system metrics.
#include <cstdlib>
#include <string_view>

#include "window/window_state.h"

namespace platform::window {
namespace {

// A token that is only compared, never followed as a pointer. GetMonitorInfoW accepts no other
// value.
const HMONITOR kMonitor = MakeHandle<HMONITOR>(0x7D000001);

// Without a backend the metrics still describe a plausible screen of 1280 by 800.
RECT Screen() {
  backend::Backend* b = backend::Current();
  return b ? b->ScreenRect() : RECT{0, 0, 1280, 800};
}

// The fallback is 40 pixels lower than the one in Screen(), so the two must be changed together.
RECT Work() {
  backend::Backend* b = backend::Current();
  return b ? b->WorkArea() : RECT{0, 0, 1280, 760};
}

// An assistive technology may listen: the desktop announces an accessibility bus (or the
// environment names one), unless NO_AT_BRIDGE=1 turns the bridges of toolkits off.
bool ScreenReaderExpected() {
  const char* off = std::getenv("NO_AT_BRIDGE");
  if (off && std::string_view(off) == "1") return false;
  const char* address = std::getenv("AT_SPI_BUS_ADDRESS");
  // A variable that is set but empty names no bus, and the question goes on to the backend.
  if (address && *address) return true;
  backend::Backend* b = backend::Current();
  return b && b->AccessibilityBusAnnounced();
}

// Rectangles that only share an edge have an empty intersection and do not overlap: one ending at
// x = 100 and one starting there stay apart.
bool Overlaps(const RECT& a, const RECT& b) {
  return !RectEmpty(Intersect(a, b));
}

// With a single monitor, nearest and primary mean the same one, so null is returned only for
// something off the screen when neither default is asked for.
HMONITOR Pick(bool on_screen, DWORD flags) {
  if (on_screen || flags == MONITOR_DEFAULTTONEAREST || flags == MONITOR_DEFAULTTOPRIMARY)
    return kMonitor;
  return nullptr;
}

}  // namespace
}  // namespace platform::window

using namespace platform;
using namespace platform::window;

HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags) {
  return Pick(RectContains(Screen(), point), flags);
}

HMONITOR WINAPI MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r{};
  // A window without a rectangle counts as off the screen, which leaves the answer to the flags.
  if (!GetWindowRect(hwnd, &r)) return Pick(false, flags);
  // A minimised window counts as being where it was restored from.
  if (Window* w = Find(TopLevelOf(hwnd)); w && (w->style & WS_MINIMIZE)) r = w->normal_rect;
  // An empty rectangle overlaps nothing, so its top-left corner decides: a window of zero size at
  // (10, 10) is still on a screen that contains that point.
  if (RectEmpty(r)) return Pick(RectContains(Screen(), POINT{r.left, r.top}), flags);
  return Pick(Overlaps(r, Screen()), flags);
}

BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  // The caller must fill in cbSize beforehand; a larger structure is accepted too.
  if (monitor != kMonitor || !info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
  info->rcMonitor = Screen();
  info->rcWork = Work();
  info->dwFlags = MONITORINFOF_PRIMARY;
  return TRUE;
}

// Two queries are answered; any other action, or a null pvparam, fails with
// ERROR_INVALID_PARAMETER.
BOOL WINAPI SystemParametersInfoW(UINT action, UINT, PVOID pvparam, UINT) {
  if (action == SPI_GETWORKAREA && pvparam) {
    *static_cast<RECT*>(pvparam) = Work();
    return TRUE;
  }
  if (action == SPI_GETSCREENREADER && pvparam) {
    // A virtual screen has no desktop whose assistive technology could listen.
    backend::Backend* b = backend::Current();
    // Failing here, with the output untouched, lets a caller tell "cannot be known" from a
    // successful answer of FALSE.
    if (!b || std::string_view(b->name()) == "headless") {
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    }
    *static_cast<BOOL*>(pvparam) = ScreenReaderExpected() ? TRUE : FALSE;
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// Screen and work area are read anew on each call, so sizes derived from them follow the backend,
// while the others are constants.
int WINAPI GetSystemMetrics(int index) {
  const RECT screen = Screen();
  const RECT work = Work();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
      return Width(screen);
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return Height(screen);
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
      return 0;
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED:
      return Width(work);
    case SM_CYFULLSCREEN:
    case SM_CYMAXIMIZED:
      return Height(work);
    case SM_CXMAXTRACK:
      // A window may be dragged slightly larger than the screen: a width of 1280 gives 1292.
      return Width(screen) + 12;
    case SM_CYMAXTRACK:
      return Height(screen) + 12;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return 17;
    case SM_CYCAPTION:
      return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYMENU:
      return 20;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CXMIN:
      return 112;
    case SM_CYMIN:
      return 27;
    case SM_CXMINTRACK:
      return 112;
    case SM_CYMINTRACK:
      return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_MOUSEPRESENT:
      return 1;
    case SM_SWAPBUTTON:
      return 0;
    case SM_CMONITORS:
      return 1;
    // An unknown index gives 0, which a caller cannot tell from a real zero such as that of
    // SM_SWAPBUTTON.
    default:
      return 0;
  }
}
