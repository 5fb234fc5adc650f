/*
 * Draws a picture that widens in three slices: left_ columns at the left, one column stretched
 * over the middle and the remainder at the right. The state selects one of the pictures lying side
 * by side in the bitmap. Slices keep the bitmap's height.
 */
#include <string_view>

#include <skinui/bk_skins.h>
#include <skinui/bk_values.h>

HRESULT CBkSkinImgHorzExtend::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = image_.ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  if (name != nullptr && std::string_view(name) == "left") {
    left_ = BkDecimal(value);
    return S_OK;
  }
  return E_FAIL;
}

void CBkSkinImgHorzExtend::Draw(HDC dc, RECT rect, DWORD state) {
  if (image_.GetBitmap() == nullptr) return;
  const SIZE size = image_.GetBitmapSize();
  const int W = size.cx, H = size.cy;
  if (W <= 0) return;

  // The state picks the picture: disabled 3, pushed 2, hover 1, else 0; -1 is the whole.
  int P = image_.GetSubWidth() > 0 ? image_.GetSubWidth() : W;
  int index = 0;
  if (state == static_cast<DWORD>(-1)) {
    P = W;
  } else if (state & ELEM_DISABLED) {
    index = 3;
  } else if (state & ELEM_PUSHED) {
    index = 2;
  } else if (state & ELEM_HOVER) {
    index = 1;
  }
  // A bitmap with too few pictures draws nothing: with P 20 and W 60, disabled would need 80
  // columns.
  if ((index + 1) * static_cast<long long>(P) > W) return;

  if (BkWrapSub(rect.right, rect.left) < W) rect.right = BkWrapAdd(rect.left, W);
  const int L = left_;
  const int offset = index * P;
  // With P 20 and L 8 the right slice is 11 wide and starts at column 9, leaving column 8 to
  // stretch. A target 100 wide gets a middle of 81, and 8 + 81 + 11 = 100.
  const int right_width = BkWrapSub(BkWrapSub(P, L), 1);
  const int middle_width = BkWrapAdd(BkWrapSub(BkWrapSub(rect.right, rect.left), P), 1);
  image_.CopyPart(dc, rect.left, rect.top, offset, 0, L, H);
  image_.CopyPart(dc, BkWrapSub(rect.right, right_width), rect.top,
                  BkWrapAdd(offset, BkWrapAdd(L, 1)), 0, right_width, H);
  const int middle_left = BkWrapAdd(rect.left, L);
  image_.StretchPart(
      dc, RECT{middle_left, rect.top, BkWrapAdd(middle_left, middle_width), BkWrapAdd(rect.top, H)},
      BkWrapAdd(offset, L), 0, 1, H);
}

SIZE CBkSkinImgHorzExtend::GetSkinSize() {
  return SIZE{0, image_.GetBitmapSize().cy};
}

BOOL CBkSkinImgHorzExtend::IgnoreState() {
  return image_.IgnoreState();
}
