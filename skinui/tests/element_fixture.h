// Building elements from XML text for the element and container tests.
#pragma once

#include <memory>
#include <string>

#include <skinui/bk_container.h>
#include <skinui/bk_element_factory.h>
#include <skinui/bk_font_pool.h>
#include <skinui/bk_xml.h>

// The element for the root of `xml`, created by its tag and loaded; null for an unknown
// tag or bad XML.
inline std::unique_ptr<CBkWindow> LoadElement(const std::string& xml) {
  TiXmlDocument document;
  if (!BkParseXml(document, xml.c_str()) || document.RootElement() == nullptr) return nullptr;
  std::unique_ptr<CBkWindow> element(CreateElement(document.RootElement()->Value()));
  if (element) element->LoadFromXml(document.RootElement());
  return element;
}

// A dialog loaded from `xml` (whose root is a "dlg").
inline std::unique_ptr<CBkDialog> LoadDialog(const std::string& xml) {
  std::unique_ptr<CBkWindow> element = LoadElement(xml);
  auto* dialog = dynamic_cast<CBkDialog*>(element.get());
  if (dialog == nullptr) return nullptr;
  static_cast<void>(element.release());  // now owned as the dialog
  return std::unique_ptr<CBkDialog>(dialog);
}

// Places an element as a container does: at (x, y) with the space cx × cy offered.
inline void Place(CBkWindow& element, int x, int y, int cx, int cy) {
  WINDOWPOS position{};
  position.x = x;
  position.y = y;
  position.cx = cx;
  position.cy = cy;
  element.SendElementMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
}

inline SIZE Measure(CBkWindow& element, const SIZE* available = nullptr) {
  SIZE size = available ? *available : SIZE{0, 0};
  element.SendElementMessage(WM_NCCALCSIZE, available ? 1 : 0, reinterpret_cast<LPARAM>(&size));
  return size;
}

inline LONG Width(const RECT& rect) {
  return rect.right - rect.left;
}
inline LONG Height(const RECT& rect) {
  return rect.bottom - rect.top;
}

// The size of a text in the default font, as the elements measure it.
inline SIZE TextSize(const std::u16string& text, UINT format = DT_SINGLELINE) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, BkFontPool::GetFont(0));
  RECT rect{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_CALCRECT | format);
  SelectObject(dc, old);
  DeleteDC(dc);
  return SIZE{Width(rect), Height(rect)};
}
