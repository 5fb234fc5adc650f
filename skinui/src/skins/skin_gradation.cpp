/*
 * Fills a rectangle with a two-colour gradient, across or down, whose length can be fixed by the
 * size attribute. The far colour is laid down first, so a gradient shorter than the rectangle
 * continues in it, and the clip cuts off a longer one. The state plays no part.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <skinui/bk_skins.h>
#include <skinui/bk_values.h>

HRESULT CBkSkinGradation::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkSkinBase::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  const std::string_view key(name == nullptr ? "" : name);
  if (value == nullptr) value = "";
  if (key == "from") {
    from_ = ParseColor(value);
  } else if (key == "to") {
    to_ = ParseColor(value);
  } else if (key == "size") {
    size_ = BkDecimal(value);
  } else if (key == "direction") {
    if (std::strcmp(value, "horz") == 0)
      vertical_ = FALSE;
    else if (std::strcmp(value, "vert") == 0)
      vertical_ = TRUE;
    else
      return E_FAIL;
  } else {
    return E_FAIL;
  }
  return S_OK;
}

void CBkSkinGradation::Draw(HDC dc, RECT rect, DWORD) {
  if (to_ != CLR_INVALID) BkFillSolid(dc, rect, to_);
  int saved = SaveDC(dc);
  IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  // The far edge of the gradient, kept within 32 bits for absurd sizes.
  auto far_edge = [this](LONG start, LONG end) {
    // A size of 40 on a side from 10 to 200 ends the gradient at 50; 0 or less uses the full side
    // and ends at 200.
    const long long length = size_ > 0 ? size_ : static_cast<long long>(end) - start;
    return static_cast<LONG>(std::min<long long>(start + length, INT32_MAX));
  };
  RECT gradient = rect;
  if (vertical_) {
    gradient.bottom = far_edge(rect.top, rect.bottom);
  } else {
    gradient.right = far_edge(rect.left, rect.right);
  }
  // An unset colour is blended as white.
  const COLORREF white = 0xFFFFFF;
  BkGradientFill(dc, gradient, from_ == CLR_INVALID ? white : from_,
                 to_ == CLR_INVALID ? white : to_, vertical_);
  RestoreDC(dc, saved);
}

SIZE CBkSkinGradation::GetSkinSize() {
  return SIZE{0, 0};
}

BOOL CBkSkinGradation::IgnoreState() {
  return TRUE;
}
