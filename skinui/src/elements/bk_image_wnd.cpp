/*
 * Draws one picture of a skin, chosen by "sub", and sizes the element to that skin. Names the base
 * class refuses are tried as "skin" or "sub". Without a skin nothing is painted, yet WM_PAINT
 * still counts as handled.
 */
#include <skinui/bk_image_wnd.h>

#include <string_view>

#include <skinui/bk_skins.h>
#include <skinui/bk_values.h>

HRESULT CBkImageWnd::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkWindow::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  const std::string_view key(name == nullptr ? "" : name);
  if (key == "skin") {
    skin_ = BkSkinPool::Get(value == nullptr ? "" : value);
  } else if (key == "sub") {
    sub_image_ = BkDecimal(value);
  } else {
    return E_FAIL;
  }
  return S_OK;
}

SIZE CBkImageWnd::MeasureImage(const SIZE* available) {
  SIZE size = MeasureElement(available);
  if (skin_ != nullptr) {
    SIZE natural = skin_->GetSkinSize();
    // A zero dimension means the skin sets none, so the measured one stays: an element measured as
    // 100 by 20 with a skin of 0 by 32 becomes 100 by 32.
    if (natural.cx != 0) size.cx = natural.cx;
    if (natural.cy != 0) size.cy = natural.cy;
  }
  return size;
}

BOOL CBkImageWnd::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_PAINT:
      if (skin_ != nullptr) {
        skin_->Draw(reinterpret_cast<HDC>(wparam), GetRect(), static_cast<DWORD>(sub_image_));
      }
      break;
    case WM_NCCALCSIZE:
      if (lparam != 0) {
        SIZE* size = reinterpret_cast<SIZE*>(lparam);
        *size = MeasureImage(wparam ? size : nullptr);
      }
      break;
    default:
      return CBkWindow::ProcessMessage(message, wparam, lparam, result);
  }
  SetHandled(TRUE);
  result = 0;
  return TRUE;
}
