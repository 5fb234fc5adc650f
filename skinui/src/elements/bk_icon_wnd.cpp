/*
 * Shows an icon resource whose number is given as text in "src". Loading happens once after the
 * XML is read and again from WM_PAINT when source_ no longer matches last_source_. The icon is
 * stretched to the element's rectangle when drawn, while the measured size is the square given by
 * "size".
 */
#include <skinui/bk_icon_wnd.h>

#include <string_view>

#include <skinui/bk_values.h>

CBkIconWnd::~CBkIconWnd() {
  if (icon_ != nullptr) DestroyIcon(icon_);
}

BOOL CBkIconWnd::LoadFromXml(const TiXmlElement* element) {
  if (!CBkWindow::LoadFromXml(element)) return FALSE;
  LoadIconImage();
  return TRUE;
}

HRESULT CBkIconWnd::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkWindow::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  const std::string_view key(name == nullptr ? "" : name);
  if (key == "src")
    source_ = value == nullptr ? "" : value;
  else if (key == "oem")
    system_icon_ = BkDecimal(value) != 0;
  else if (key == "size")
    size_ = BkDecimal(value);
  else
    return E_FAIL;
  return S_OK;
}

void CBkIconWnd::LoadIconImage() {
  const int number = BkDecimal(source_.c_str());
  // A source that yields 0 names no icon: the branch below then drops the old one, but only if the
  // text has changed.
  if (number != 0) {
    if (icon_ != nullptr) DestroyIcon(icon_);
    if (system_icon_) {
      icon_ = LoadIconW(nullptr, MAKEINTRESOURCEW(number));
    } else {
      icon_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(number),
                                            IMAGE_ICON, size_, size_, LR_DEFAULTCOLOR));
    }
    last_number_ = number;
    // Recorded even when the load returned null, so a bad number is not tried again at each paint
    // but only once the source changes.
    last_source_ = source_;
  } else if (source_ != last_source_) {
    if (icon_ != nullptr) DestroyIcon(icon_);
    icon_ = nullptr;
    last_source_ = source_;
  }
}

BOOL CBkIconWnd::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_PAINT: {
      if (source_ != last_source_) LoadIconImage();
      if (icon_ != nullptr) {
        const RECT& rect = GetRect();
        DrawIconEx(reinterpret_cast<HDC>(wparam), rect.left, rect.top, icon_,
                   rect.right - rect.left, rect.bottom - rect.top, 0, nullptr, DI_NORMAL);
      }
      break;
    }
    case WM_NCCALCSIZE:
      // The available size that may be passed in is ignored.
      if (lparam != 0) *reinterpret_cast<SIZE*>(lparam) = SIZE{size_, size_};
      break;
    default:
      return CBkWindow::ProcessMessage(message, wparam, lparam, result);
  }
  SetHandled(TRUE);
  result = 0;
  return TRUE;
}
