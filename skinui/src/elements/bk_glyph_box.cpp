/*
 * Gives elements with a glyph and a text beside it their common painting, measuring and "check"
 * attribute. A derived class passes its own glyph rectangle, theme part and indent, and the same
 * indent should go to both helpers so that the text fits the measured width.
 */
#include <skinui/bk_glyph_box.h>

#include <algorithm>
#include <string_view>

#include <skinui/bk_values.h>

#include "bk_button_glyph.h"

CBkGlyphBox::CBkGlyphBox() : glyph_(std::make_unique<BkButtonGlyph>()) {}

CBkGlyphBox::~CBkGlyphBox() = default;

HRESULT CBkGlyphBox::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkWindow::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  if (name != nullptr && std::string_view(name) == "check") {
    check_value_ = BkDecimal(value);
    return S_OK;
  }
  return E_FAIL;
}

BOOL CBkGlyphBox::RepaintsOnStateChange() {
  return TRUE;
}

void CBkGlyphBox::PaintGlyphAndText(HDC dc, const RECT& glyph, int part, UINT frame_kind,
                                    int text_indent, UINT text_mode) {
  glyph_->Draw(dc, glyph, part, frame_kind, GetState(), IsDisabled());
  // DrawElementText takes no rectangle, so the element's own left edge is moved for the call and
  // put back afterwards.
  MutableRect().left += text_indent;
  MutableStyle().textMode = (MutableStyle().textMode & ~DT_BOTTOM) | text_mode | DT_VCENTER;
  DrawElementText(dc);
  MutableRect().left -= text_indent;
}

void CBkGlyphBox::MeasureWithGlyph(WPARAM wparam, LPARAM lparam, int text_indent, int glyph_size) {
  if (lparam == 0) return;
  SIZE* size = reinterpret_cast<SIZE*>(lparam);
  *size = MeasureElement(wparam ? size : nullptr);
  // A rectangle given by all four "pos" coordinates already holds the glyph.
  if (GetPosSpec().count != 4) {
    // A text of 40 by 10 with indent 17 and glyph size 13 becomes 57 by 13.
    size->cx += text_indent;
    size->cy = std::max<LONG>(size->cy, glyph_size);
  }
}
