// Painting of an element: background, text, and the ellipsis cache.
#include <algorithm>

#include <skinui/bk_skins.h>
#include <skinui/bk_values.h>
#include <skinui/bk_window.h>

// A skin name rules out the background colours, even when no skin is found under that name.
void CBkWindow::DrawBackground(HDC dc) {
  if (!style_.skinName.empty()) {
    if (CBkSkinBase* skin = BkSkinPool::Get(style_.skinName)) skin->Draw(dc, rect_, state_);
    return;
  }
  COLORREF colour = style_.crBg;
  if ((state_ & ELEM_HOVER) && style_.crBgHover != CLR_INVALID) colour = style_.crBgHover;
  if (colour != CLR_INVALID) BkFillSolid(dc, rect_, colour);
}

// Sets up the device context and notes just what it changed, so RestoreDc puts back no more than
// that. Disabled goes before checked, and checked before hover. Disabling counts from any
// ancestor, the other two only from the element itself. A font or colour that is not set leaves
// the one in the device context.
CBkWindow::SavedDcState CBkWindow::PrepareDc(HDC dc) const {
  SavedDcState saved;
  if (!style_.skinName.empty()) {
    // Keeps the text from painting a solid box over the skin.
    saved.bkMode = SetBkMode(dc, TRANSPARENT);
    saved.bkModeSet = true;
  }
  if (style_.crBg != CLR_INVALID) {
    saved.bkColour = SetBkColor(dc, style_.crBg);
    saved.bkColourSet = true;
  }
  HFONT font = style_.font;
  COLORREF text = style_.crText;
  if (IsDisabled()) {
    text = style_.crDisabledText;
  } else if (state_ & ELEM_CHECKED) {
    if (style_.checkedFont != nullptr) font = style_.checkedFont;
    if (style_.crCheckedText != CLR_INVALID) text = style_.crCheckedText;
  } else if (state_ & ELEM_HOVER) {
    if (style_.hoverFont != nullptr) font = style_.hoverFont;
    if (style_.crHoverText != CLR_INVALID) text = style_.crHoverText;
  }
  if (font != nullptr) {
    saved.font = SelectObject(dc, font);
    // SelectObject returns null on failure, and then there is no old font to put back.
    saved.fontSet = saved.font != nullptr;
  }
  if (text != CLR_INVALID) {
    saved.textColour = SetTextColor(dc, text);
    saved.textColourSet = true;
  }
  return saved;
}

void CBkWindow::RestoreDc(HDC dc, const SavedDcState& saved) const {
  if (saved.fontSet) SelectObject(dc, saved.font);
  if (saved.textColourSet) SetTextColor(dc, saved.textColour);
  if (saved.bkModeSet) SetBkMode(dc, saved.bkMode);
  if (saved.bkColourSet) SetBkColor(dc, saved.bkColour);
}

void CBkWindow::DrawElementText(HDC dc) {
  SavedDcState saved = PrepareDc(dc);
  RECT text_rect{BkWrapAdd(rect_.left, style_.xMargin), BkWrapAdd(rect_.top, style_.yMargin),
                 BkWrapSub(rect_.right, style_.xMargin), BkWrapSub(rect_.bottom, style_.yMargin)};
  UINT format = style_.textMode;
  if (const std::u16string cued = TextWithMnemonic(format); !cued.empty()) {
    DrawTextW(dc, cued.c_str(), static_cast<int>(cued.size()), &text_rect, format);
  } else if (limit_length_ == 0 || text_.empty()) {
    DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &text_rect, style_.textMode);
  } else {
    DrawShortenedText(dc, text_rect);
  }
  RestoreDc(dc, saved);
}

// Cuts the text to fit the text rectangle with "...", at most three tries, caches the
// result while the element's width stays the same, and fits the element to the text.
void CBkWindow::DrawShortenedText(HDC dc, const RECT& text_rect) {
  const int available = BkWrapSub(text_rect.right, text_rect.left);
  // Compares widths only, so moving the element keeps the cached text in use.
  const bool cached = ellipsis_valid_ && BkWrapSub(rect_.right, rect_.left) ==
                                             BkWrapSub(ellipsis_rect_.right, ellipsis_rect_.left);
  std::u16string current = cached ? ellipsis_text_ : text_;
  int n = static_cast<int>(current.size());
  SIZE extent{0, 0};
  for (int attempt = 0; attempt < 3; ++attempt) {
    GetTextExtentPoint32W(dc, current.c_str(), static_cast<int>(current.size()), &extent);
    // Text up to 4 units wider than the space still counts as fitting.
    if (extent.cx < static_cast<long long>(available) + 5) break;
    SIZE dots{0, 0};
    GetTextExtentPoint32W(dc, u"...", 3, &dots);
    if (extent.cx > 0) {
      // Estimates how many characters fit from the average width. With 100 available, dots 10 wide
      // and 40 characters measuring 200, it is 90*40/200 - 1 = 17. If the dots alone are too wide
      // the result is negative, and the clamp to 0 leaves just "...".
      long long scaled = (static_cast<long long>(available) - dots.cx) * n / extent.cx - 1;
      n = static_cast<int>(
          std::clamp<long long>(scaled, 0, static_cast<long long>(current.size())));
    } else {
      n = 0;
    }
    current = current.substr(0, static_cast<std::size_t>(n)) + u"...";
  }
  // The element takes the measured width plus 5. ellipsis_rect_ is copied after this change, so
  // the next paint finds equal widths and uses the cached text.
  rect_.right = BkWrapAdd(rect_.left, BkWrapAdd(extent.cx, 5));
  ellipsis_rect_ = rect_;
  ellipsis_text_ = current;
  ellipsis_valid_ = TRUE;
  RECT whole = rect_;
  DrawTextW(dc, current.c_str(), static_cast<int>(current.size()), &whole, style_.textMode);
}
