// The EDIT control's layout and painting: where characters are, scrolling to keep the
// caret in view, and drawing in the colours the parent gives with WM_CTLCOLOREDIT.
#include <algorithm>
#include <vector>

#include "controls/edit_control.h"

namespace platform::controls {
namespace {

// A DC with the control's font selected, for measuring.
class MeasuringDC {
 public:
  // Falls back to the system font just as EditPaint does, so widths measured here match what is
  // drawn.
  explicit MeasuringDC(const EditState& edit) : dc_(CreateCompatibleDC(nullptr)) {
    old_ = SelectObject(dc_,
                        edit.font ? static_cast<HGDIOBJ>(edit.font) : GetStockObject(SYSTEM_FONT));
  }
  ~MeasuringDC() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  MeasuringDC(const MeasuringDC&) = delete;
  MeasuringDC& operator=(const MeasuringDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// Measures the first count UTF-16 units; count must not exceed the text's size. A failed
// measurement gives 0.
int Extent(HDC dc, const std::u16string& text, size_t count) {
  if (count == 0) return 0;
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(count), &size);
  return size.cx;
}

// The scroll bars are drawn inside the client area, at its right and bottom edges.
RECT VerticalBar(const EditState& edit) {
  RECT r{};
  GetClientRect(edit.hwnd, &r);
  // Without the style this is an empty rectangle on the right edge: EditFormatRect still reads its
  // left as the text's limit, and PaintBar skips it.
  if (!(edit.style() & WS_VSCROLL)) return RECT{r.right, r.top, r.right, r.top};
  const int bottom =
      (edit.style() & WS_HSCROLL) ? r.bottom - GetSystemMetrics(SM_CYHSCROLL) : r.bottom;
  return RECT{std::max(r.left, r.right - GetSystemMetrics(SM_CXVSCROLL)), r.top, r.right, bottom};
}

RECT HorizontalBar(const EditState& edit) {
  RECT r{};
  GetClientRect(edit.hwnd, &r);
  if (!(edit.style() & WS_HSCROLL)) return RECT{r.left, r.bottom, r.left, r.bottom};
  const int right =
      (edit.style() & WS_VSCROLL) ? r.right - GetSystemMetrics(SM_CXVSCROLL) : r.right;
  return RECT{r.left, std::max(r.top, r.bottom - GetSystemMetrics(SM_CYHSCROLL)), right, r.bottom};
}

// A plain bar: the track, and a thumb sized for the visible part at the scrolled position.
void PaintBar(HDC dc, RECT bar, bool vertical, int position, int page, int total) {
  if (IsRectEmpty(&bar)) return;
  FillRect(dc, &bar, GetSysColorBrush(COLOR_SCROLLBAR));
  const int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
  // When everything fits, only the track shows. Past this line total exceeds page, so the offset
  // below divides by a positive number.
  if (total <= 0 || page >= total) return;
  // With a length of 200, page 10 and total 40 the thumb is 50 long; at position 15 its offset is
  // 150 * 15 / 30 = 75. Capping the position at total - page keeps the thumb from running off the
  // end.
  const int thumb = std::max(8, length * page / total);
  const int offset =
      (length - thumb) * std::min(position, total - page) / std::max(1, total - page);
  RECT t = bar;
  if (vertical) {
    t.top = bar.top + offset;
    t.bottom = t.top + thumb;
  } else {
    t.left = bar.left + offset;
    t.right = t.left + thumb;
  }
  FillRect(dc, &t, GetSysColorBrush(COLOR_3DFACE));
  FrameRect(dc, &t, GetSysColorBrush(COLOR_3DSHADOW));
}

// Counts whole lines only, and at least one however short the window: a height of 50 with lines of
// 16 gives 3. Scrolling to the caret relies on the result not being zero.
size_t VisibleLines(const EditState& edit) {
  const RECT r = EditFormatRect(edit);
  return static_cast<size_t>(std::max<LONG>(1, (r.bottom - r.top) / std::max(1, edit.line_height)));
}

}  // namespace

size_t EditVisibleLines(const EditState& edit) {
  return VisibleLines(edit);
}

int EditTextWidth(const EditState& edit, const std::u16string& text) {
  MeasuringDC dc(edit);
  return Extent(dc.get(), text, text.size());
}

// Entry i is the width from the start through unit i, so the last entry is the whole width. The
// maximum extent of 0 has no effect because no fit count is asked for.
std::vector<INT> EditPartialWidths(const EditState& edit, const std::u16string& text) {
  std::vector<INT> widths(text.size());
  if (text.empty()) return widths;
  MeasuringDC dc(edit);
  GetTextExtentExPointW(dc.get(), text.data(), static_cast<int>(text.size()), 0, nullptr,
                        widths.data(), nullptr);
  return widths;
}

void EditScrollLines(EditState& edit, int lines) {
  if (!edit.multiline()) return;
  const size_t count = EditLineCount(edit);
  const size_t visible = VisibleLines(edit);
  // The last page stays full: 40 lines with 10 visible allow a first line of at most 30, so 28 + 5
  // stops there. The target is signed so that scrolling above the top gives a negative number to
  // clamp to 0.
  const size_t last_first = count > visible ? count - visible : 0;
  const long target = static_cast<long>(edit.first_line) + lines;
  edit.first_line = static_cast<size_t>(std::clamp<long>(target, 0, static_cast<long>(last_first)));
  EditUpdateCaret(edit);
  InvalidateRect(edit.hwnd, nullptr, TRUE);
}

void EditMeasureFont(EditState& edit) {
  MeasuringDC dc(edit);
  TEXTMETRICW metrics{};
  if (GetTextMetricsW(dc.get(), &metrics) && metrics.tmHeight > 0)
    edit.line_height = metrics.tmHeight;
}

// The area for text: the client area less the bars and one pixel at each side. Layout, hit testing
// and drawing all start from it, so a change here moves them together.
RECT EditFormatRect(const EditState& edit) {
  RECT r{};
  GetClientRect(edit.hwnd, &r);
  r.right = VerticalBar(edit).left;
  r.bottom = HorizontalBar(edit).top;
  r.left += 1;
  r.right -= 1;
  if (r.right < r.left) r.right = r.left;
  return r;
}

std::u16string EditDisplayLine(const EditState& edit, size_t line) {
  const EditText& t = edit.text;
  const size_t start = EditLineStart(edit, line);
  const size_t length = EditLineLength(edit, line);
  // One mask character per UTF-16 unit keeps columns in the shown line equal to columns in the
  // text.
  if (edit.masked()) return std::u16string(length, edit.password_char);
  return t.text().substr(start, length);
}

POINT EditPosFromChar(EditState& edit, size_t position) {
  const RECT r = EditFormatRect(edit);
  const size_t line = EditLineFromChar(edit, position);
  const size_t column = std::min(position - EditLineStart(edit, line), EditLineLength(edit, line));
  MeasuringDC dc(edit);
  const int x = r.left + Extent(dc.get(), EditDisplayLine(edit, line), column) - edit.scroll_x;
  const int y =
      r.top + (static_cast<int>(line) - static_cast<int>(edit.first_line)) * edit.line_height;
  return POINT{x, y};
}

// The inverse of EditPosFromChar: the row gives the line, then the horizontal distance gives the
// nearest character boundary. Points outside the text go to the closest line and end.
size_t EditCharFromPos(EditState& edit, POINT client) {
  const RECT r = EditFormatRect(edit);
  // Rows above the first shown line count down from -1.
  const LONG height = std::max(1, edit.line_height);
  const LONG dy = client.y - r.top;
  // Division rounds toward zero, so rows above need rounding away from it: with height 16, a dy of
  // -1 or -16 gives row -1 and -17 gives -2.
  const LONG row = dy >= 0 ? dy / height : -((-dy + height - 1) / height);
  LONG line_number = static_cast<LONG>(edit.first_line) + row;
  line_number = std::clamp<LONG>(line_number, 0, static_cast<LONG>(EditLineCount(edit)) - 1);
  const auto line = static_cast<size_t>(line_number);
  const std::u16string shown = EditDisplayLine(edit, line);
  const int x = client.x - r.left + edit.scroll_x;
  MeasuringDC dc(edit);
  // The boundary nearest to x, from the partial extents measured in one pass.
  std::vector<INT> extents(shown.size());
  if (!shown.empty())
    GetTextExtentExPointW(dc.get(), shown.data(), static_cast<int>(shown.size()), 0, nullptr,
                          extents.data(), nullptr);
  int previous = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    const int next = extents[i];
    // The boundary changes at a character's middle: one spanning 10 to 17 has its midpoint at 14,
    // so an x of 13 falls before it and 14 goes on to the next.
    if (x < (previous + next + 1) / 2) return EditLineStart(edit, line) + i;
    previous = next;
  }
  return EditLineStart(edit, line) + shown.size();
}

void EditScrollCaretIntoView(EditState& edit) {
  const RECT r = EditFormatRect(edit);
  const int width = r.right - r.left;
  const EditText& t = edit.text;
  const size_t line = EditLineFromChar(edit, t.caret());
  if (edit.multiline()) {
    const size_t visible = VisibleLines(edit);
    if (line < edit.first_line) edit.first_line = line;
    if (line >= edit.first_line + visible) edit.first_line = line + 1 - visible;
  }
  MeasuringDC dc(edit);
  const std::u16string shown = EditDisplayLine(edit, line);
  const int caret_x =
      Extent(dc.get(), shown, std::min(t.caret() - EditLineStart(edit, line), shown.size()));
  // Scrolls by a quarter of the width at a time, so typing does not scroll on every key.
  const int step = std::max(1, width / 4);
  if (caret_x - edit.scroll_x >= width) edit.scroll_x = caret_x - width + step;
  if (caret_x < edit.scroll_x) edit.scroll_x = std::max(0, caret_x - step);
  // After a line gets shorter the scroll is pulled back: total 120, width 100 and scroll 55 give
  // 21, which shows the last 99 pixels and leaves one for the caret.
  const int total = Extent(dc.get(), shown, shown.size());
  // No more blank space on the right than the caret needs.
  if (edit.scroll_x > 0 && total - edit.scroll_x < width - 1)
    edit.scroll_x = std::max(0, std::min(edit.scroll_x, total - width + 1));
  if (caret_x < edit.scroll_x) edit.scroll_x = caret_x;
}

// A thread's windows share one system caret, so a control without focus must leave it alone.
void EditUpdateCaret(EditState& edit) {
  if (!edit.focused) return;
  const POINT p = EditPosFromChar(edit, edit.text.caret());
  SetCaretPos(p.x, p.y);
  edit.caret_on = true;
}

// Paints in layers: background, text lines, bars, then the caret over the finished text. Changes
// to the DC's state lie between SaveDC and RestoreDC, on the early return as well.
void EditPaint(EditState& edit, HDC dc) {
  HWND hwnd = edit.hwnd;
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  const bool static_look = edit.read_only() || !enabled;
  const int saved = SaveDC(dc);
  HGDIOBJ font = edit.font ? static_cast<HGDIOBJ>(edit.font) : GetStockObject(SYSTEM_FONT);
  SelectObject(dc, font);

  // The parent chooses the colours; without an answer the system's are used.
  const UINT color_message = static_look ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  HWND parent = GetParent(hwnd);
  HBRUSH brush = nullptr;
  if (parent)
    brush = reinterpret_cast<HBRUSH>(SendMessageW(
        parent, color_message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  if (!brush)
    brush = reinterpret_cast<HBRUSH>(DefWindowProcW(
        hwnd, color_message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  // The colour message runs the parent's code, which may destroy this control. If the state no
  // longer belongs to the window, edit must not be touched, so only the DC is restored.
  if (EditOf(hwnd) != &edit) {
    RestoreDC(dc, saved);
    return;
  }
  // Comes after the parent's answer so that grey wins over whatever text colour it set.
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));

  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, brush);

  const RECT r = EditFormatRect(edit);
  // Keeps text that is scrolled sideways or cut off at the bottom out of the margins and the bars.
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  const EditText& t = edit.text;
  const size_t sel_start = t.selection_start();
  const size_t sel_end = t.selection_end();
  const bool show_selection = edit.focused || (edit.style() & ES_NOHIDESEL);
  const COLORREF text_color = GetTextColor(dc);
  const COLORREF back_color = GetBkColor(dc);
  const size_t lines = EditLineCount(edit);
  // One line beyond the whole ones, since the bottom line may be partly visible.
  const size_t last = std::min(lines, edit.first_line + VisibleLines(edit) + 1);
  for (size_t line = edit.first_line; line < last; ++line) {
    const std::u16string shown = EditDisplayLine(edit, line);
    const size_t start = EditLineStart(edit, line);
    const int y = r.top + static_cast<int>(line - edit.first_line) * edit.line_height;
    const int x0 = r.left - edit.scroll_x;
    // Three runs: before, inside and after the selection.
    const size_t a = std::clamp(sel_start, start, start + shown.size()) - start;
    // For a line of 10 starting at 20 and a selection of 15 to 24, a is 0 and b is 4: nothing
    // before, 4 selected, 6 after. A line outside the selection gets a equal to b.
    const size_t b = std::clamp(sel_end, start, start + shown.size()) - start;
    auto draw = [&](size_t from, size_t to, bool selected) {
      if (to <= from) return;
      const int x = x0 + Extent(dc, shown, from);
      if (selected) {
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        const int right = x0 + Extent(dc, shown, to);
        RECT cell{x, y, right, y + edit.line_height};
        ExtTextOutW(dc, x, y, ETO_OPAQUE, &cell, shown.data() + from, static_cast<UINT>(to - from),
                    nullptr);
        SetTextColor(dc, text_color);
        SetBkColor(dc, back_color);
      } else {
        ExtTextOutW(dc, x, y, 0, nullptr, shown.data() + from, static_cast<UINT>(to - from),
                    nullptr);
      }
    };
    const bool selecting = show_selection && sel_start != sel_end;
    if (selecting) {
      draw(0, a, false);
      draw(a, b, true);
      draw(b, shown.size(), false);
    } else {
      draw(0, shown.size(), false);
    }
  }

  // The bars lie outside the text area, so its clip is lifted for them.
  SelectClipRgn(dc, nullptr);
  {
    const size_t visible = VisibleLines(edit);
    PaintBar(dc, VerticalBar(edit), true, static_cast<int>(edit.first_line),
             static_cast<int>(visible), static_cast<int>(lines));
    // Takes in the lines out of view too, so the horizontal thumb keeps its size during vertical
    // scrolling.
    int widest = 0;
    for (size_t line = 0; line < lines; ++line)
      widest =
          std::max(widest, Extent(dc, EditDisplayLine(edit, line), EditLineLength(edit, line)));
    PaintBar(dc, HorizontalBar(edit), false, edit.scroll_x, r.right - r.left, widest);
  }
  // A caret scrolled out of the text area must not be drawn over the bars or margins.
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);

  // The caret, drawn by the control itself in its blink phase.
  if (edit.focused && edit.caret_on) {
    const POINT p = EditPosFromChar(edit, t.caret());
    const RECT caret{p.x, p.y, p.x + 1, p.y + edit.line_height};
    InvertRect(dc, &caret);
  }
  RestoreDC(dc, saved);
}

}  // namespace platform::controls
