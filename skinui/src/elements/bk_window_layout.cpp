// Measuring and placing an element.
#include <algorithm>

#include <skinui/bk_font_pool.h>
#include <skinui/bk_values.h>
#include <skinui/bk_window.h>

namespace {

constexpr auto WrapAdd = BkWrapAdd;
constexpr auto WrapSub = BkWrapSub;

}  // namespace

// Turns an item into a coordinate between lo and hi. For 0 to 400, a centred 50 gives 250, the
// same with the far-edge flag gives 150, and a plain far-edge 10 gives 390.
int BkPosItem::Resolve(int lo, int hi) const {
  if (centred) {
    // The difference is taken in 64 bits, since hi - lo may not fit an int.
    const int middle = WrapAdd(lo, static_cast<int>((static_cast<long long>(hi) - lo) / 2));
    return fromFarEdge ? WrapSub(middle, value) : WrapAdd(middle, value);
  }
  return fromFarEdge ? WrapSub(hi, value) : WrapAdd(lo, value);
}

// The style font, else the nearest ancestor's; when hovered, the own hover font, else the
// nearest ancestor's, replaces it; the default font when there is still none.
HFONT CBkWindow::MeasuringFont() const {
  HFONT font = nullptr;
  for (const CBkWindow* element = this; element != nullptr && font == nullptr;
       element = element->GetParent()) {
    font = element->style_.font;
  }
  // Only this element's own hover state is tested, even though the font may come from an ancestor.
  if (state_ & ELEM_HOVER) {
    for (const CBkWindow* element = this; element != nullptr; element = element->GetParent()) {
      if (element->style_.hoverFont != nullptr) {
        font = element->style_.hoverFont;
        break;
      }
    }
  }
  return font != nullptr ? font : BkFontPool::GetFont(0);
}

// Four position items decide the size without looking at the text: items at 150 and 250 give a
// width of 100. Otherwise the text is measured with its font inside the margins, and the margins
// are added back. Without available space the current rectangle sets the limits.
SIZE CBkWindow::MeasureElement(const SIZE* available) {
  if (pos_.count == 4) {
    const int width = available ? available->cx : 0;
    const int height = available ? available->cy : 0;
    return SIZE{WrapSub(pos_.items[2].Resolve(0, width), pos_.items[0].Resolve(0, width)),
                WrapSub(pos_.items[3].Resolve(0, height), pos_.items[1].Resolve(0, height))};
  }
  RECT rect = rect_;
  if (available != nullptr) {
    rect.right = WrapAdd(rect.left, available->cx);
    rect.bottom = WrapAdd(rect.top, available->cy);
  }
  HDC dc = CreateCompatibleDC(nullptr);
  // Without a device context nothing can be measured, and the size comes back as 0 by 0.
  if (dc == nullptr) return SIZE{0, 0};
  HGDIOBJ previous_font = SelectObject(dc, MeasuringFont());
  rect.left = WrapAdd(rect.left, style_.xMargin);
  rect.right = WrapSub(rect.right, style_.xMargin);
  rect.top = WrapAdd(rect.top, style_.yMargin);
  rect.bottom = WrapSub(rect.bottom, style_.yMargin);
  // Wrapped text keeps the width and grows downwards, so the height must not limit it.
  if (style_.textMode & DT_WORDBREAK) rect.bottom = 0x7FFF;
  // The low four bits of the mode are alignment flags (centre, right, vertical centre, bottom);
  // they are dropped because only the size is wanted.
  DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &rect,
            DT_CALCRECT | (style_.textMode & ~0xFu));
  if (previous_font != nullptr) SelectObject(dc, previous_font);
  DeleteDC(dc);
  return SIZE{WrapAdd(BkWrapAdd(style_.xMargin, style_.xMargin), WrapSub(rect.right, rect.left)),
              WrapAdd(BkWrapAdd(style_.yMargin, style_.yMargin), WrapSub(rect.bottom, rect.top))};
}

void CBkWindow::PlaceElement(const WINDOWPOS& position) {
  const int width = WrapSub(rect_.right, rect_.left);
  const int height = WrapSub(rect_.bottom, rect_.top);
  // The rectangle moves with its old size first, because measuring starts from its left and top.
  rect_ = RECT{position.x, position.y, WrapAdd(position.x, width), WrapAdd(position.y, height)};
  SIZE size{position.cx, position.cy};
  SendElementMessage(WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&size));
  rect_ = RECT{position.x, position.y, WrapAdd(position.x, size.cx), WrapAdd(position.y, size.cy)};

  // A full or fixed mode overrides the measured extent; in automatic mode the measured one stays.
  if (size_mode_ & SIZEMODE_WIDTH_FULL) {
    // Keeps the width from going negative: x 10 with cx -5 would put the right edge at 5, so it
    // stays at 10.
    rect_.right = std::max(WrapAdd(position.x, position.cx), static_cast<int>(rect_.left));
  } else if (size_mode_ & SIZEMODE_WIDTH_FIXED) {
    rect_.right = WrapAdd(rect_.left, fixed_width_);
  }
  if (size_mode_ & SIZEMODE_HEIGHT_FULL) {
    rect_.bottom = std::max(WrapAdd(position.y, position.cy), static_cast<int>(rect_.top));
  } else if (size_mode_ & SIZEMODE_HEIGHT_FIXED) {
    rect_.bottom = WrapAdd(rect_.top, fixed_height_);
  }
}
