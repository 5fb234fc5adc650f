#include <skinui/bk_check_box.h>

#include <algorithm>
#include <string_view>

#include <skinui/bk_values.h>

#include "bk_button_glyph.h"

namespace {

constexpr int kGlyphWidth = 13;
constexpr int kTextIndent = 17;
constexpr int kThemePart = 3;  // BP_CHECKBOX

}  // namespace

CBkCheckBox::CBkCheckBox() : glyph_(std::make_unique<BkButtonGlyph>()) {}

CBkCheckBox::~CBkCheckBox() = default;

HRESULT CBkCheckBox::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkWindow::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  if (name != nullptr && std::string_view(name) == "check") {
    check_value_ = BkDecimal(value);
    return S_OK;
  }
  return E_FAIL;
}

BOOL CBkCheckBox::RepaintsOnStateChange() {
  return TRUE;
}

BOOL CBkCheckBox::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_PAINT: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      RECT glyph = GetRect();
      glyph.right = glyph.left + kGlyphWidth;
      glyph_->Draw(dc, glyph, kThemePart, DFCS_BUTTONCHECK, GetState(), IsDisabled());
      MutableRect().left += kTextIndent;
      MutableStyle().textMode = (MutableStyle().textMode & ~DT_BOTTOM) | DT_VCENTER;
      DrawElementText(dc);
      MutableRect().left -= kTextIndent;
      break;
    }
    case WM_NCCALCSIZE:
      if (lparam != 0) {
        SIZE* size = reinterpret_cast<SIZE*>(lparam);
        *size = MeasureElement(wparam ? size : nullptr);
        // A rectangle given by all four "pos" coordinates already holds the glyph.
        if (GetPosSpec().count != 4) {
          size->cx += kTextIndent;
          size->cy = std::max<LONG>(size->cy, kGlyphWidth);
        }
      }
      break;
    case WM_LBUTTONUP:
      if (GetState() & ELEM_CHECKED) {
        ChangeState(0, ELEM_CHECKED);
      } else {
        ChangeState(ELEM_CHECKED, 0);
      }
      break;
    default:
      return CBkWindow::ProcessMessage(message, wparam, lparam, result);
  }
  SetHandled(TRUE);
  result = 0;
  return TRUE;
}
