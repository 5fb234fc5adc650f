#include <skinui/bk_radio_box.h>

#include <algorithm>
#include <string_view>

#include <skinui/bk_values.h>
#include <skinui/bk_window_registry.h>

#include "bk_button_glyph.h"

namespace {

constexpr int kGlyphSize = 12;
constexpr int kTextIndent = 14;
constexpr int kThemePart = 2;  // BP_RADIOBUTTON

}  // namespace

CBkRadioBox::CBkRadioBox() : glyph_(std::make_unique<BkButtonGlyph>()) {}

CBkRadioBox::~CBkRadioBox() {
  if (in_group_) BkWindowRegistry::RemoveFromGroup(this, group_);
}

BOOL CBkRadioBox::LoadFromXml(const TiXmlElement* element) {
  if (!CBkWindow::LoadFromXml(element)) return FALSE;
  if (!in_group_) BkWindowRegistry::AddToGroup(this, group_);
  in_group_ = true;
  return TRUE;
}

HRESULT CBkRadioBox::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkWindow::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  const std::string_view key(name == nullptr ? "" : name);
  if (key == "check") {
    check_value_ = BkDecimal(value);
  } else if (key == "group") {
    // Leave the old group first so the destructor always finds this element where it is.
    if (in_group_) BkWindowRegistry::RemoveFromGroup(this, group_);
    group_ = value == nullptr ? "" : value;
    if (in_group_) BkWindowRegistry::AddToGroup(this, group_);
  } else {
    return E_FAIL;
  }
  return S_OK;
}

BOOL CBkRadioBox::RepaintsOnStateChange() {
  return TRUE;
}

BOOL CBkRadioBox::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_PAINT: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      const RECT& rect = GetRect();
      RECT glyph{rect.left, 0, rect.left + kGlyphSize, 0};
      glyph.top = rect.top + (BkWrapSub(rect.bottom, rect.top) - kGlyphSize) / 2;
      glyph.bottom = glyph.top + kGlyphSize;
      glyph_->Draw(dc, glyph, kThemePart, DFCS_BUTTONRADIO, GetState(), IsDisabled());
      MutableRect().left += kTextIndent;
      MutableStyle().textMode = (MutableStyle().textMode & ~DT_BOTTOM) | DT_SINGLELINE | DT_VCENTER;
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
          size->cy = std::max<LONG>(size->cy, kGlyphSize);
        }
      }
      break;
    case WM_LBUTTONUP:
      BkWindowRegistry::CheckInGroup(this, group_);
      break;
    default:
      return CBkWindow::ProcessMessage(message, wparam, lparam, result);
  }
  SetHandled(TRUE);
  result = 0;
  return TRUE;
}
