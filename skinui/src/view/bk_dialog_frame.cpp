// The frameless geometry of the modal skinned dialog.
#include <skinui/bk_dialog_impl.h>

// The version has the major number in its low byte and the minor in the next. The shadow starts at
// 5.1: 0x0105 gets it, 0x0005 does not.
UINT BkDialogClassStyle(DWORD version) {
  const DWORD major = version & 0xFF;
  const DWORD minor = (version >> 8) & 0xFF;
  UINT style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  if (major > 5 || (major == 5 && minor != 0)) style |= CS_DROPSHADOW;
  return style;
}

void BkApplyMaximisedGeometry(const MONITORINFO& monitor, MINMAXINFO* info) {
  const RECT& work = monitor.rcWork;
  const RECT& screen = monitor.rcMonitor;
  // The position is relative to the monitor, and the window reaches one pixel past the work area
  // on each side. Work area 0,40 to 1920,1080 on a monitor at 0,0 gives position -1,39 and size
  // 1922 by 1042.
  info->ptMaxPosition = {work.left - screen.left - 1, work.top - screen.top - 1};
  info->ptMaxSize = {work.right - work.left + 2, work.bottom - work.top + 2};
  info->ptMaxTrackSize = info->ptMaxSize;
}

void BkApplyFramelessClient(HWND window, NCCALCSIZE_PARAMS* params) {
  const WINDOWPOS* position = params->lppos;
  if (!position || (position->flags & SWP_NOSIZE)) return;
  int left = position->x;
  int top = position->y;
  // With SWP_NOMOVE the given x and y carry no meaning, so the current corner is used.
  if (position->flags & SWP_NOMOVE) {
    RECT current{};
    ::GetWindowRect(window, &current);
    left = current.left;
    top = current.top;
  }
  const RECT whole{left, top, left + position->cx, top + position->cy};
  params->rgrc[0] = whole;
  params->rgrc[1] = whole;
}

HRGN BkCreateRoundRectFrameRegion(const RECT& rect) {
  const LONG l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  // The strips step the corners: the outer rows start 2 pixels in, the next ones 1.
  const RECT pieces[] = {
      {l, t + 2, r, b - 2},         {l + 2, t, r - 2, t + 1},     {l + 2, b - 1, r - 2, b},
      {l + 1, t + 1, r - 1, t + 2}, {l + 1, b - 2, r - 1, b - 1},
  };
  // CombineRgn needs an existing target region. The caller receives ownership of it.
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  for (const RECT& piece : pieces) {
    HRGN part = ::CreateRectRgn(piece.left, piece.top, piece.right, piece.bottom);
    ::CombineRgn(region, region, part, RGN_OR);
    ::DeleteObject(part);
  }
  return region;
}

void BkTurnOffVisualStyles(HWND window) {
  // This finds only a library already loaded and adds no reference, so nothing is freed
  // afterwards.
  HMODULE theme = ::GetModuleHandleW(u"uxtheme.dll");
  if (!theme) return;
  using SetWindowThemeProc = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  auto set_theme = reinterpret_cast<SetWindowThemeProc>(::GetProcAddress(theme, "SetWindowTheme"));
  if (set_theme) set_theme(window, u"", u"");
}
