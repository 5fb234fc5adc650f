/*
 * Draws a straight line from the top left to the bottom right corner of the element, with pen
 * style and width taken from the layout.
 */
#include <skinui/bk_line.h>

#include <cstring>
#include <string_view>

#include <skinui/bk_values.h>

namespace {

struct PenStyleName {
  const char* name;
  int style;
};

constexpr PenStyleName kPenStyles[] = {
    {"solid", PS_SOLID},           {"dash", PS_DASH}, {"dot", PS_DOT}, {"dashdot", PS_DASHDOT},
    {"dashdotdot", PS_DASHDOTDOT},
};

}  // namespace

HRESULT CBkLine::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkWindow::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  const std::string_view key(name == nullptr ? "" : name);
  if (key == "style") {
    const std::string_view word(value == nullptr ? "" : value);
    for (const PenStyleName& entry : kPenStyles) {
      if (word == entry.name) {
        pen_style_ = entry.style;
        return S_OK;
      }
    }
    // An unknown word leaves the earlier pen style in force.
    return E_FAIL;
  }
  if (key == "size") {
    pen_width_ = BkDecimal(value);
    return S_OK;
  }
  return E_FAIL;
}

BOOL CBkLine::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (message != WM_PAINT) return CBkWindow::ProcessMessage(message, wparam, lparam, result);
  HDC dc = reinterpret_cast<HDC>(wparam);
  const RECT& rect = GetRect();
  // The line takes the background colour of the style, not the text colour. GDI draws the broken
  // styles only with thin pens; a width above 1 comes out solid.
  HPEN pen = CreatePen(pen_style_, pen_width_, GetStyle().crBg);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  MoveToEx(dc, rect.left, rect.top, nullptr);
  // The line is level only when top equals bottom, and LineTo leaves out the end point itself.
  LineTo(dc, rect.right, rect.bottom);
  // The pen has to leave the device context before it is deleted.
  SelectObject(dc, old_pen);
  DeleteObject(pen);
  SetHandled(TRUE);
  result = 0;
  return TRUE;
}
