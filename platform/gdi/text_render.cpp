/*
 * Measures and draws UTF-16 runs by stepping through them unit by unit and summing pen advances.
 * AdvanceWith holds the advance rules; the measuring functions use it for every unit, DrawRun only
 * for units it doesn't draw. Both start the pen at 0, so tab stops count from the start of the
 * run, and measured and drawn widths agree when no dx is given.
 */
#include "gdi/text_render.h"

#include <algorithm>

#include "gdi/pixel_math.h"
#include "gdi/scaled_text.h"
#include "gdi/utf16.h"

namespace platform::gdi {

namespace {
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c < 0xE000;
}
bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c < 0xDC00;
}

// The glyphs of one walk over a text, looked up once for a run of one repeated character (a
// masked password is one character over and over). Glyphs stay where they are in the font's
// table as others are added.
class GlyphWalk {
 public:
  explicit GlyphWalk(RealizedFont& font) : font_(font) {}
  const Glyph& For(char32_t character) {
    // The null check matters for a first character of U+0000, which equals the initial
    // last_character_.
    if (!last_ || character != last_character_) {
      last_ = &font_.GlyphFor(character);
      last_character_ = character;
    }
    return *last_;
  }

 private:
  RealizedFont& font_;
  const Glyph* last_ = nullptr;
  char32_t last_character_ = 0;
};

int AdvanceWith(GlyphWalk& glyphs, std::u16string_view text, size_t i, int x, int tab_width) {
  char16_t unit = text[i];
  if (IsLowSurrogate(unit) && i > 0 && IsHighSurrogate(text[i - 1])) return 0;
  // With tab_width 8, x = 13 gives 8 - 5 = 3, and x = 16, already on a stop, gives a full 8.
  if (unit == u'\t' && tab_width > 0) return tab_width - (x % tab_width);
  if (unit == u'\t') unit = u' ';
  size_t at = i;
  // `at` is a throwaway copy: callers step one unit at a time, and the low half of a pair then
  // adds 0.
  char32_t c = unit == text[i] ? NextCodePoint(text, at) : U' ';
  return glyphs.For(c).advance;
}

}  // namespace

int AdvanceAt(RealizedFont& font, std::u16string_view text, size_t i, int x, int tab_width) {
  GlyphWalk glyphs(font);
  return AdvanceWith(glyphs, text, i, x, tab_width);
}

int MeasureRun(RealizedFont& font, std::u16string_view text, int tab_width) {
  GlyphWalk glyphs(font);
  int x = 0;
  for (size_t i = 0; i < text.size(); ++i) x += AdvanceWith(glyphs, text, i, x, tab_width);
  return x;
}

std::vector<int> RunOffsets(RealizedFont& font, std::u16string_view text, int tab_width) {
  GlyphWalk glyphs(font);
  std::vector<int> offsets(text.size());
  int x = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    x += AdvanceWith(glyphs, text, i, x, tab_width);
    // A surrogate pair repeats its offset: advances of 7 and then 12 for a pair give 7, 19, 19.
    offsets[i] = x;
  }
  return offsets;
}

int DrawRun(Canvas& canvas, RealizedFont& font, std::u16string_view text, int x, int baseline,
            std::uint32_t pixel, const INT* dx, int tab_width) {
  TextRunRecorder recorder(canvas, font, text, x, baseline, pixel, dx, tab_width);
  bool mono = canvas.dc().monochrome;
  int pen = 0;
  GlyphWalk glyphs(font);
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    bool skip = unit == u'\t' || unit == u'\r' || unit == u'\n' ||
                (IsLowSurrogate(unit) && i > 0 && IsHighSurrogate(text[i - 1]));
    if (skip) {
      // dx has an entry for every unit, so tabs, line breaks and low surrogates consume theirs
      // too.
      pen += dx ? dx[i] : AdvanceWith(glyphs, text, i, pen, tab_width);
      continue;
    }
    // The glyph drawn also gives the advance.
    size_t at = i;
    const Glyph& glyph = glyphs.For(NextCodePoint(text, at));
    int gx = x + pen + glyph.left, gy = baseline - glyph.top;
    RECT box{gx, gy, gx + glyph.width, gy + glyph.height};
    canvas.ForEachSpan(box, [&](std::uint32_t* row, int x0, int x1, int y) {
      // Coverage is one byte per pixel in rows of glyph.width. A span clipped to start 3 pixels
      // in, on row 2 of a 10-wide glyph, reads from 2 * 10 + 3 = 23.
      const unsigned char* cover =
          glyph.coverage.data() + static_cast<size_t>(y - gy) * glyph.width + (x0 - gx);
      const int count = x1 - x0;
      if (mono) {
        for (int k = 0; k < count; ++k)
          if (cover[k] >= 128) row[k] = pixel;
        return;
      }
      for (int k = 0; k < count; ++k) {
        unsigned c = cover[k];
        if (c == 0) continue;
        row[k] = c == 255 ? pixel : MixPixels(pixel, row[k], c, true);
      }
    });
    pen += dx ? dx[i] : glyph.advance;
  }
  // The lines come after the loop because they need the final pen, so they also run under tabs and
  // spaces.
  int thickness = font.line_thickness;
  if (font.underline)
    canvas.Fill(RECT{x, baseline + font.underline_offset, x + pen,
                     baseline + font.underline_offset + thickness},
                pixel);
  if (font.strike_out)
    canvas.Fill(
        RECT{x, baseline - font.strike_offset, x + pen, baseline - font.strike_offset + thickness},
        pixel);
  return pen;
}

}  // namespace platform::gdi
