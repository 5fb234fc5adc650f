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

bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// prefix[from + 1 ...] for shown[from, to), from the widths measured of that part alone.
void MeasureInto(const EditState& edit, std::u16string_view shown, size_t from, size_t to,
                 std::vector<int>& prefix) {
  if (to <= from) return;
  std::vector<INT> part(to - from);
  MeasuringDC dc(edit);
  GetTextExtentExPointW(dc.get(), shown.data() + from, static_cast<int>(to - from), 0, nullptr,
                        part.data(), nullptr);
  for (size_t i = 0; i < part.size(); ++i) prefix[from + 1 + i] = prefix[from] + part[i];
}

// Brings the widths of a single line past one change: the part before it stays, the part
// it put in is measured, the part after it moves by the difference. Advances add up, so
// this gives what a full measuring would.
bool FollowChange(const EditState& edit, std::u16string_view shown, std::vector<int>& prefix) {
  const EditText::Change& c = edit.text.last_change();
  const size_t old_length = prefix.size() - 1;
  if (c.whole || c.start + c.removed > old_length ||
      old_length - c.removed + c.inserted != shown.size())
    return false;
  // A surrogate pair measures as one character: the measured part never splits one.
  size_t from = c.start;
  if (from > 0 && IsLowSurrogate(shown[from])) --from;
  size_t to = c.start + c.inserted;
  if (to < shown.size() && IsLowSurrogate(shown[to])) ++to;
  const size_t old_to = to - c.inserted + c.removed;
  // In place, so that a character typed at the end costs the same at any length: the
  // widths after the change move to their new places, the changed part is measured, and
  // the moved ones shift by the difference at its end.
  const int old_end = prefix[old_to];
  const auto at = prefix.begin() + static_cast<std::ptrdiff_t>(old_to) + 1;
  if (to > old_to)
    prefix.insert(at, to - old_to, 0);
  else
    prefix.erase(at - static_cast<std::ptrdiff_t>(old_to - to), at);
  MeasureInto(edit, shown, from, to, prefix);
  const int shift = prefix[to] - old_end;
  for (size_t j = to + 1; j < prefix.size(); ++j) prefix[j] += shift;
  return true;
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

std::u16string_view EditShownLine(const EditState& edit, size_t line) {
  const size_t start = EditLineStart(edit, line);
  const size_t length = EditLineLength(edit, line);
  if (!edit.masked()) return std::u16string_view(edit.text.text()).substr(start, length);
  if (edit.mask_run.size() != length || (length > 0 && edit.mask_run[0] != edit.password_char))
    edit.mask_run.assign(length, edit.password_char);
  return edit.mask_run;
}

const std::vector<int>& EditLineWidths(const EditState& edit, size_t line) {
  EditState::LineWidths& w = edit.widths;
  const std::u16string_view shown = EditShownLine(edit, line);
  const size_t start = EditLineStart(edit, line);
  const unsigned revision = edit.text.revision();
  const WCHAR mask = edit.masked() ? edit.password_char : 0;
  const bool same_line = w.valid && w.line == line && w.start == start && w.font == edit.font &&
                         w.password_char == mask;
  if (same_line && w.revision == revision && w.prefix.size() == shown.size() + 1) return w.prefix;
  const bool followed = same_line && w.revision + 1 == revision && !edit.multiline() &&
                        FollowChange(edit, shown, w.prefix);
  if (!followed) {
    w.prefix.assign(shown.size() + 1, 0);
    MeasureInto(edit, shown, 0, shown.size(), w.prefix);
  }
  w.revision = revision;
  w.line = line;
  w.start = start;
  w.font = edit.font;
  w.password_char = mask;
  w.valid = true;
  return w.prefix;
}

POINT EditPosFromChar(EditState& edit, size_t position) {
  const RECT r = EditFormatRect(edit);
  const size_t line = EditLineFromChar(edit, position);
  const size_t column = std::min(position - EditLineStart(edit, line), EditLineLength(edit, line));
  const int x = r.left + EditLineWidths(edit, line)[column] - edit.scroll_x;
  const int y =
      r.top + (static_cast<int>(line) - static_cast<int>(edit.first_line)) * edit.line_height;
  return POINT{x, y};
}

size_t EditCharFromPos(EditState& edit, POINT client) {
  const RECT r = EditFormatRect(edit);
  // Rows above the first shown line count down from -1.
  const LONG height = std::max(1, edit.line_height);
  const LONG dy = client.y - r.top;
  const LONG row = dy >= 0 ? dy / height : -((-dy + height - 1) / height);
  LONG line_number = static_cast<LONG>(edit.first_line) + row;
  line_number = std::clamp<LONG>(line_number, 0, static_cast<LONG>(EditLineCount(edit)) - 1);
  const auto line = static_cast<size_t>(line_number);
  const int x = client.x - r.left + edit.scroll_x;
  // The boundary nearest to x.
  const std::vector<int>& widths = EditLineWidths(edit, line);
  for (size_t i = 0; i + 1 < widths.size(); ++i)
    if (x < (widths[i] + widths[i + 1] + 1) / 2) return EditLineStart(edit, line) + i;
  return EditLineStart(edit, line) + widths.size() - 1;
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
  const std::vector<int>& widths = EditLineWidths(edit, line);
  const int caret_x = widths[std::min(t.caret() - EditLineStart(edit, line), widths.size() - 1)];
  // Scrolls by a quarter of the width at a time, so typing does not scroll on every key.
  const int step = std::max(1, width / 4);
  if (caret_x - edit.scroll_x >= width) edit.scroll_x = caret_x - width + step;
  if (caret_x < edit.scroll_x) edit.scroll_x = std::max(0, caret_x - step);
  const int total = widths.back();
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
  if (EditOf(hwnd) != &edit) {
    RestoreDC(dc, saved);
    return;
  }
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));

  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, brush);

  const RECT r = EditFormatRect(edit);
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  const EditText& t = edit.text;
  const size_t sel_start = t.selection_start();
  const size_t sel_end = t.selection_end();
  const bool show_selection = edit.focused || (edit.style() & ES_NOHIDESEL);
  const COLORREF text_color = GetTextColor(dc);
  const COLORREF back_color = GetBkColor(dc);
  const size_t lines = EditLineCount(edit);
  const size_t last = std::min(lines, edit.first_line + VisibleLines(edit) + 1);
  // Characters whose cells lie this far outside the formatting rectangle are not drawn: no
  // glyph reaches that far out of its cell.
  const int margin = 2 * edit.line_height;
  for (size_t line = edit.first_line; line < last; ++line) {
    const std::u16string_view shown = EditShownLine(edit, line);
    const std::vector<int>& widths = EditLineWidths(edit, line);
    const size_t start = EditLineStart(edit, line);
    const int y = r.top + static_cast<int>(line - edit.first_line) * edit.line_height;
    const int x0 = r.left - edit.scroll_x;
    // The characters that show: from the first ending right of the left edge to the last
    // starting left of the right edge.
    const auto first_shown = static_cast<size_t>(
        std::upper_bound(widths.begin() + 1, widths.end(), edit.scroll_x - margin) -
        (widths.begin() + 1));
    size_t shown_from = first_shown;
    if (shown_from > 0 && shown_from < shown.size() && IsLowSurrogate(shown[shown_from]))
      --shown_from;
    const size_t shown_to =
        static_cast<size_t>(std::lower_bound(widths.begin(), widths.end(),
                                             edit.scroll_x + (r.right - r.left) + margin) -
                            widths.begin());
    // Three runs: before, inside and after the selection.
    const size_t a = std::clamp(sel_start, start, start + shown.size()) - start;
    const size_t b = std::clamp(sel_end, start, start + shown.size()) - start;
    auto draw = [&](size_t from, size_t to, bool selected) {
      if (to <= from) return;
      const size_t draw_from = std::max(from, shown_from);
      const size_t draw_to = std::max(draw_from, std::min(to, shown_to));
      const int x = x0 + widths[draw_from];
      const auto count = static_cast<UINT>(draw_to - draw_from);
      if (selected) {
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        RECT cell{x0 + widths[from], y, x0 + widths[to], y + edit.line_height};
        ExtTextOutW(dc, x, y, ETO_OPAQUE, &cell, shown.data() + draw_from, count, nullptr);
        SetTextColor(dc, text_color);
        SetBkColor(dc, back_color);
      } else if (count > 0) {
        ExtTextOutW(dc, x, y, 0, nullptr, shown.data() + draw_from, count, nullptr);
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

  SelectClipRgn(dc, nullptr);
  {
    const size_t visible = VisibleLines(edit);
    PaintBar(dc, VerticalBar(edit), true, static_cast<int>(edit.first_line),
             static_cast<int>(visible), static_cast<int>(lines));
    const RECT bar = HorizontalBar(edit);
    int widest = 0;
    if (!IsRectEmpty(&bar))
      for (size_t line = 0; line < lines; ++line)
        widest = std::max(widest, EditLineWidths(edit, line).back());
    PaintBar(dc, bar, false, edit.scroll_x, r.right - r.left, widest);
  }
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
