/*
 * Paints a progress bar from a range and a value, using skins where given and plain GDI shapes
 * otherwise. Painting first normalises the range, then draws background, text and bar in that
 * order. As the bar covers part of the text, that part is drawn again in another colour, clipped
 * to the bar. Both text passes share one string, rectangle and format so that their characters
 * coincide.
 */
#include <skinui/bk_progress.h>

#include <string>
#include <string_view>
#include <utility>

#include <skinui/bk_skins.h>
#include <skinui/bk_values.h>

namespace {

constexpr COLORREF kFrameColour = RGB(0x70, 0x70, 0x70);
constexpr COLORREF kBarColour = RGB(0x42, 0x61, 0x90);
constexpr UINT kPercentFormat = DT_SINGLELINE | DT_VCENTER | DT_CENTER;

// The layout's text with "%d" replaced by the number and "%%" by "%". Other sequences stay
// as written: the text comes from a layout file, so it is never handed to printf.
std::u16string FormatPercent(const std::u16string& format, int percent) {
  const std::u16string number = BkUtf8ToUtf16(std::to_string(percent).c_str());
  std::u16string text;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // With 37, "%d%%" becomes "37%", while "%s" is copied unchanged. A lone "%" at the end has no
    // partner and is copied too.
    if (format[i] == u'%' && i + 1 < format.size()) {
      if (format[i + 1] == u'd') {
        text += number;
        ++i;
        continue;
      }
      if (format[i + 1] == u'%') {
        text += u'%';
        ++i;
        continue;
      }
    }
    text += format[i];
  }
  return text;
}

CBkSkinBase* SkinNamed(LPCSTR value) {
  return BkSkinPool::Get(value == nullptr ? "" : value);
}

}  // namespace

HRESULT CBkProgress::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkWindow::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  const std::string_view key(name == nullptr ? "" : name);
  if (key == "bgskin") {
    bg_skin_ = SkinNamed(value);
  } else if (key == "posskin") {
    pos_skin_ = SkinNamed(value);
  } else if (key == "min") {
    min_ = static_cast<DWORD>(BkDecimal(value));
  } else if (key == "max") {
    max_ = static_cast<DWORD>(BkDecimal(value));
  } else if (key == "value") {
    value_ = static_cast<DWORD>(BkDecimal(value));
  } else if (key == "showpercent") {
    show_percent_ = BkDecimal(value);
  } else {
    return E_FAIL;
  }
  return S_OK;
}

// Corrects the fields in place as well as returning the filled share from 0 to 1. Bounds of 100
// and 0 with value 25 are swapped to 0 and 100 and give 0.25.
double CBkProgress::NormaliseAndRatio() {
  // An empty range would divide by zero; it counts as no progress and leaves value_ as it is.
  if (max_ == min_) return 0.0;
  if (max_ < min_) std::swap(min_, max_);
  // The fields are unsigned, so the value must be inside the range before the subtraction below,
  // which would otherwise wrap.
  if (value_ < min_) value_ = min_;
  if (value_ > max_) value_ = max_;
  return static_cast<double>(value_ - min_) / static_cast<double>(max_ - min_);
}

std::u16string CBkProgress::PercentText(double ratio) const {
  // The cast cuts off the fraction: a value of 2 in a range of 0 to 3 shows 66.
  return FormatPercent(GetInnerText().empty() ? u"%d%%" : GetInnerText(),
                       static_cast<int>(ratio * 100));
}

void CBkProgress::Paint(HDC dc) {
  SavedDcState saved = PrepareDc(dc);
  HPEN pen = CreatePen(PS_SOLID, 1, kFrameColour);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  const RECT& rect = GetRect();

  if (bg_skin_ != nullptr) {
    bg_skin_->Draw(dc, rect, 0);
  } else {
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, 2, 2);
  }

  const double ratio = NormaliseAndRatio();
  std::u16string text;
  if (show_percent_ != 0) {
    text = PercentText(ratio);
    RECT text_rect = rect;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &text_rect, kPercentFormat);
  }

  RECT bar = rect;
  if (pos_skin_ != nullptr) {
    // Centres the bar at the skin's height: 20 pixels with a 12 pixel skin give an inset of 4. A
    // skin taller than the element gives a negative inset, and the bar then reaches beyond it on
    // both sides.
    const int inset = (BkWrapSub(rect.bottom, rect.top) - pos_skin_->GetSkinSize().cy) / 2;
    bar.left += 2;
    bar.right -= 2;
    bar.top += inset;
    bar.bottom -= inset;
    // The right side still holds the full extent here. An element 100 wide leaves 96 after the
    // margins, so a ratio of 0.25 fills 24 pixels.
    bar.right = bar.left + static_cast<int>(BkWrapSub(bar.right, bar.left) * ratio);
    pos_skin_->Draw(dc, bar, 0);
  } else {
    InflateRect(&bar, -2, -2);
    bar.right = bar.left + static_cast<int>(BkWrapSub(bar.right, bar.left) * ratio);
    HBRUSH brush = CreateSolidBrush(kBarColour);
    FillRect(dc, &bar, brush);
    DeleteObject(brush);
  }
  SelectObject(dc, old_pen);
  DeleteObject(pen);

  if (show_percent_ != 0) {
    // The part of the text over the filled bar, in the background colour.
    const int clip_state = SaveDC(dc);
    IntersectClipRect(dc, bar.left, bar.top, bar.right, bar.bottom);
    // White stands in when the style sets no background colour.
    const COLORREF over_bar = GetStyle().crBg == CLR_INVALID ? 0xFFFFFF : GetStyle().crBg;
    const COLORREF old_colour = SetTextColor(dc, over_bar);
    RECT text_rect = rect;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &text_rect, kPercentFormat);
    SetTextColor(dc, old_colour);
    // Takes the clip away again, so that it does not affect later drawing.
    RestoreDC(dc, clip_state);
  }
  RestoreDc(dc, saved);
}

BOOL CBkProgress::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_PAINT:
      Paint(reinterpret_cast<HDC>(wparam));
      break;
    case WM_NCCALCSIZE:
      if (lparam != 0) {
        SIZE* size = reinterpret_cast<SIZE*>(lparam);
        *size = MeasureElement(wparam ? size : nullptr);
        // The background skin alone decides the height, even when it reports 0; the width stays as
        // measured.
        if (bg_skin_ != nullptr) size->cy = bg_skin_->GetSkinSize().cy;
      }
      break;
    default:
      return CBkWindow::ProcessMessage(message, wparam, lparam, result);
  }
  SetHandled(TRUE);
  result = 0;
  return TRUE;
}
