// The EDIT control's shown lines: the text's lines, wrapped at the width of the formatting
// rectangle when the control wraps. A line breaks after the last space that fits (the
// spaces stay at the end of the line), or inside a word too long for a line of its own.
#include <algorithm>

#include "controls/edit_control.h"

namespace platform::controls {
namespace {

HFONT FontOf(const EditState& edit) {
  return edit.font ? edit.font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// Splits one line of the text (without its CR LF) into shown lines `width` pixels wide.
void WrapLine(HDC dc, const std::u16string& text, size_t start, size_t length, int width,
              std::vector<LineSpan>* lines) {
  if (length == 0) {
    lines->push_back(LineSpan{start, 0});
    return;
  }
  std::vector<INT> extents(length);
  GetTextExtentExPointW(dc, text.data() + start, static_cast<int>(length), 0, nullptr,
                        extents.data(), nullptr);
  size_t from = 0;
  while (from < length) {
    const int base = from == 0 ? 0 : extents[from - 1];
    size_t end = from;
    while (end < length && extents[end] - base <= width) ++end;
    if (end < length) {
      // Spaces that do not fit still stay at the end of the line.
      while (end < length && text[start + end] == u' ') ++end;
    }
    if (end < length) {
      size_t space = end;
      while (space > from && text[start + space - 1] != u' ') --space;
      if (space > from)
        end = space;
      else if (end == from)
        end = from + 1;  // not even one character fits
    }
    lines->push_back(LineSpan{start + from, end - from});
    from = end;
  }
}

// The text's own lines, split at CR LF in one pass; a single-line control has one.
std::vector<LineSpan> TextLines(const EditState& edit, const std::u16string& text) {
  std::vector<LineSpan> lines;
  if (!edit.multiline()) {
    lines.push_back(LineSpan{0, text.size()});
    return lines;
  }
  size_t start = 0;
  for (size_t at = text.find(u"\r\n"); at != std::u16string::npos; at = text.find(u"\r\n", start)) {
    lines.push_back(LineSpan{start, at - start});
    start = at + 2;
  }
  lines.push_back(LineSpan{start, text.size() - start});
  return lines;
}

void Build(const EditState& edit, const std::u16string& text, int width, bool wrap,
           std::vector<LineSpan>* lines) {
  lines->clear();
  if (!wrap) {
    *lines = TextLines(edit, text);
    return;
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOf(edit));
  for (const LineSpan& line : TextLines(edit, text))
    WrapLine(dc, text, line.start, line.length, std::max(width, 1), lines);
  SelectObject(dc, old);
  DeleteDC(dc);
}

int WrapWidth(const EditState& edit, bool wrap) {
  if (!wrap) return 0;
  const RECT r = EditFormatRect(edit);
  return r.right - r.left;
}

}  // namespace

size_t EditLineCountOf(const EditState& edit, const std::u16string& text) {
  const bool wrap = EditWraps(edit);
  std::vector<LineSpan> lines;
  Build(edit, text, WrapWidth(edit, wrap), wrap, &lines);
  return lines.size();
}

bool EditWraps(const EditState& edit) {
  const DWORD style = edit.style();
  return (style & ES_MULTILINE) && !(style & (ES_AUTOHSCROLL | WS_HSCROLL));
}

const std::vector<LineSpan>& EditLines(const EditState& edit) {
  const bool wrap = EditWraps(edit);
  const int width = WrapWidth(edit, wrap);
  EditState::Layout& l = edit.layout;
  if (!l.valid || l.revision != edit.text.revision() || l.width != width ||
      l.font != FontOf(edit) || l.wrap != wrap) {
    Build(edit, edit.text.text(), width, wrap, &l.lines);
    l.revision = edit.text.revision();
    l.width = width;
    l.font = FontOf(edit);
    l.wrap = wrap;
    l.valid = true;
  }
  return l.lines;
}

size_t EditLineCount(const EditState& edit) {
  return EditLines(edit).size();
}

size_t EditLineStart(const EditState& edit, size_t line) {
  const std::vector<LineSpan>& lines = EditLines(edit);
  return line < lines.size() ? lines[line].start : edit.text.length();
}

size_t EditLineLength(const EditState& edit, size_t line) {
  const std::vector<LineSpan>& lines = EditLines(edit);
  return line < lines.size() ? lines[line].length : 0;
}

size_t EditLineFromChar(const EditState& edit, size_t position) {
  const std::vector<LineSpan>& lines = EditLines(edit);
  // The last line starting at or before the position: a position where a line wraps
  // belongs to the line it starts.
  auto after = std::upper_bound(lines.begin(), lines.end(), position,
                                [](size_t p, const LineSpan& span) { return p < span.start; });
  return after == lines.begin() ? 0 : static_cast<size_t>(after - lines.begin() - 1);
}

}  // namespace platform::controls
