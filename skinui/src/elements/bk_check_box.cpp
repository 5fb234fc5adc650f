/*
 * Turns the glyph box into a toggle: painting and measuring go through the inherited glyph
 * helpers, and each left button release flips ELEM_CHECKED.
 */
#include <skinui/bk_check_box.h>

namespace {

constexpr int kGlyphWidth = 13;
constexpr int kTextIndent = 17;
constexpr int kThemePart = 3;  // BP_CHECKBOX

}  // namespace

BOOL CBkCheckBox::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_PAINT: {
      RECT glyph = GetRect();
      // Only the width is cut down; the glyph keeps the element's full height.
      glyph.right = glyph.left + kGlyphWidth;
      PaintGlyphAndText(reinterpret_cast<HDC>(wparam), glyph, kThemePart, DFCS_BUTTONCHECK,
                        kTextIndent, 0);
      break;
    }
    case WM_NCCALCSIZE:
      MeasureWithGlyph(wparam, lparam, kTextIndent, kGlyphWidth);
      break;
    case WM_LBUTTONUP:
      // The second argument of ChangeState names the bits to clear, the first the bits to set.
      if (GetState() & ELEM_CHECKED) {
        ChangeState(0, ELEM_CHECKED);
      } else {
        ChangeState(ELEM_CHECKED, 0);
      }
      break;
    default:
      return CBkGlyphBox::ProcessMessage(message, wparam, lparam, result);
  }
  SetHandled(TRUE);
  result = 0;
  return TRUE;
}
