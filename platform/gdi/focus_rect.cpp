// The dotted focus rectangle: every other pixel of a one-pixel frame inverted, so that a
// second call on the same rectangle takes it away again, as on Win32.
#include "gdi/canvas.h"
#include "gdi/objects.h"

using namespace platform::gdi;

BOOL WINAPI DrawFocusRect(HDC handle, const RECT* rect) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || !rect) return FALSE;
  if (rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
  Canvas canvas(*dc);
  const RECT r = canvas.ToSurface(*rect);
  // The dots keep their places relative to the rectangle's corner wherever it is drawn.
  const auto invert_dots = [&](const RECT& edge) {
    canvas.ForEachSpan(edge, [&](std::uint32_t* row, int x0, int x1, int y) {
      for (int x = x0; x < x1; ++x)
        if (((x - r.left) + (y - r.top)) % 2 == 0) row[x - x0] ^= 0x00FFFFFFu;
    });
  };
  invert_dots(RECT{r.left, r.top, r.right, r.top + 1});
  if (r.bottom - r.top > 1) invert_dots(RECT{r.left, r.bottom - 1, r.right, r.bottom});
  invert_dots(RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1});
  if (r.right - r.left > 1) invert_dots(RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1});
  return TRUE;
}
