// DrawFrameControl: check box and radio button glyphs in the classic look (uxtheme is
// absent, so callers take this path).
#include <algorithm>
#include <cmath>

#include "gdi/canvas.h"
#include "gdi/objects.h"

namespace platform::gdi {
namespace {

std::uint32_t Sys(Canvas& canvas, int index) {
  return canvas.Pixel(GetSysColor(index));
}

// The classic check mark on a 7 × 7 grid.
constexpr const char* kCheckMark[7] = {
    "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
};

// Draws from the outside in: the edge, the interior, then the mark if DFCS_CHECKED is set. Right
// and bottom are exclusive in these rectangles, so each strip of the edge is one pixel thick.
void DrawCheckBox(Canvas& canvas, const RECT& box, UINT state) {
  int side = box.right - box.left;
  bool flat = state & (DFCS_FLAT | DFCS_MONO);
  if (flat) {
    std::uint32_t edge =
        (state & DFCS_MONO) ? Sys(canvas, COLOR_WINDOWFRAME) : Sys(canvas, COLOR_BTNSHADOW);
    canvas.Fill(RECT{box.left, box.top, box.right, box.top + 1}, edge);
    canvas.Fill(RECT{box.left, box.bottom - 1, box.right, box.bottom}, edge);
    canvas.Fill(RECT{box.left, box.top, box.left + 1, box.bottom}, edge);
    canvas.Fill(RECT{box.right - 1, box.top, box.right, box.bottom}, edge);
  } else {
    // Sunken edge: shadow and dark shadow at the top left, highlight and light below.
    canvas.Fill(RECT{box.left, box.top, box.right - 1, box.top + 1}, Sys(canvas, COLOR_BTNSHADOW));
    canvas.Fill(RECT{box.left, box.top, box.left + 1, box.bottom - 1},
                Sys(canvas, COLOR_BTNSHADOW));
    // The bottom and right strips run the full length while the top and left ones stop a pixel
    // short, so the top-right and bottom-left corners take the highlight.
    canvas.Fill(RECT{box.left, box.bottom - 1, box.right, box.bottom},
                Sys(canvas, COLOR_BTNHIGHLIGHT));
    canvas.Fill(RECT{box.right - 1, box.top, box.right, box.bottom},
                Sys(canvas, COLOR_BTNHIGHLIGHT));
    // The second ring repeats the pattern one pixel further in.
    canvas.Fill(RECT{box.left + 1, box.top + 1, box.right - 2, box.top + 2},
                Sys(canvas, COLOR_3DDKSHADOW));
    canvas.Fill(RECT{box.left + 1, box.top + 1, box.left + 2, box.bottom - 2},
                Sys(canvas, COLOR_3DDKSHADOW));
    canvas.Fill(RECT{box.left + 1, box.bottom - 2, box.right - 1, box.bottom - 1},
                Sys(canvas, COLOR_3DLIGHT));
    canvas.Fill(RECT{box.right - 2, box.top + 1, box.right - 1, box.bottom - 1},
                Sys(canvas, COLOR_3DLIGHT));
  }
  // Matches the edge just drawn, one ring when flat and two when sunken, so that the interior fill
  // does not cover it.
  int border = flat ? 1 : 2;
  RECT inside{box.left + border, box.top + border, box.right - border, box.bottom - border};
  bool dim = state & (DFCS_PUSHED | DFCS_INACTIVE);
  canvas.Fill(inside, Sys(canvas, dim ? COLOR_BTNFACE : COLOR_WINDOW));
  if (!(state & DFCS_CHECKED)) return;
  // Only the inactive state greys the mark; a pushed box dims its background but keeps the text
  // colour.
  std::uint32_t ink = Sys(canvas, (state & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
  int inner = inside.right - inside.left;
  // Whole-number scaling keeps the mark's cells square. A sunken box of 13 has an interior of 9,
  // giving scale 1 and a mark of 7 set in by 1; a box of 26 has 22, giving scale 2 and a mark of
  // 14 set in by 4.
  int scale = std::max(1, inner / 9);
  int mark = 7 * scale;
  int x0 = inside.left + (inner - mark) / 2, y0 = inside.top + (inner - mark) / 2;
  (void)side;
  for (int row = 0; row < 7; ++row)
    for (int col = 0; col < 7; ++col)
      if (kCheckMark[row][col] == '#')
        canvas.Fill(RECT{x0 + col * scale, y0 + row * scale, x0 + (col + 1) * scale,
                         y0 + (row + 1) * scale},
                    ink);
}

// Classifies each pixel by its distance from the centre, without smoothing. For side 13 the radius
// is 6.5: the outer ring lies beyond 5.5, the second ring, absent when flat, beyond 4.5, and the
// face fills the rest.
void DrawRadio(Canvas& canvas, const RECT& box, UINT state) {
  int side = box.right - box.left;
  double radius = side / 2.0, cx = box.left + radius, cy = box.top + radius;
  bool flat = state & (DFCS_FLAT | DFCS_MONO);
  bool dim = state & (DFCS_PUSHED | DFCS_INACTIVE);
  std::uint32_t face = Sys(canvas, dim ? COLOR_BTNFACE : COLOR_WINDOW);
  std::uint32_t dot = Sys(canvas, (state & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
  // Side 13 gives a dot radius of about 2.2; below side 9 the minimum of 1.5 keeps the dot
  // visible.
  double dot_radius = std::max(1.5, side / 6.0);
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      // Measures from the middle of the pixel, which keeps the circle symmetrical for odd and even
      // sides.
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      double r = std::sqrt(dx * dx + dy * dy);
      // Pixels outside the circle are left alone and show the background already there.
      if (r > radius) continue;
      // Splits the rings along the diagonal from bottom left to top right, so that light seems to
      // fall on a sunken button from the upper left.
      bool upper_left = dx + dy < 0;
      std::uint32_t pixel;
      if (r > radius - 1) {
        pixel = flat ? Sys(canvas, (state & DFCS_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW)
                     : Sys(canvas, upper_left ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
      } else if (!flat && r > radius - 2) {
        pixel = Sys(canvas, upper_left ? COLOR_3DDKSHADOW : COLOR_3DLIGHT);
      } else {
        pixel = (state & DFCS_CHECKED) && r <= dot_radius ? dot : face;
      }
      canvas.Plot(x, y, pixel);
    }
  }
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

// The glyph is a square of the rectangle's smaller side, centred; the rest of the rectangle
// is filled with COLOR_BTNFACE unless DFCS_TRANSPARENT is given.
BOOL WINAPI DrawFrameControl(HDC handle, LPRECT rect, UINT type, UINT state) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || !rect || type != DFC_BUTTON) return FALSE;
  // The low byte holds the kind and the higher bits the flags. DFCS_BUTTONCHECK is 0, so a state
  // with flags alone means a check box; push buttons and the radio image and mask kinds are
  // refused.
  UINT kind = state & 0xFF;
  if (kind != DFCS_BUTTONCHECK && kind != DFCS_BUTTONRADIO && kind != DFCS_BUTTON3STATE)
    return FALSE;
  Canvas canvas(*dc);
  RECT area = canvas.ToSurface(*rect);
  int width = area.right - area.left, height = area.bottom - area.top;
  // An empty or inverted rectangle counts as success with nothing drawn.
  if (width <= 0 || height <= 0) return TRUE;
  int side = std::min(width, height);
  // A 20 by 13 area gives side 13 and a left offset of 3, with the odd pixel going to the right.
  RECT box{area.left + (width - side) / 2, area.top + (height - side) / 2, 0, 0};
  box.right = box.left + side;
  box.bottom = box.top + side;
  // Covers the whole area, so it has to come before the glyph.
  if (!(state & DFCS_TRANSPARENT)) canvas.Fill(area, canvas.Pixel(GetSysColor(COLOR_BTNFACE)));
  // The three-state kind takes the check box path and looks the same as a check box with the same
  // flags.
  if (kind == DFCS_BUTTONRADIO)
    DrawRadio(canvas, box, state);
  else
    DrawCheckBox(canvas, box, state);
  return TRUE;
}
