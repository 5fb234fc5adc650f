// Laying out and drawing the rich text's markup: wrapping (text with spaces at its spaces,
// other text such as Chinese between any two characters), fonts from the tags, colours,
// line breaks and links.
#include <strings.h>

#include <cstdio>

#include <tinyxml.h>

#include <skinui/bk_font_pool.h>
#include <skinui/bk_rich_text.h>
#include <skinui/bk_values.h>

namespace {

constexpr WORD kItalicBit = 0x1;
constexpr WORD kUnderlineBit = 0x2;
constexpr WORD kBoldBit = 0x4;

bool TagIs(const TiXmlElement& element, const char* tag) {
  return strcasecmp(element.Value(), tag) == 0;
}

SIZE Extent(HDC dc, const std::u16string& text, std::size_t count) {
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(count), &size);
  return size;
}

// The largest count of leading characters of `text` whose width fits in `room`, 0 when
// not even one does. Prefix widths grow with the count, so a bisection finds it.
std::size_t FittingCount(HDC dc, const std::u16string& text, long long room) {
  std::size_t low = 0;
  std::size_t high = text.size();
  if (Extent(dc, text, high).cx <= room) return high;
  while (low + 1 < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (Extent(dc, text, middle).cx <= room) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

// Where a run with spaces ends its line, given that `count` characters fit: after the
// last space among them (or the one just past them), so that words stay whole; 0 to move
// the whole next word to a fresh line; `count` itself for a run without spaces or a word
// longer than a line, which break between characters.
std::size_t WordBreakCount(const std::u16string& text, std::size_t count, bool at_line_start) {
  if (count >= text.size() || text.find(u' ') == std::u16string::npos) return count;
  const std::size_t space = text.find_last_of(u' ', count);
  if (space != std::u16string::npos && space > 0) return space;
  return at_line_start ? count : 0;
}

}  // namespace

void CBkRichText::NewLine(Pen& pen) const {
  pen.x = BkWrapAdd(GetRect().left, GetStyle().xMargin);
  pen.y = BkWrapAdd(pen.y, GetStyle().lineSpacing);
}

void CBkRichText::LayOutText(HDC dc, const std::u16string& text, bool draw, Pen& pen) const {
  const int limit = BkWrapSub(GetRect().right, GetStyle().xMargin);
  const int line_start = BkWrapAdd(GetRect().left, GetStyle().xMargin);
  std::u16string rest = text;
  for (;;) {
    const bool at_line_start = pen.x == line_start;
    std::size_t count = WordBreakCount(
        rest, FittingCount(dc, rest, static_cast<long long>(limit) - pen.x), at_line_start);
    // A character that fits on no line at all still takes one line, so the layout ends.
    if (count == 0 && at_line_start && !rest.empty()) count = 1;
    if (draw && count > 0) TextOutW(dc, pen.x, pen.y, rest.c_str(), static_cast<int>(count));
    if (count == rest.size()) {
      pen.x = BkWrapAdd(BkWrapAdd(pen.x, Extent(dc, rest, count).cx), GetStyle().spacing);
      return;
    }
    NewLine(pen);
    // The spaces where a line breaks are not carried to the next line's start.
    rest.erase(0, count);
    rest.erase(0, rest.find_first_not_of(u' '));
  }
}

void CBkRichText::PlaceLink(HDC dc, const TiXmlElement& anchor, Pen& pen) {
  BkRichLink link;
  const TiXmlNode* first = anchor.FirstChild();
  if (first != nullptr && first->ToText() != nullptr) link.text = BkUtf8ToUtf16(first->Value());
  HGDIOBJ previous = nullptr;
  if (link_style_.font != nullptr) previous = SelectObject(dc, link_style_.font);
  const SIZE size = Extent(dc, link.text, link.text.size());
  if (previous != nullptr) SelectObject(dc, previous);
  if (static_cast<long long>(pen.x) + size.cx > BkWrapSub(GetRect().right, GetStyle().xMargin)) {
    NewLine(pen);
  }
  link.rect = RECT{pen.x, pen.y, BkWrapAdd(pen.x, size.cx), BkWrapAdd(pen.y, size.cy)};
  pen.x = BkWrapAdd(link.rect.right, GetStyle().spacing);
  int id = 0;
  if (const char* value = anchor.Attribute("id")) {
    if (std::sscanf(value, "%d", &id) != 1) id = 0;
  }
  link.id = id;
  links_.push_back(std::move(link));
}

void CBkRichText::Render(HDC dc, const TiXmlElement& element, WORD font_key, Pen& pen) {
  WORD inner_key = font_key;
  bool restore_colour = false;
  COLORREF previous_colour = 0;
  const bool laid_out_anchor = TagIs(element, "a") && laid_out_;
  if (TagIs(element, "br")) {
    NewLine(pen);
  } else if (TagIs(element, "b")) {
    inner_key |= kBoldBit;
  } else if (TagIs(element, "i")) {
    inner_key |= kItalicBit;
  } else if (TagIs(element, "u")) {
    inner_key |= kUnderlineBit;
  } else if (TagIs(element, "c")) {
    // Without a colour the text keeps the colour in force.
    if (const char* colour = element.Attribute("color")) {
      previous_colour = SetTextColor(dc, ParseColor(colour));
      restore_colour = true;
    }
  } else if (TagIs(element, "a") && !laid_out_) {
    PlaceLink(dc, element, pen);
    return;
  }

  SelectObject(dc, BkFontPool::GetFont(inner_key));
  for (const TiXmlNode* child = element.FirstChild(); child != nullptr;
       child = child->NextSibling()) {
    if (const TiXmlElement* nested = child->ToElement()) {
      Render(dc, *nested, inner_key, pen);
      SelectObject(dc, BkFontPool::GetFont(inner_key));
    } else if (const TiXmlText* text = child->ToText()) {
      LayOutText(dc, BkUtf8ToUtf16(text->Value()), !laid_out_anchor, pen);
    }
  }
  SelectObject(dc, BkFontPool::GetFont(font_key));
  if (restore_colour) SetTextColor(dc, previous_colour);
}

void CBkRichText::DrawLinks(HDC dc) {
  const bool has_font = link_style_.font != nullptr;
  const COLORREF colour = IsDisabled() ? link_style_.crDisabledText : link_style_.crText;
  auto select_normal = [&] {
    if (has_font) SelectObject(dc, link_style_.font);
    if (colour != CLR_INVALID) SetTextColor(dc, colour);
  };
  select_normal();
  for (std::size_t i = 0; i < links_.size(); ++i) {
    const BkRichLink& link = links_[i];
    const bool hovered = static_cast<int>(i) == hover_;
    if (hovered) {
      if (has_font && link_style_.hoverFont != nullptr) SelectObject(dc, link_style_.hoverFont);
      if (link_style_.crText != CLR_INVALID && link_style_.crHoverText != CLR_INVALID) {
        SetTextColor(dc, link_style_.crHoverText);
      }
    }
    TextOutW(dc, link.rect.left, link.rect.top, link.text.c_str(),
             static_cast<int>(link.text.size()));
    if (hovered) select_normal();
  }
}

void CBkRichText::Paint(HDC dc) {
  HGDIOBJ previous_font = SelectObject(dc, BkFontPool::GetFont(default_font_key_));
  const RECT& rect = GetRect();
  const BkStyle& style = GetStyle();
  const RECT content{BkWrapAdd(rect.left, style.xMargin), BkWrapAdd(rect.top, style.yMargin),
                     BkWrapSub(rect.right, style.xMargin), BkWrapSub(rect.bottom, style.yMargin)};
  const int saved = SaveDC(dc);
  HRGN clip = CreateRectRgn(content.left, content.top, content.right, content.bottom);
  SelectClipRgn(dc, clip);
  DeleteObject(clip);

  Pen pen{content.left, content.top};
  Render(dc, *markup_, default_font_key_, pen);
  DrawLinks(dc);

  RestoreDC(dc, saved);
  if (previous_font != nullptr) SelectObject(dc, previous_font);
  laid_out_ = TRUE;
}
