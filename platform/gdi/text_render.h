// Measuring and drawing runs of text with a realized font.
#pragma once

#include <string_view>
#include <vector>

#include "gdi/canvas.h"
#include "gdi/font_library.h"

namespace platform::gdi {

// Pen advance of one UTF-16 unit at text[i] (a surrogate pair counts on its first unit, 0 on
// the second). Tabs advance to the next multiple of `tab_width` from `x` when tab_width > 0.
int AdvanceAt(RealizedFont& font, std::u16string_view text, size_t i, int x = 0, int tab_width = 0);
// Width of the whole run.
int MeasureRun(RealizedFont& font, std::u16string_view text, int tab_width = 0);
// Pen positions after each UTF-16 unit.
std::vector<int> RunOffsets(RealizedFont& font, std::u16string_view text, int tab_width = 0);

// Draws the glyphs with their pen starting at `x` on `baseline` (surface coordinates), plus
// the font's underline and strike-out. `dx` gives per-unit advances instead of the font's.
// Returns the run width.
int DrawRun(Canvas& canvas, RealizedFont& font, std::u16string_view text, int x, int baseline,
            std::uint32_t pixel, const INT* dx = nullptr, int tab_width = 0);

}  // namespace platform::gdi
