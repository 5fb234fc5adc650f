/*
 * Draws a PNG through GDI+, either whole or as one picture of a horizontal row chosen by the
 * state. Attributes just record the resource number, file name and sub width; LoadFromXml fetches
 * the image from the pool after the base class has handled the element. Until an image is there,
 * Draw does nothing and the size is 0 by 0.
 */
#include <string_view>

#include <win32/gdiplus.h>

#include <skinui/bk_png_pool.h>
#include <skinui/bk_skins.h>
#include <skinui/bk_values.h>

HRESULT CBkPngSkin::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkSkinBase::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  const std::string_view key(name == nullptr ? "" : name);
  if (key == "src")
    resource_id_ = static_cast<UINT>(BkDecimal(value));
  else if (key == "file")
    file_ = BkUtf8ToUtf16(value);
  else if (key == "subwidth")
    sub_width_ = BkDecimal(value);
  else
    return E_FAIL;
  return S_OK;
}

BOOL CBkPngSkin::LoadFromXml(const TiXmlElement* element) {
  CBkSkinBase::LoadFromXml(element);
  if (resource_id_ != 0) image_ = BkPngPool::Get(resource_id_);
  // Coming second, a file name wins over a resource number, whatever its lookup returns.
  if (!file_.empty()) image_ = BkPngPool::GetFromFile(file_.c_str());
  return TRUE;
}

void CBkPngSkin::Draw(HDC dc, RECT rect, DWORD state) {
  if (image_ == nullptr) return;
  Gdiplus::Graphics graphics(dc);
  const INT height = static_cast<INT>(image_->GetHeight());
  if (sub_width_ > 0) {
    // The picture index as a signed value: a negative or too large one lies outside the
    // image and draws nothing.
    const long long source_x = static_cast<long long>(state) * sub_width_;
    // With a sub width of 16, state 2 needs an image at least 48 wide. The state is unsigned, so
    // -1 arrives as 4294967295 and fails this same test.
    if (source_x + sub_width_ > static_cast<long long>(image_->GetWidth())) return;
    graphics.DrawImage(image_, Gdiplus::Rect(rect.left, rect.top, sub_width_, height),
                       static_cast<INT>(source_x), 0, sub_width_, height, Gdiplus::UnitPixel);
  } else {
    graphics.DrawImage(image_, rect.left, rect.top);
  }
}

SIZE CBkPngSkin::GetSkinSize() {
  if (image_ == nullptr) return SIZE{0, 0};
  return SIZE{sub_width_ != 0 ? sub_width_ : static_cast<LONG>(image_->GetWidth()),
              static_cast<LONG>(image_->GetHeight())};
}

BOOL CBkPngSkin::IgnoreState() {
  return sub_width_ == 0;
}
