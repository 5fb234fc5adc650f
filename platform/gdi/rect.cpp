// Rectangle helpers and the system colours.
#include <algorithm>

#include <win32/gdi.h>

// Does integer arithmetic on rectangles the caller owns and looks up fixed colours in a constant
// table; no state is shared between calls. Left and top edges belong to a rectangle, right and
// bottom edges do not, and the emptiness, overlap and point tests all rest on that. A function
// that writes a rectangle returns FALSE on a null target before touching it. Intersection and
// union both ask IsRectEmpty first, and clear the target when two given rectangles leave nothing.
BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT rect) {
  return SetRect(rect, 0, 0, 0, 0);
}

// Each side moves by the full amount, so the width changes by twice dx: left 10, right 20 with dx
// 3 gives 7 and 23. Negative amounts shrink, and may leave the edges crossed, which IsRectEmpty
// reports as empty.
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

// Null, zero-sized and inverted rectangles all count as empty.
BOOL WINAPI IsRectEmpty(const RECT* rect) {
  return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL WINAPI IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst) return FALSE;
  // Rectangles that only touch share no pixel: with a ending at 10 and b starting at 10, b->left
  // >= a->right holds. A null source also clears dst, unlike in UnionRect, which leaves it alone.
  if (!a || !b || IsRectEmpty(a) || IsRectEmpty(b) || a->left >= b->right || b->left >= a->right ||
      a->top >= b->bottom || b->top >= a->bottom) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = RECT{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
              std::min(a->bottom, b->bottom)};
  return TRUE;
}

BOOL WINAPI UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // An empty rectangle must not take part in the min and max: 0,0,0,0 joined with 50,50,60,60
  // would otherwise stretch the result to the origin.
  bool a_empty = IsRectEmpty(a), b_empty = IsRectEmpty(b);
  if (a_empty && b_empty) {
    SetRectEmpty(dst);
    return FALSE;
  }
  if (a_empty) {
    *dst = *b;
  } else if (b_empty) {
    *dst = *a;
  } else {
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

// A point on the right or bottom edge is outside, so adjoining rectangles never both claim it.
BOOL WINAPI PtInRect(const RECT* rect, POINT p) {
  return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}

DWORD WINAPI GetSysColor(int index) {
  static const COLORREF kColors[] = {
      RGB(0xC8, 0xC8, 0xC8),  // COLOR_SCROLLBAR
      RGB(0x00, 0x00, 0x00),  // COLOR_BACKGROUND
      RGB(0x99, 0xB4, 0xD1),  // COLOR_ACTIVECAPTION
      RGB(0xBF, 0xCD, 0xDB),  // COLOR_INACTIVECAPTION
      RGB(0xF0, 0xF0, 0xF0),  // COLOR_MENU
      RGB(0xFF, 0xFF, 0xFF),  // COLOR_WINDOW
      RGB(0x64, 0x64, 0x64),  // COLOR_WINDOWFRAME
      RGB(0x00, 0x00, 0x00),  // COLOR_MENUTEXT
      RGB(0x00, 0x00, 0x00),  // COLOR_WINDOWTEXT
      RGB(0x00, 0x00, 0x00),  // COLOR_CAPTIONTEXT
      RGB(0xB4, 0xB4, 0xB4),  // COLOR_ACTIVEBORDER
      RGB(0xF4, 0xF7, 0xFC),  // COLOR_INACTIVEBORDER
      RGB(0xAB, 0xAB, 0xAB),  // COLOR_APPWORKSPACE
      RGB(0x33, 0x99, 0xFF),  // COLOR_HIGHLIGHT
      RGB(0xFF, 0xFF, 0xFF),  // COLOR_HIGHLIGHTTEXT
      RGB(0xF0, 0xF0, 0xF0),  // COLOR_BTNFACE
      RGB(0xA0, 0xA0, 0xA0),  // COLOR_BTNSHADOW
      RGB(0x6D, 0x6D, 0x6D),  // COLOR_GRAYTEXT
      RGB(0x00, 0x00, 0x00),  // COLOR_BTNTEXT
      RGB(0x43, 0x4E, 0x54),  // COLOR_INACTIVECAPTIONTEXT
      RGB(0xFF, 0xFF, 0xFF),  // COLOR_BTNHIGHLIGHT
      RGB(0x69, 0x69, 0x69),  // COLOR_3DDKSHADOW
      RGB(0xE3, 0xE3, 0xE3),  // COLOR_3DLIGHT
      RGB(0x00, 0x00, 0x00),  // COLOR_INFOTEXT
      RGB(0xFF, 0xFF, 0xE1),  // COLOR_INFOBK
      RGB(0xB5, 0xB5, 0xB5),  // 25, unused
      RGB(0x00, 0x66, 0xCC),  // COLOR_HOTLIGHT
      RGB(0xB9, 0xD1, 0xEA),  // COLOR_GRADIENTACTIVECAPTION
      RGB(0xD7, 0xE4, 0xF2),  // COLOR_GRADIENTINACTIVECAPTION
      RGB(0x33, 0x99, 0xFF),  // COLOR_MENUHILIGHT
      RGB(0xF0, 0xF0, 0xF0),  // COLOR_MENUBAR
  };
  // The valid indices are 0 to 30. Any other gives 0, which is also the value of black entries
  // such as COLOR_WINDOWTEXT, so the result alone does not reveal a bad index.
  if (index < 0 || index >= static_cast<int>(sizeof(kColors) / sizeof(kColors[0]))) return 0;
  return kColors[index];
}
