// DrawTextW: prefixes, line breaking, ellipsis, alignment, measuring and clipping.
#include <algorithm>
#include <string>
#include <vector>

#include "gdi/font_library.h"
#include "gdi/objects.h"
#include "gdi/text_render.h"

namespace platform::gdi {

namespace {

// One output line, already stripped of prefixes and line breaks. `width` must be measured again
// whenever `text` changes, as alignment and background rely on it.
struct Line {
  std::u16string text;
  std::vector<size_t> underlined;  // indices into text
  int width = 0;
};

// Removes '&' prefixes: "&&" is a literal '&', "&x" underlines x; a trailing '&' is dropped.
std::u16string StripPrefixes(std::u16string_view text, std::vector<size_t>& underlined) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      if (i + 1 >= text.size()) break;
      ++i;
      // The mark is the index in the output, not the input: "S&ave" becomes "Save" with mark 1.
      if (text[i] != u'&') underlined.push_back(out.size());
    }
    out += text[i];
  }
  return out;
}

bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t';
}
// Characters that may be broken before and after without a space (CJK ideographs, kana,
// hangul, full-width forms and CJK punctuation).
bool IsCjk(char16_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Splits at CR, LF and CR LF.
std::vector<std::pair<size_t, size_t>> Paragraphs(const std::u16string& text) {
  // Holds half-open ranges without the break characters: "a\r\nb" gives (0, 1) and (3, 4). There
  // is at least one range even for empty text, so DrawTextW has a last line to work on.
  std::vector<std::pair<size_t, size_t>> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    out.emplace_back(start, i);
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  out.emplace_back(start, text.size());
  return out;
}

Line MakeLine(RealizedFont& font, const std::u16string& text, const std::vector<size_t>& marks,
              size_t begin, size_t end, int tab_width) {
  Line line;
  line.text = text.substr(begin, end - begin);
  for (size_t mark : marks)
    if (mark >= begin && mark < end) line.underlined.push_back(mark - begin);
  line.width = MeasureRun(font, line.text, tab_width);
  return line;
}

// Greedy word wrap of text[begin, end) into lines no wider than max_width where possible.
void WrapParagraph(RealizedFont& font, const std::u16string& text, const std::vector<size_t>& marks,
                   size_t begin, size_t end, int max_width, bool break_words, int tab_width,
                   std::vector<Line>& lines) {
  size_t start = begin;
  // An empty paragraph still produces a line, so blank lines keep their height.
  if (start == end) {
    lines.push_back(MakeLine(font, text, marks, begin, end, tab_width));
    return;
  }
  // Each pass emits one line and moves `start` forward, because a break is accepted only after the
  // line's first character.
  while (start < end) {
    int width = 0;
    size_t last_break = start;  // start of the next line if we break; start = none yet
    size_t stop = end;
    for (size_t i = start; i < end; ++i) {
      char16_t c = text[i];
      // Allows a break in front of a CJK character, so it can move to the next line without a
      // space before it.
      if (IsCjk(c) && i > start) last_break = i;
      int advance = AdvanceAt(font, text, i, width, tab_width);
      // Spaces may run past the edge, since they are trimmed from the line's end anyway.
      if (width + advance > max_width && i > start && !IsSpace(c)) {
        if (last_break > start) {
          stop = last_break;
          break;
        }
        // Without `break_words`, a word that is too wide runs on to the next place where a break
        // is allowed and sticks out of the rectangle.
        if (break_words) {
          stop = i;
          break;
        }
      }
      width += advance;
      if (IsSpace(c) || IsCjk(c)) last_break = i + 1;
    }
    // Spaces around a break belong to neither line. If four characters fit, "ab cd" stops at index
    // 3, is trimmed to "ab" and continues with "cd".
    size_t trimmed = stop;
    while (trimmed > start && IsSpace(text[trimmed - 1])) --trimmed;
    lines.push_back(MakeLine(font, text, marks, start, trimmed, tab_width));
    start = stop;
    while (start < end && IsSpace(text[start])) ++start;
  }
}

// Cuts the line so that it ends in "..." within max_width.
void AddEndEllipsis(RealizedFont& font, Line& line, int max_width, int tab_width) {
  if (line.width <= max_width) return;
  const std::u16string dots = u"...";
  int dots_width = MeasureRun(font, dots);
  // Each offset is the right edge of its character. With edges 10, 20, 30, 40, dots 15 wide and a
  // limit of 50, three characters are kept, as 30 + 15 fits and 40 + 15 doesn't.
  std::vector<int> offsets = RunOffsets(font, line.text, tab_width);
  size_t keep = 0;
  while (keep < line.text.size() && offsets[keep] + dots_width <= max_width) ++keep;
  // Never split a surrogate pair.
  if (keep > 0 && keep < line.text.size() && line.text[keep] >= 0xDC00 && line.text[keep] < 0xE000)
    --keep;
  line.text = line.text.substr(0, keep) + dots;
  // Marks at or past the cut would now point at the dots or beyond the text.
  std::erase_if(line.underlined, [keep](size_t i) { return i >= keep; });
  line.width = MeasureRun(font, line.text, tab_width);
}

}  // namespace

}  // namespace platform::gdi

using namespace platform::gdi;

