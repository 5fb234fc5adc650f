/*
 * Draws one picture of a bitmap at its own size, with the state as the picture index; without a
 * positive sub width Draw paints nothing, though the size still comes from the bitmap.
 */
#include <skinui/bk_skins.h>

HRESULT CBkImageSkin::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkSkinBase::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  return ApplyImageAttribute(name, value);
}

void CBkImageSkin::Draw(HDC dc, RECT rect, DWORD state) {
  if (GetBitmap() == nullptr || GetSubWidth() <= 0) return;
  DrawPicture(dc, rect.left, rect.top, state);
}

SIZE CBkImageSkin::GetSkinSize() {
  SIZE bitmap = GetBitmapSize();
  return SIZE{GetSubWidth() != 0 ? GetSubWidth() : bitmap.cx, bitmap.cy};
}

BOOL CBkImageSkin::IgnoreState() {
  return GetSubWidth() == 0;
}
