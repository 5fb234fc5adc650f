#include <string_view>

#include <skinui/bk_skins.h>
#include <skinui/bk_values.h>

HRESULT CBkPngSkin::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkSkinBase::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  const std::string_view key(name == nullptr ? "" : name);
  if (key == "src") resource_id_ = static_cast<UINT>(BkDecimal(value));
  else if (key == "file") file_ = BkUtf8ToUtf16(value);
  else if (key == "subwidth") sub_width_ = BkDecimal(value);
  else return E_FAIL;
  return S_OK;
}

BOOL CBkPngSkin::LoadFromXml(const TiXmlElement* element) {
  CBkSkinBase::LoadFromXml(element);
  return TRUE;
}

void CBkPngSkin::Draw(HDC, RECT, DWORD) {}

SIZE CBkPngSkin::GetSkinSize() { return SIZE{0, 0}; }

BOOL CBkPngSkin::IgnoreState() { return sub_width_ == 0; }