// Lays the text out as Lines first, then either measures or draws them, so both uses share the
// same breaks and widths. Returns a height, or 0 if the DC, text, rectangle or font is missing.
int WINAPI DrawTextW(HDC handle, LPCWSTR text, int length, LPRECT rect, UINT format) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || !rect || !text) return 0;
  RealizedFont* font = CurrentFont(*dc);
  if (!font) return 0;
  size_t count = 0;
  if (length < 0) {
    while (text[count] != 0) ++count;
  } else {
    count = static_cast<size_t>(length);
  }
  std::u16string_view source(text, count);
  // Clamped edges can be subtracted from each other without overflow.
  RECT bounds = ClampRect(*rect);
  if (source.empty()) {
    if (format & DT_CALCRECT) {
      rect->right = rect->left;
      rect->bottom = rect->top;
    }
    return 0;
  }

  std::vector<size_t> marks;
  std::u16string shown;
  if (format & DT_NOPREFIX) {
    shown = std::u16string(source);
  } else {
    shown = StripPrefixes(source, marks);
    // The prefixes are still removed from the text; only the underlines are dropped.
    if (format & DT_HIDEPREFIX) marks.clear();
  }
  // Zero stands for no tab expansion, so the width is held to at least 1 to keep a font with a
  // zero average width from looking like that.
  int tab_width = (format & DT_EXPANDTABS) ? 8 * std::max(1, font->ave_char_width) : 0;
  int max_width = bounds.right - bounds.left;
  bool single = (format & DT_SINGLELINE) != 0;
  std::vector<Line> lines;
  if (single) {
    // Line breaks are removed rather than replaced, so marks after one shift left: in "a\nb" a
    // mark at 2 becomes 1.
    std::u16string flat;
    std::vector<size_t> flat_marks;
    for (size_t i = 0, kept = 0; i < shown.size(); ++i) {
      if (shown[i] == u'\r' || shown[i] == u'\n') continue;
      if (std::find(marks.begin(), marks.end(), i) != marks.end()) flat_marks.push_back(kept);
      flat += shown[i];
      ++kept;
    }
    lines.push_back(MakeLine(*font, flat, flat_marks, 0, flat.size(), tab_width));
  } else {
    for (auto [begin, end] : Paragraphs(shown)) {
      if (format & DT_WORDBREAK)
        WrapParagraph(*font, shown, marks, begin, end, max_width, (format & DT_EDITCONTROL) != 0,
                      tab_width, lines);
      else
        lines.push_back(MakeLine(*font, shown, marks, begin, end, tab_width));
    }
  }
  if (format & DT_END_ELLIPSIS) {
    // Single lines and the last of several get the ellipsis, as on Win32.
    if (single || !(format & DT_WORDBREAK))
      for (Line& line : lines) AddEndEllipsis(*font, line, max_width, tab_width);
    else
      AddEndEllipsis(*font, lines.back(), max_width, tab_width);
  }

  int line_height = font->height() + ((format & DT_EXTERNALLEADING) ? font->external_leading : 0);
  int total_height = line_height * static_cast<int>(lines.size());
  int widest = 0;
  for (const Line& line : lines) widest = std::max(widest, line.width);

  int top = bounds.top;
  if (single) {
    // Vertical placement applies to single lines only, and centring wins if both flags are set.
    if (format & DT_VCENTER)
      top = bounds.top + (bounds.bottom - bounds.top - line_height) / 2;
    else if (format & DT_BOTTOM)
      top = bounds.bottom - line_height;
  }
  // For a line placed by these flags the result runs from the rectangle's top to the text's
  // bottom: height 40 and line height 16 give 12 + 16 = 28.
  int result = (single && (format & (DT_VCENTER | DT_BOTTOM))) ? top - bounds.top + total_height
                                                               : total_height;
  if (format & DT_CALCRECT) {
    rect->left = bounds.left;
    rect->top = bounds.top;
    // Only the right and bottom edges follow the text. The height is the text's own, without the
    // vertical placement that `result` may include.
    rect->right = ClampCoordinate(static_cast<long long>(bounds.left) + widest);
    rect->bottom = ClampCoordinate(static_cast<long long>(bounds.top) + total_height);
    return result;
  }

  Canvas canvas(*dc);
  if (!(format & DT_NOCLIP)) {
    // Narrows this canvas's clip alone; the clip stored in the DC isn't changed.
    PixRegion narrowed = canvas.clip();
    narrowed.IntersectRect(NormalizedEmptyRect(canvas.ToSurface(bounds)));
    canvas.set_clip(narrowed);
  }
  std::uint32_t ink = canvas.Pixel(dc->state.text_color);
  std::uint32_t paper = canvas.Pixel(dc->state.bk_color);
  bool opaque = dc->state.bk_mode == OPAQUE;
  for (size_t n = 0; n < lines.size(); ++n) {
    const Line& line = lines[n];
    // A line wider than the rectangle isn't moved back to its left edge: centring 120 in 100
    // starts it at -10.
    int left = bounds.left;
    if (format & DT_CENTER)
      left = bounds.left + (max_width - line.width) / 2;
    else if (format & DT_RIGHT)
      left = bounds.right - line.width;
    int x = canvas.SurfaceX(left);
    int line_top = canvas.SurfaceY(top + line_height * static_cast<int>(n));
    int baseline = line_top + font->ascent;
    // Painted before the run, or it would cover the glyphs. It spans the text's width, not the
    // whole rectangle.
    if (opaque) canvas.Fill(RECT{x, line_top, x + line.width, line_top + line_height}, paper);
    DrawRun(canvas, *font, line.text, x, baseline, ink, nullptr, tab_width);
    if (line.underlined.empty()) continue;
    std::vector<int> offsets = RunOffsets(*font, line.text, tab_width);
    for (size_t index : line.underlined) {
      // The previous character's right edge is this one's left edge, and the first character
      // starts at 0.
      int start = index == 0 ? 0 : offsets[index - 1];
      int end = offsets[index];
      canvas.Fill(RECT{x + start, baseline + font->underline_offset, x + end,
                       baseline + font->underline_offset + 1},
                  ink);
    }
  }
  return result;
}
