// What the check box and the radio box share: the themed or classic glyph at the left, the
// text moved past it, and the "check" attribute.
#pragma once

#include <memory>

#include <skinui/bk_window.h>

class BkButtonGlyph;

class CBkGlyphBox : public CBkWindow {
 public:
  ~CBkGlyphBox() override;
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  BOOL RepaintsOnStateChange() override;

  // The "check" attribute as written; it does not set the checked state.
  int GetCheckValue() const { return check_value_; }

 protected:
  CBkGlyphBox();

  // Draws the glyph in `glyph`, then the text `text_indent` pixels right of the element's
  // left edge, centred vertically and with `text_mode` added to the style's mode.
  void PaintGlyphAndText(HDC dc, const RECT& glyph, int part, UINT frame_kind, int text_indent,
                         UINT text_mode);
  // Answers WM_NCCALCSIZE: the text's size, widened by the indent and at least as tall as
  // the glyph unless all four "pos" coordinates fix the rectangle.
  void MeasureWithGlyph(WPARAM wparam, LPARAM lparam, int text_indent, int glyph_size);

 private:
  std::unique_ptr<BkButtonGlyph> glyph_;
  int check_value_ = 0;
};
