/*
 * Draws a button face without images: a solid background, a vertical gradient picked by state and
 * a one-pixel border. Attributes go to the base class first, and those it rejects are matched
 * here. Pushed wins over hover, and a disabled button gets no gradient.
 */
#include <string_view>

#include <skinui/bk_skins.h>
#include <skinui/bk_values.h>

HRESULT CBkSkinButton::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkSkinBase::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  const std::string_view key(name == nullptr ? "" : name);
  if (key == "nopaint")
    no_paint_ = BkDecimal(value) != 0;
  else if (key == "onlyhover")
    only_hover_ = BkDecimal(value) != 0;
  else if (key == "noborder")
    no_border_ = BkDecimal(value) != 0;
  else if (key == "bg")
    bg_ = ParseColor(value);
  else if (key == "border")
    border_ = ParseColor(value);
  else if (key == "bgup")
    up_ = ParseColor(value);
  else if (key == "bguphover")
    up_hover_ = ParseColor(value);
  else if (key == "bguppush")
    up_push_ = ParseColor(value);
  else if (key == "bgdown")
    down_ = ParseColor(value);
  else if (key == "bgdownhover")
    down_hover_ = ParseColor(value);
  else if (key == "bgdownpush")
    down_push_ = ParseColor(value);
  else
    return E_FAIL;
  return S_OK;
}

void CBkSkinButton::Draw(HDC dc, RECT rect, DWORD state) {
  // With only_hover_ set, a state lacking ELEM_HOVER paints nothing at all, even when pushed.
  if (no_paint_ || (only_hover_ && !(state & ELEM_HOVER))) return;
  BkFillSolid(dc, rect, bg_);
  if (!(state & ELEM_DISABLED)) {
    RECT gradient = rect;
    // The inset leaves one pixel of bg_ between border and gradient: in a 20 by 20 rectangle the
    // gradient covers 16 by 16.
    if (!no_border_) InflateRect(&gradient, -2, -2);
    if (state & ELEM_PUSHED)
      BkGradientFill(dc, gradient, up_push_, down_push_, TRUE);
    else if (state & ELEM_HOVER)
      BkGradientFill(dc, gradient, up_hover_, down_hover_, TRUE);
    else
      BkGradientFill(dc, gradient, up_, down_, TRUE);
  }
  if (!no_border_) {
    HPEN pen = CreatePen(PS_SOLID, 1, border_);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    // The null brush keeps Rectangle from filling over the gradient.
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
  }
}

SIZE CBkSkinButton::GetSkinSize() {
  return SIZE{0, 0};
}

BOOL CBkSkinButton::IgnoreState() {
  return FALSE;
}
